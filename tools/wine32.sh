#!/bin/sh
# Runs a 32-bit Windows program under Debian's 32-bit Wine (wine32:i386), with the
# environment the caller set (WINEPREFIX and the like). The loader is a 32-bit Linux
# program: where the kernel starts such programs it runs directly; where it does not,
# qemu-user translates it. INSTALLER_I686_RUNNER=qemu forces the emulation.
#
# Under qemu-user the loader must not re-execute its 32-bit preloader (the kernel
# refuses it: WINELOADERNOEXEC), and the guest's whole 4 GB are reserved at start so
# that Wine can map its fixed areas (-R). A wineserver for the prefix should be up
# already (start_wine in tools/display.sh).
#
# `wine32.sh --emulated` runs nothing: it ends with 0 when programs would run under
# qemu-user, else 1.
loader=/usr/lib/wine/wine
case "${INSTALLER_I686_RUNNER:-auto}" in
  native) emulated=1 ;;
  qemu) emulated=0 ;;
  *) if "$loader" --version >/dev/null 2>&1; then emulated=1; else emulated=0; fi ;;
esac
[ "${1:-}" = --emulated ] && exit $emulated
[ $emulated = 1 ] && exec "$loader" "$@"
WINELOADERNOEXEC=1 exec qemu-i386 -R 0xffff0000 -L / "$loader" "$@"
