#!/usr/bin/python3
"""An impatient user against the installer: the x86_64 installer under Wine on a
virtual display, driven by real input (xdotool), with a second input coming at once
after the one that starts a slide or the install run.

    clicks_during_run.py <setup.exe> <wine-run.sh> <fresh wine prefix> <folder for screenshots> <road>

Roads:
    alt-f4-after-install      Alt+F4 at once after the install click
    close-button-after-install  the title strip's close button at once after it
    back-then-install         the back button on page 2, then the install button
The first two must leave the window on the screen and the run must end with its
button to go on; the third must land on page 1 with one step marked and nothing
installed. Every road then installs to the end and leaves by the finish button.

The two inputs of a road reach the installer while it is not scheduled (stopped and
continued around them), as on a machine too busy to run it between two quick inputs:
both are waiting in its queue when the first one's handler begins, so the second one
arrives in that handler's first delay, before the page area has moved, every time.
Needs $DISPLAY. Waits are for what the screen shows, never for a fixed time."""
import glob
import os
import signal
import subprocess
import sys

from e2e_run import EXTRACTION_BOUND, STEP_BOUND, Installer, Run, end_wine, place_installer, start_installer
from installer_screen import STEP_LABELS, crop, orange_pixels, poll, xdotool

setup, wine_run, prefix, shots, road = sys.argv[1:6]
run = Run(shots)
failures, fail, wait_for = run.failures, run.fail, run.wait_for
env = dict(os.environ, INSTALLER_WINEPREFIX=prefix, WINEPREFIX=prefix)
INSTALL_FOLDER = os.path.join(prefix, "drive_c", "Program Files", "Ossel", "korvenith")
PROGRAM = os.path.join(INSTALL_FOLDER, "Tormesk-Plumetta工具箱.exe")


def at_once(installer, *inputs):
    """xdotool's `inputs` sent while the installer is stopped, then continued. A new
    client's round trip to the X server follows the input, so that it has been turned
    into events for the installer's window before the installer runs again."""
    if not wait_for("the installer's window before the quick inputs", installer.window):
        return False
    os.kill(installer.process.pid, signal.SIGSTOP)
    try:
        subprocess.run(["xdotool", *inputs], check=True)
        xdotool("getmouselocation")
    finally:
        os.kill(installer.process.pid, signal.SIGCONT)
    return True


def marked_steps(installer, shot):
    """The sidebar's steps shown in orange, by page."""
    return [page for page, rect in STEP_LABELS.items() if orange_pixels(crop(shot, installer.origin, rect)) >= 20]


def close_right_after_install(installer, close_input):
    """The install click and at once a close: the window stays, the run goes to its
    end and page 3 shows its button to go on."""
    x, y = installer.at("install")
    if not at_once(installer, "mousemove", "--sync", x, y, "click", "1", *close_input):
        return False
    # The window must be there through the whole run, not only at its end.
    poll(lambda: installer.done_button_shown() or not installer.window(), EXTRACTION_BOUND, interval=0.1)
    if not installer.done_button_shown() and not poll(installer.window, 2):
        fail("the window went away during the install run")
        return False
    if not wait_for("the end of the extraction (the button to go on)", installer.done_button_shown, EXTRACTION_BOUND):
        return False
    shot = installer.settled(3, "page3-done")
    if shot and marked_steps(installer, shot) != [3]:
        fail(f"page 3 marks steps {marked_steps(installer, shot)} in the sidebar")
    return bool(shot)


def back_then_install(installer):
    """Back on page 2 and at once install: the slide back to page 1 runs alone and
    lands on page 1 with its step alone marked, and no run began."""
    bx, by = installer.at("back")
    ix, iy = installer.at("install")
    if not at_once(installer, "mousemove", "--sync", bx, by, "click", "1", "mousemove", "--sync", ix, iy, "click", "1"):
        return False
    shot = installer.settled(1, "page1-after-back")
    if not shot:
        return False
    if marked_steps(installer, shot) != [1]:
        fail(f"page 1 after the back slide marks steps {marked_steps(installer, shot)} in the sidebar")
    if os.path.exists(INSTALL_FOLDER):
        fail("an install ran inside the slide back to page 1")
        return False
    # The user goes on as usual: one run, from page 2.
    installer.click("next1")
    if not installer.settled(2, "page2-again"):
        return False
    installer.click("install")
    if not wait_for("the end of the extraction (the button to go on)", installer.done_button_shown, EXTRACTION_BOUND):
        return False
    return bool(installer.settled(3, "page3-done"))


ROADS = {
    "alt-f4-after-install": lambda installer: close_right_after_install(installer, ["key", "alt+F4"]),
    "close-button-after-install": lambda installer: close_right_after_install(
        installer, ["mousemove", "--sync", *installer.at("close"), "click", "1"]),
    "back-then-install": back_then_install,
}


def main():
    if road not in ROADS:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    place_installer(setup, prefix)
    process = start_installer(wine_run, env)
    installer = Installer(run, process)
    try:
        if not (wait_for("the installer's window", installer.window) and installer.settled(1, "page1")):
            return
        installer.click("next1")
        if not installer.settled(2, "page2") or not ROADS[road](installer):
            return
        installer.click("done")
        if not installer.settled(4, "page4"):
            return
        installer.click("finish")
        try:
            if process.wait(timeout=STEP_BOUND) != 0:
                fail("the finish button ended the installer with another code than 0")
        except subprocess.TimeoutExpired:
            fail("the finish button did not end the installer")
    finally:
        end_wine(env, process)
    if not os.path.isfile(PROGRAM):
        fail("the installed program is missing: " + PROGRAM)
    if not glob.glob(os.path.join(prefix, "drive_c", "users", "*", "Desktop", "Tormesk★Plumetta工具箱.lnk")):
        fail("no desktop shortcut")


main()
if failures:
    sys.exit(1)
print(f"e2e {road}: one run, to its end, on a window that stayed")
