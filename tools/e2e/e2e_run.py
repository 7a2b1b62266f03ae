#!/usr/bin/python3
"""What the end-to-end scripts share: the failures of one run and the conditions it
waits for, the installer's process and main window driven by real clicks, the
spinner's stop, and the association's keys in a prefix's registry file."""
import os
import shutil
import subprocess
import sys
import time

from PIL import ImageChops

from installer_screen import SPINNER, crop, dark_pixels, find_window, grab, page_in_place, poll, wait_settled

# Bounds for what may take long on a busy machine; each wait ends as soon as its
# condition holds.
STEP_BOUND = 120
EXTRACTION_BOUND = 240

ASSOCIATION_KEYS = ('[Software\\\\Classes\\\\.korvenith]', '[Software\\\\Classes\\\\korvenith]')

# Window client coordinates of what the scripts click and look at.
BUTTONS = {"next1": (221 + 34 + 64, 27 + 622 + 20), "install": (221 + 34 + 64, 27 + 622 + 20),
           "back": (8 + 16, 1 + 12), "custom_option": (221 + 35 + 200, 27 + 232 + 36),
           "done": (221 + 248 + 64, 27 + 558 + 20), "run_program": (221 + 403 + 10, 27 + 478 + 15),
           "finish": (221 + 268 + 44, 27 + 550 + 20), "close": (815 + 16, 12)}
DONE_BUTTON_RECT = (221 + 248, 27 + 558, 221 + 248 + 128, 27 + 558 + 40)


class Run:
    """The failures of one script and the screenshots it keeps."""

    def __init__(self, shots):
        self.shots = shots
        self.failures = []
        os.makedirs(shots, exist_ok=True)

    def fail(self, message):
        self.failures.append(message)
        print("e2e: " + message, file=sys.stderr)

    def save(self, image, name):
        image.save(os.path.join(self.shots, name + ".png"))

    def wait_for(self, what, condition, timeout=STEP_BOUND):
        result = poll(condition, timeout)
        if not result:
            self.fail("timed out waiting for " + what)
        return result


def place_installer(setup, prefix):
    """Copies the installer into a folder of its own inside the prefix, so that the
    7z.dll it writes beside itself is checked there; returns that folder."""
    run_dir = os.path.join(prefix, "drive_c", "e2e")
    os.makedirs(run_dir, exist_ok=True)
    shutil.copy(setup, os.path.join(run_dir, "setup.exe"))
    return run_dir


def start_installer(wine_run, env):
    """The placed installer's process, started as a user starts it."""
    return subprocess.Popen([wine_run, "C:\\e2e\\setup.exe"], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def end_wine(env, *processes):
    """Ends what is left of `processes` and the prefix's server, and waits for it:
    the registry and files are written out then."""
    for process in processes:
        if process and process.poll() is None:
            process.kill()
    subprocess.run(["/usr/lib/wine/wineserver64", "-k"], env=env)
    subprocess.run(["/usr/lib/wine/wineserver64", "-w"], env=env)


class Installer:
    """The installer's process and its main window; `buttons` maps names to window
    client coordinates."""

    def __init__(self, run, process, buttons=BUTTONS):
        self.run = run
        self.process = process
        self.buttons = buttons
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
        """The screen coordinates of the button `name`, as xdotool's arguments."""
        x, y = self.buttons[name]
        return str(self.origin[0] + x), str(self.origin[1] + y)

    def click(self, name):
        if not self.run.wait_for("the installer's window before the click on " + name, self.window):
            return False
        subprocess.run(["xdotool", "mousemove", "--sync", *self.at(name), "click", "1"], check=True)
        return True

    def settled(self, page, name):
        """The screenshot once `page` has settled. The window is waited for, not
        looked up once: just after Wine first maps it, the window can drop out of the
        visible ones for a few hundredths of a second."""
        deadline = time.monotonic() + STEP_BOUND
        poll(lambda: self.window() or self.process.poll() is not None, STEP_BOUND)
        if self.process.poll() is not None:
            self.run.fail(f"the installer ended (exit code {self.process.returncode}) before page {page} settled")
            return None
        shot = self.origin and wait_settled(self.origin, page, max(1.0, deadline - time.monotonic()))
        if shot:
            self.run.save(shot, name)
        else:
            self.run.fail(f"timed out waiting for page {page} to settle")
        return shot

    def region(self, rect):
        return crop(grab(), self.origin, rect)

    def done_button_shown(self):
        """Page 3's button to go on shows: the run has ended well."""
        return self.window() and dark_pixels(self.region(DONE_BUTTON_RECT)) > 30


def spinner_stopped(installer, still_for=1.5):
    """A condition: the spinner has shown the same picture for `still_for` seconds
    (longer than its pause between two turns)."""
    state = {"reference": None, "since": 0.0}

    def check():
        if not installer.window():
            return None
        now, spinner = time.monotonic(), installer.region(SPINNER)
        if state["reference"] is None or ImageChops.difference(spinner, state["reference"]).getbbox():
            state["reference"], state["since"] = spinner, now
            return None
        return now - state["since"] >= still_for
    return check


def association_blocks(prefix):
    """The association's keys in the prefix's registry file, each with its time stamp
    and values. The prefix is a copy of the tests' own, where other tests may have
    written and removed the association before Wine last saved it; so what counts is
    whether the installer changed it, not whether it is there."""
    with open(os.path.join(prefix, "system.reg"), encoding="utf-8", errors="replace") as registry:
        text = registry.read()
    blocks = {}
    for key in ASSOCIATION_KEYS:
        at = text.find(key)
        if at >= 0:
            end = text.find("\n\n", at)
            blocks[key] = text[at:end if end >= 0 else len(text)]
    return blocks


def leave_after_failed_install(installer):
    """Page 3 after a run that failed: the spinner stops on page 3 without the button
    to go on, and the close button ends the installer with 0."""
    run = installer.run
    if not run.wait_for("the failed run to stop its spinner", spinner_stopped(installer), EXTRACTION_BOUND):
        return
    shot = grab()
    run.save(shot, "page3-failed")
    if not page_in_place(shot, installer.origin, 3):
        run.fail("the run did not end on page 3")
    if dark_pixels(crop(shot, installer.origin, DONE_BUTTON_RECT)) > 30:
        run.fail("the button to go on shows after a failed run")
    installer.click("close")
    try:
        if installer.process.wait(timeout=STEP_BOUND) != 0:
            run.fail("the close button ended the installer with another code than 0")
    except subprocess.TimeoutExpired:
        run.fail("the close button did not end the installer after a failed run")
