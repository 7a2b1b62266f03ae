#!/usr/bin/env bash
# Makes the Wine prefix of the 32-bit test runs given as $1 complete, or fails saying
# what is missing: the same prefix as the x86_64 tests' (tools/wine-prefix.sh), with
# its 32-bit half, which is the 32-bit system files in syswow64 and the 32-bit
# registry (without it GDI+ finds no image decoders and draws nothing).
#
# The 64-bit wineboot makes that half itself only where the kernel starts 32-bit
# programs. Elsewhere syswow64 is filled from Wine's 32-bit files (every file: without
# winex11.drv a 32-bit process finds no display driver and makes no window), and the
# 32-bit registry is written by the 32-bit rundll32 running setupapi over wine.inf:
# `wineboot -u` cannot do it there, as it hands its work to a 32-bit child process and
# under qemu-user none can start (tests/wine/i686-exclusions.cmake). The check runs
# every time, so a prefix left half-made by an interrupted run is completed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(realpath -m "$1")
"$top/tools/wine-prefix.sh" "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
syswow64="$prefix/drive_c/windows/syswow64"

# The 32-bit registry counts as written when it registers about as many classes as
# the 64-bit one (wine.inf writes both from the same list, two thousand keys each); a prefix
# whose 32-bit half never started holds a handful.
classes() { # 32 or 64
  local key='Software\\\\Classes\\\\CLSID\\\\{'
  [ "$1" = 32 ] && key='Software\\\\Classes\\\\Wow6432Node\\\\CLSID\\\\{'
  grep -c "^\\[$key" "$prefix/system.reg" || true
}
wanted=$(($(classes 64) * 9 / 10))
complete() {
  [ -f "$syswow64/kernel32.dll" ] && [ -f "$syswow64/winex11.drv" ] && [ "$(classes 32)" -ge "$wanted" ] \
    && [ "$wanted" -gt 0 ]
}
complete && exit 0

echo "wine-prefix-i686: completing the 32-bit half of $prefix"
if [ ! -f "$syswow64/kernel32.dll" ] || [ ! -f "$syswow64/winex11.drv" ]; then
  cp -n /usr/lib/i386-linux-gnu/wine/i386-windows/* "$syswow64/"
fi
if [ "$(classes 32)" -lt "$wanted" ]; then
  # The prefix's server up before the 32-bit loader starts, as in every run; it ends a
  # few seconds after its last process, and writes the registry out by then.
  setsid /usr/lib/wine/wineserver64 -p5 </dev/null >/dev/null 2>&1 || true
  if ! "$top/tools/wine32.sh" 'C:\windows\syswow64\rundll32.exe' setupapi,InstallHinfSection Wow64Install 128 \
      '\\?\unix/usr/share/wine/wine.inf' </dev/null >"$prefix/wow64-install.log" 2>&1; then
    echo "wine-prefix-i686: the 32-bit rundll32 failed (output in $prefix/wow64-install.log)" >&2
  fi
  /usr/lib/wine/wineserver64 -w
fi
if ! complete; then
  echo "wine-prefix-i686: the 32-bit half of $prefix is incomplete:" \
       "kernel32.dll $([ -f "$syswow64/kernel32.dll" ] && echo present || echo missing)," \
       "$(classes 32) 32-bit classes registered ($wanted or more wanted)" >&2
  exit 1
fi
echo "wine-prefix-i686: $(classes 32) 32-bit classes registered"
