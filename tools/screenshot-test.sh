#!/usr/bin/env bash
# Runs the x86_64 installer under Wine and checks, in screenshots, that MainWindow
# comes up centred at 857 x 756 with only its frame, the close and minimise buttons
# and the strip 图像获取 drawn before the loading animation, and the frame's white
# page area afterwards. Only opaque pixels are compared: without a compositor, Xvfb
# shows partial alpha unblended.
#   screenshot-test.sh <setup.exe> <wine-run.sh> <wine prefix> <folder for the pictures>
# Uses $DISPLAY and the running wineserver when there is a display; else starts both.
set -euo pipefail
setup=$1 run=$2 prefix=$3 out=$4
top=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
. "$top/tools/display.sh"

installer=""
cleanup() {
  if [ -n "$installer" ]; then kill "$installer" 2>/dev/null || true; wait "$installer" 2>/dev/null || true; fi
  if [ -n "${XVFB_PID:-}" ]; then stop_wine; stop_virtual_display; fi
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  start_virtual_display
  start_wine "$prefix"
fi

INSTALLER_WINEPREFIX="$prefix" "$run" "$setup" >/dev/null 2>&1 &
installer=$!
screen=("/usr/bin/python3" "$top/tools/e2e/installer_screen.py")
# Before the loading timer (1.5 s from the creation of the controls): the first
# screenshot in which the installer's own window shows anything.
placement=$("${screen[@]}" first-picture "$installer" "$out/before-loading.png") ||
  { echo "screenshot-test: the installer showed no window" >&2; exit 1; }
read -r x y size <<<"$placement"
# After the loading animation: page 1 marked in the sidebar and the page area still.
"${screen[@]}" settled "$installer" 1 "$out/after-loading.png" >/dev/null ||
  { echo "screenshot-test: the loading animation did not end" >&2; exit 1; }

/usr/bin/python3 - "$out/before-loading.png" "$out/after-loading.png" "$x" "$y" "$size" <<'PY'
import sys
from PIL import Image

before, after = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
x, y, size = int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
failures = []

def check(ok, what):
    if not ok:
        failures.append(what)

screen_w, screen_h = before.size
check(size == "857x756", f"window size {size}, not 857x756")
check((x, y) == ((screen_w - 857) // 2, (screen_h - 756) // 2), f"window at {x},{y}, not centred")

def pixels(image, left, top, right, bottom):
    """Window-relative rectangle, right and bottom exclusive."""
    return [image.getpixel((x + i, y + j)) for j in range(top, bottom) for i in range(left, right)]

def dark(p):
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2] < 160

def uniform(ps):
    """One colour throughout: nothing drawn there over the background."""
    return all(max(abs(a - b) for a, b in zip(p, ps[0])) <= 3 for p in ps)

def mean(ps):
    return tuple(sum(c[k] for c in ps) / len(ps) for k in range(3))

# Before the loading animation: the glyphs of 关闭 (815, 0) and 最小化 (783, 0).
check(sum(map(dark, pixels(before, 815, 0, 847, 24))) >= 6, "no close button at 815, 0")
check(sum(map(dark, pixels(before, 783, 0, 815, 24))) >= 3, "no minimise button at 783, 0")
check(not any(map(dark, pixels(before, 600, 0, 780, 24))), "something dark left of the title buttons")
# The strip 图像获取 (217, 22, 630 x 23) differs from the background above and below it.
strip = mean(pixels(before, 300, 25, 800, 42))
for name, rows in (("above", (6, 18)), ("below", (50, 60))):
    around = mean(pixels(before, 300, rows[0], 800, rows[1]))
    check(max(abs(a - b) for a, b in zip(strip, around)) >= 8, f"no strip at 217, 22: same as {name}")
# Nothing of the sidebar (panel and labels) or of the page control (its body and page
# 1's texts, the terms box, the button): the background alone, whether the clear
# frame or the splash's field. The splash's logo in the middle is left out.
check(uniform(pixels(before, 12, 40, 212, 740)), "sidebar drawn before the loading animation")
for left, top, right, bottom in ((225, 50, 840, 110), (225, 110, 840, 320), (225, 440, 840, 745)):
    check(uniform(pixels(before, left, top, right, bottom)),
          f"page control drawn before the loading animation ({left}, {top})")
# The page area is the frame's white, or the splash's amber until the loading timer.
page = mean(pixels(before, 600, 600, 840, 740))
check(min(page) >= 248 or (page[0] >= 240 and 190 <= page[1] <= 215 and 110 <= page[2] <= 140),
      f"page area before loading is {page}")

# After the loading animation: the frame's opaque white page area (x 215..846).
check(all(min(p) >= 248 for p in pixels(after, 700, 705, 840, 740)), "no white page area after loading")
check(sum(map(dark, pixels(after, 815, 0, 847, 24))) >= 6, "no close button after loading")

for failure in failures:
    print("screenshot-test:", failure, file=sys.stderr)
sys.exit(1 if failures else 0)
PY
echo "screenshot-test: MainWindow at $x,$y ($size); pictures in $out"
