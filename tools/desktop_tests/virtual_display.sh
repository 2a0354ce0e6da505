# Sourced by the desktop tests. start_virtual_display starts Xvfb on a free
# display number that the server picks itself (-displayfd), so tests that run
# side by side never race for one, and exports DISPLAY once the server
# accepts clients; stop_virtual_display ends it. The server keeps running
# when its last client leaves (-noreset), so a probe after the program has
# closed still finds it.
start_virtual_display() {
  local fifo number
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  virtual_display_pid=$!
  if ! read -r -t 30 number <"$fifo"; then
    rm -f "$fifo"
    echo "FAIL: Xvfb did not start" >&2
    return 1
  fi
  rm -f "$fifo"
  export DISPLAY=:$number
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
}

stop_virtual_display() {
  if [ -n "${virtual_display_pid:-}" ]; then
    kill "$virtual_display_pid" 2>/dev/null || true
    wait "$virtual_display_pid" 2>/dev/null || true
    virtual_display_pid=
  fi
}

# Everything a desktop test starts with: a scratch folder `work`, removed at
# exit with every process the test lists in `pids` and the display, a
# virtual display, a private runtime folder and a home folder of its own (so
# that neither the settings nor the trash of whoever runs the suite is read
# or written).
start_desktop_test() {
  work=$(mktemp -d)
  pids=()
  trap end_desktop_test EXIT
  start_virtual_display
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  export HOME=$work/home
  mkdir "$HOME"
  unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
}

end_desktop_test() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  stop_virtual_display
  rm -rf "$work"
}
