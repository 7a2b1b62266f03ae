#!/usr/bin/env bash
# Installs everything the project needs from Debian's packages, then makes the Wine
# prefix of the tests. Idempotent: a second run only checks and returns.
set -euo pipefail
trap 'echo "setup: failed (exit $?): $BASH_COMMAND" >&2' ERR
top=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  g++ cmake ninja-build clang libclang-rt-14-dev googletest libgtest-dev libbenchmark-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  locales wine64 fonts-wine xvfb xauth imagemagick xdotool 7zip lzma-dev stress-ng
  python3 python3-fonttools python3-munkres python3-pil fonts-wqy-microhei
  # The product is 32-bit: its programs run under 32-bit Wine, itself run by qemu-user
  # (the kernel here starts no 32-bit Linux program).
  qemu-user wine32:i386
  # X extensions that the 32-bit display driver loads when present, as the 64-bit one
  # finds them (XRender draws the layered windows' alpha).
  libxrender1:i386 libxcomposite1:i386 libxcursor1:i386 libxfixes3:i386 libxi6:i386
  libxinerama1:i386 libxrandr2:i386 libxxf86vm1:i386
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" = 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

"$top/tools/wine-prefix.sh" "$top/build/wineprefix"
