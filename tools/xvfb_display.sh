# A virtual X display of its own for the scripts that run the board unseen
# (end-to-end tests, benchmarks). Sourced.

# start_display FOLDER [WIDTHxHEIGHT] : Xvfb (1280x720 unless asked) on a
# free display number, which it writes to FOLDER/displayfd; exports
# DISPLAY. Sets xvfb_pid.
start_display() {
  local fifo="$1/displayfd" log="$1/xvfb.log" try
  for try in 1 2 3; do
    : >"$fifo"
    # -noreset: the server does not start over each time its last client
    # leaves, which refuses whoever connects meanwhile on a busy machine.
    Xvfb -displayfd 3 -screen 0 "${2:-1280x720}x24" -nolisten tcp -noreset 3>"$fifo" >"$log" 2>&1 &
    xvfb_pid=$!
    # A loaded machine has been seen to take 24 s before Xvfb names its
    # display: a minute, as every other wait of the checks. One that ends
    # or names none by then is started again (seen once under load: none
    # in a minute, and every later step of that check failed for want of
    # a display).
    for _ in $(seq 1200); do
      [ -s "$fifo" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    [ -s "$fifo" ] && break
    echo "  Xvfb named no display (try $try of 3); its last words:" >&2
    tail -n 5 "$log" | sed 's/^/  Xvfb: /' >&2
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  done
  DISPLAY=":$(head -n1 "$fifo")"
  export DISPLAY
}

# start_window_manager FOLDER : openbox on the display start_display FOLDER
# started, its settings in FOLDER; returns once it manages the screen
# (false, saying why, if it never does). Sets wm_pid.
start_window_manager() {
  local fifo="$1/displayfd"
  # A slow Xvfb may name its display only after start_display stopped
  # waiting for it.
  for _ in $(seq 400); do
    [ -s "$fifo" ] && break
    sleep 0.05
  done
  if [ ! -s "$fifo" ]; then
    echo "  Xvfb named no display" >&2
    return 1
  fi
  DISPLAY=":$(head -n1 "$fifo")"
  export DISPLAY
  mkdir -p "$1/wm"
  # An openbox that could not open the display of a server still running
  # (refused for a moment on a busy machine) is started again.
  local tries
  for tries in 1 2 3 4 5; do
    HOME="$1/wm" XDG_CONFIG_HOME="$1/wm" openbox --sm-disable >"$1/wm/log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 400); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
      kill -0 "$wm_pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -0 "$wm_pid" 2>/dev/null && break
    wait "$wm_pid" 2>/dev/null
    grep -q "Failed to open the display" "$1/wm/log" || break
    [ -n "${xvfb_pid:-}" ] && ! kill -0 "$xvfb_pid" 2>/dev/null && break
    sleep 0.5
  done
  echo "  openbox did not take the screen $DISPLAY (tries: $tries):" >&2
  sed 's/^/  openbox: /' "$1/wm/log" >&2
  return 1
}

stop_window_manager() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
  [ -n "${wm_pid:-}" ] && wait "$wm_pid" 2>/dev/null
  wm_pid=""
  return 0
}

stop_display() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  return 0
}
