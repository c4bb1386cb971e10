# A virtual X display of its own for the scripts that run the board unseen
# (end-to-end tests, benchmarks). Sourced.

# start_display FOLDER : Xvfb at 1280x720 on a free display number, which
# it writes to FOLDER/displayfd; exports DISPLAY. Sets xvfb_pid.
start_display() {
  local fifo="$1/displayfd"
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [ -s "$fifo" ] && break
    sleep 0.05
  done
  DISPLAY=":$(head -n1 "$fifo")"
  export DISPLAY
}

stop_display() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  return 0
}
