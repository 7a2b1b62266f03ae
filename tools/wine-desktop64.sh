# Sourced by the test scripts after start_wine. Wine ends its desktop a few
# seconds after the prefix's last program; the next program then starts one of its
# own, handing it the output of the program that started it (which holds a reader
# such as CTest until the desktop ends); and a 32-bit program starts a 32-bit one,
# which a kernel that runs no 32-bit program refuses ("The explorer process failed to
# start": no window can be made).
# A 64-bit program that waits for input keeps the 64-bit desktop up for the run.

# keep_desktop: starts the waiting program; release_desktop ends it.
keep_desktop() {
  setsid bash -c 'sleep infinity | exec /usr/lib/wine/wine64 cmd' </dev/null >/dev/null 2>&1 &
  DESKTOP_KEEPER=$!
}

release_desktop() {
  [ -n "${DESKTOP_KEEPER:-}" ] && kill -- -"$DESKTOP_KEEPER" 2>/dev/null
  DESKTOP_KEEPER=""
}
