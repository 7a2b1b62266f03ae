#!/usr/bin/python3
"""The installer's window on the virtual display, for the scripts that drive it or
photograph it. The window is found through the installer's own process, never by a
class or a title that another window could share, and a page counts as settled by
what the screen shows, never after a fixed time.

    installer_screen.py first-picture <pid> <png> [timeout]
        waits for the window and saves the first screenshot in which it shows
        anything; prints "X Y WIDTHxHEIGHT" of the window.
    installer_screen.py settled <pid> <page> <png> [timeout]
        waits until `page` is settled (the loading animation or the transition to it
        has ended) and saves that screenshot; prints "X Y" of the window.
Both end with 1 when the bound passes first."""
import subprocess
import sys
import time

from PIL import ImageChops, ImageGrab

WINDOW_SIZE = (857, 756)
# Window client coordinates (the page area ends at top 27).
STEP_LABELS = {1: (0, 100, 217, 148), 2: (0, 139, 217, 187), 3: (0, 178, 217, 226),
               4: (0, 217, 217, 265)}
PAGE_AREA = (221, 27, 845, 747)
SPINNER = (437, 53, 517, 125)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.strip()


def grab():
    """The whole screen, RGB (a fraction of the time `import` takes)."""
    return ImageGrab.grab()


def crop(image, origin, rect):
    x, y = origin
    return image.crop((x + rect[0], y + rect[1], x + rect[2], y + rect[3]))


def orange_pixels(image):
    return sum(1 for r, g, b in image.getdata() if r > 220 and 90 < g < 170 and b < 60)


def dark_pixels(image):
    return sum(1 for r, g, b in image.getdata() if r < 120 and g < 120 and b < 120)


def geometry(window):
    """{"X", "Y", "WIDTH", "HEIGHT"} of a window, or None once it is gone."""
    values = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).splitlines()
                  if "=" in line)
    try:
        return {key: int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT")}
    except (KeyError, ValueError):
        return None


def find_window(pid, size=WINDOW_SIZE):
    """(window id, geometry) of a visible window of process `pid` of `size` (with no
    size: its largest visible window), or None."""
    best = None
    for window in xdotool("search", "--onlyvisible", "--pid", str(pid)).split():
        values = geometry(window)
        if not values:
            continue  # gone since the search
        if size and (values["WIDTH"], values["HEIGHT"]) == tuple(size):
            return window, values
        if not size and (not best or values["WIDTH"] * values["HEIGHT"] > best[1]["WIDTH"] * best[1]["HEIGHT"]):
            best = (window, values)
    return best


def poll(condition, timeout, interval=0.2):
    """The first true result of condition() within `timeout` seconds, else None."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)


def page_area(shot, origin):
    area = crop(shot, origin, PAGE_AREA)
    area.paste((0, 0, 0), (SPINNER[0] - PAGE_AREA[0], SPINNER[1] - PAGE_AREA[1],
                           SPINNER[2] - PAGE_AREA[0], SPINNER[3] - PAGE_AREA[1]))
    return area


def wait_settled(origin, page, timeout, still_for=1.0):
    """The screenshot once the sidebar marks `page` and the page area (the spinner
    aside) has stayed the same in every shot for `still_for` seconds; None if that
    does not happen within `timeout`. A transition step takes a few hundredths of a
    second, so a page still sliding changes between shots."""
    deadline = time.monotonic() + timeout
    reference, since = None, 0.0
    while time.monotonic() < deadline:
        shot = grab()
        now = time.monotonic()
        if orange_pixels(crop(shot, origin, STEP_LABELS[page])) < 20:
            reference = None
        else:
            area = page_area(shot, origin)
            if reference is None or ImageChops.difference(area, reference).getbbox():
                reference, since = area, now
            elif now - since >= still_for:
                return shot
        time.sleep(0.1)
    return None


def first_picture(pid, timeout):
    """(shot, geometry) once the window of process `pid` shows anything but black."""
    def shown():
        found = find_window(pid, size=None)
        if not found:
            return None
        values = found[1]
        shot = grab()
        window = shot.crop((values["X"], values["Y"], values["X"] + values["WIDTH"], values["Y"] + values["HEIGHT"]))
        return (shot, values) if window.convert("L").getextrema()[1] > 0 else None
    return poll(shown, timeout, interval=0.02)


def main(argv):
    command = argv[1] if len(argv) > 1 else ""
    if command == "first-picture" and len(argv) in (4, 5):
        result = first_picture(int(argv[2]), float(argv[4]) if len(argv) == 5 else 120)
        if not result:
            print("installer_screen: the installer's window showed nothing", file=sys.stderr)
            return 1
        shot, values = result
        shot.save(argv[3])
        print(values["X"], values["Y"], f"{values['WIDTH']}x{values['HEIGHT']}")
        return 0
    if command == "settled" and len(argv) in (5, 6):
        pid, page, timeout = int(argv[2]), int(argv[3]), float(argv[5]) if len(argv) == 6 else 120
        deadline = time.monotonic() + timeout
        found = poll(lambda: find_window(pid), timeout)
        shot = found and wait_settled((found[1]["X"], found[1]["Y"]), page, max(1.0, deadline - time.monotonic()))
        if not shot:
            print(f"installer_screen: page {page} did not settle", file=sys.stderr)
            return 1
        shot.save(argv[4])
        print(found[1]["X"], found[1]["Y"])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
