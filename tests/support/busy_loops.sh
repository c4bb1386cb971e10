# Busy loops that hold cores for the checks run under load, ended by their
# pids however the script that started them ends. Sourced.

loops=()
stop_loops() {
  for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${loops[@]}"; do wait "$pid" 2>/dev/null || true; done
  loops=()
}
trap stop_loops EXIT
trap "exit 1" INT TERM

# start_loop [CPUS] : one more busy loop, on those cores (taskset's list)
# or, with none named, wherever the system puts it.
start_loop() {
  if [ -n "${1:-}" ]; then
    taskset -c "$1" bash -c 'while :; do :; done' &
  else
    bash -c 'while :; do :; done' &
  fi
  loops+=("$!")
}
