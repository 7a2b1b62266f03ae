# Sourced by the scripts: a virtual X display and one wineserver for a whole run.

# start_virtual_display: starts Xvfb on a free display number and exports DISPLAY;
# the caller stops it with stop_virtual_display. Xvfb picks the number itself (it
# takes the lock file of the first free one) and writes it once it accepts
# connections, so runs that start at the same time never share a display.
start_virtual_display() {
  local fifo number=""
  fifo=$(mktemp -u "${TMPDIR:-/tmp}/xvfb-display.XXXXXX")
  mkfifo "$fifo" || return 1
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  # The read ends with the number, or at end of file if Xvfb exits first.
  read -r -t 120 number <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$number" ]; then
    echo "Xvfb did not start" >&2
    stop_virtual_display
    return 1
  fi
  export DISPLAY=:$number
}

stop_virtual_display() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
}

# start_wine: one persistent wineserver serves every Wine process of the run, so a
# program costs a fraction of a second to start rather than seconds.
start_wine() {
  export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  setsid /usr/lib/wine/wineserver64 -p </dev/null >/dev/null 2>&1 || true
  LANG=zh_CN.UTF-8 /usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1 || true
}

stop_wine() {
  /usr/lib/wine/wineserver64 -k >/dev/null 2>&1 || true
}
