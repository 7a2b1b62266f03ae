#!/usr/bin/python3
"""What the end-to-end scripts share to drive the installer: its process and main
window, clicks by the name of what is clicked, pages waited for as the screen shows
them (installer_screen.py), and failures gathered rather than raised, so that a
script goes on to check and photograph what it still can."""
import os
import subprocess
import sys

from installer_screen import crop, dark_pixels, find_window, grab, poll, wait_settled

# Window client coordinates of what the scripts click and look at.
BUTTONS = {"next1": (221 + 34 + 64, 27 + 622 + 20), "install": (221 + 34 + 64, 27 + 622 + 20),
           "back": (8 + 16, 1 + 12), "custom_option": (221 + 35 + 200, 27 + 232 + 36),
           "done": (221 + 248 + 64, 27 + 558 + 20), "run_program": (221 + 403 + 10, 27 + 478 + 15),
           "finish": (221 + 268 + 44, 27 + 550 + 20), "close": (815 + 16, 12)}
DONE_BUTTON_RECT = (221 + 248, 27 + 558, 221 + 248 + 128, 27 + 558 + 40)
# Bounds for what may take long on a busy machine; each wait ends as soon as its
# condition holds.
STEP_BOUND = 120
EXTRACTION_BOUND = 240

failures = []


def fail(message):
    failures.append(message)
    print("e2e: " + message, file=sys.stderr)


def wait_for(what, condition, timeout=STEP_BOUND):
    result = poll(condition, timeout)
    if not result:
        fail("timed out waiting for " + what)
    return result


class Installer:
    """The installer's process and its main window; screenshots go to `shots`."""

    def __init__(self, process, shots):
        self.process = process
        self.shots = shots
        self.origin = None

    def window(self):
        """The main window's origin, checked anew: a window of our process, of the
        installer's size, still there."""
        if self.process.poll() is not None:
            return None
        found = find_window(self.process.pid)
        if found:
            self.origin = (found[1]["X"], found[1]["Y"])
        return found and self.origin

    def at(self, name):
        """The screen coordinates of BUTTONS[name], as xdotool's arguments."""
        x, y = BUTTONS[name]
        return str(self.origin[0] + x), str(self.origin[1] + y)

    def click(self, name):
        if not wait_for("the installer's window before the click on " + name, self.window):
            return False
        subprocess.run(["xdotool", "mousemove", "--sync", *self.at(name), "click", "1"], check=True)
        return True

    def save(self, image, name):
        image.save(os.path.join(self.shots, name + ".png"))

    def settled(self, page, name):
        shot = self.window() and wait_settled(self.origin, page, STEP_BOUND)
        if shot:
            self.save(shot, name)
        else:
            fail(f"timed out waiting for page {page} to settle")
        return shot

    def region(self, rect):
        return crop(grab(), self.origin, rect)

    def done_button_shown(self):
        """Page 3's button to go on shows: the run has ended well."""
        return self.window() and dark_pixels(self.region(DONE_BUTTON_RECT)) > 30
