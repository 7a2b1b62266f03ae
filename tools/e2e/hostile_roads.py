#!/usr/bin/python3
"""Hostile roads through the real installer under Wine, driven by mouse clicks as in
install.py, each ending in the failure shown on page 3: the spinner stops without the
button to go on, the close button ends the installer with 0, and no shortcut and no
association are written.

    hostile_roads.py <setup.exe> <wine-run.sh> <fresh wine prefix> <folder for screenshots>
                     (--temp-link|--long-error-line) --other-archive <archive.7z>

--temp-link: the user's temporary folder (TMP and TEMP in HKCU\\Environment) is reached
through a folder link. Once the installer has written its payload there, the link is
re-pointed at a folder whose korvenith.zip is another archive. None of that archive may
be installed, the other korvenith.zip stays as it was, and the installer's own payload
is removed where it was written.

--long-error-line: the installer is built with a payload whose only failing entry has
a name of 40,000 characters, so its one error line is longer than the 32 KB log.

Waits are for conditions (a window, a file, a settled page, a process end), never for
fixed times."""
import glob
import os
import shutil
import subprocess
import sys
import time

from PIL import ImageChops

from installer_screen import (crop, dark_pixels, find_window, grab, page_in_place, poll, wait_settled)

setup, wine_run, prefix, shots = sys.argv[1:5]
options = sys.argv[5:]
road = "temp-link" if "--temp-link" in options else "long-error-line"
other_archive = options[options.index("--other-archive") + 1]
os.makedirs(shots, exist_ok=True)
env = dict(os.environ, INSTALLER_WINEPREFIX=prefix, WINEPREFIX=prefix)
failures = []

# Window client coordinates (as install.py).
BUTTONS = {"next1": (221 + 34 + 64, 27 + 622 + 20), "install": (221 + 34 + 64, 27 + 622 + 20),
           "close": (815 + 16, 12)}
DONE_BUTTON_RECT = (221 + 248, 27 + 558, 221 + 248 + 128, 27 + 558 + 40)
SPINNER = (437, 53, 517, 125)
STEP_BOUND = 120
EXTRACTION_BOUND = 240

DRIVE_C = os.path.join(prefix, "drive_c")
TEMP_LINK = os.path.join(DRIVE_C, "e2e-temp")
TEMP_OURS = os.path.join(DRIVE_C, "e2e-temp-ours")
TEMP_OTHER = os.path.join(DRIVE_C, "e2e-temp-other")
INSTALL = os.path.join(DRIVE_C, "Program Files", "Ossel", "korvenith")
ASSOCIATION_KEYS = ('[Software\\\\Classes\\\\.korvenith]', '[Software\\\\Classes\\\\korvenith]')


def fail(message):
    failures.append(message)
    print("e2e: " + message, file=sys.stderr)


def wait_for(what, condition, timeout=STEP_BOUND):
    result = poll(condition, timeout)
    if not result:
        fail("timed out waiting for " + what)
    return result


class Installer:
    def __init__(self, process):
        self.process = process
        self.origin = None

    def window(self):
        if self.process.poll() is not None:
            return None
        found = find_window(self.process.pid)
        if found:
            self.origin = (found[1]["X"], found[1]["Y"])
        return found and self.origin

    def click(self, name):
        if not wait_for("the installer's window before the click on " + name, self.window):
            return False
        x, y = BUTTONS[name]
        subprocess.run(["xdotool", "mousemove", "--sync", str(self.origin[0] + x), str(self.origin[1] + y),
                        "click", "1"], check=True)
        return True

    def settled(self, page, name):
        shot = self.window() and wait_settled(self.origin, page, STEP_BOUND)
        if shot:
            shot.save(os.path.join(shots, name + ".png"))
        else:
            fail(f"timed out waiting for page {page} to settle")
        return shot


def spinner_stopped(installer, still_for=1.5):
    """The spinner has shown the same picture for longer than its pause."""
    state = {"reference": None, "since": 0.0}

    def check():
        if not installer.window():
            return None
        now, spinner = time.monotonic(), crop(grab(), installer.origin, SPINNER)
        if state["reference"] is None or ImageChops.difference(spinner, state["reference"]).getbbox():
            state["reference"], state["since"] = spinner, now
            return None
        return now - state["since"] >= still_for
    return check


def association_blocks():
    with open(os.path.join(prefix, "system.reg"), encoding="utf-8", errors="replace") as registry:
        text = registry.read()
    blocks = {}
    for key in ASSOCIATION_KEYS:
        at = text.find(key)
        if at >= 0:
            end = text.find("\n\n", at)
            blocks[key] = text[at:end if end >= 0 else len(text)]
    return blocks


def wine(*args):
    subprocess.run([wine_run, *args], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)


def prepare_temp_link():
    """TMP and TEMP through a link to a folder of our own; the other archive waits in
    a second folder under the payload's name."""
    os.makedirs(TEMP_OURS, exist_ok=True)
    os.makedirs(TEMP_OTHER, exist_ok=True)
    shutil.copy(other_archive, os.path.join(TEMP_OTHER, "korvenith.zip"))
    os.symlink("e2e-temp-ours", TEMP_LINK)
    for name in ("TMP", "TEMP"):
        wine("reg", "add", "HKCU\\Environment", "/v", name, "/t", "REG_SZ", "/d", "C:\\e2e-temp", "/f")


def repoint_temp_link():
    """The link now leads to the other archive, swapped in at once."""
    swap = TEMP_LINK + ".new"
    os.symlink("e2e-temp-other", swap)
    os.replace(swap, TEMP_LINK)


def payload_written():
    path = os.path.join(TEMP_OURS, "korvenith.zip")
    return os.path.isfile(path) and os.path.getsize(path) > 1000000


def run():
    run_dir = os.path.join(DRIVE_C, "e2e")
    os.makedirs(run_dir, exist_ok=True)
    shutil.copy(setup, os.path.join(run_dir, "setup.exe"))
    if road == "temp-link":
        prepare_temp_link()
    process = subprocess.Popen([wine_run, "C:\\e2e\\setup.exe"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    installer = Installer(process)
    try:
        if not wait_for("the installer's window", installer.window) or not installer.settled(1, "page1"):
            return
        if road == "temp-link":
            if not wait_for("the payload in the temporary folder", payload_written):
                return
            repoint_temp_link()
        installer.click("next1")
        if not installer.settled(2, "page2"):
            return
        installer.click("install")
        if not installer.settled(3, "page3"):
            return
        if not wait_for("the run to stop its spinner", spinner_stopped(installer), EXTRACTION_BOUND):
            return
        shot = grab()
        shot.save(os.path.join(shots, "page3-failed.png"))
        if not page_in_place(shot, installer.origin, 3):
            fail("the run did not end on page 3")
            return
        if dark_pixels(crop(shot, installer.origin, DONE_BUTTON_RECT)) > 30:
            fail("the button to go on shows after a failed run")
            return
        installer.click("close")
        try:
            if process.wait(timeout=STEP_BOUND) != 0:
                fail("the close button ended the installer with another code than 0")
        except subprocess.TimeoutExpired:
            fail("the close button did not end the installer after a failed run")
    finally:
        if process.poll() is None:
            process.kill()
        subprocess.run(["/usr/lib/wine/wineserver64", "-k"], env=env)
        subprocess.run(["/usr/lib/wine/wineserver64", "-w"], env=env)


def check_temp_link():
    for name in ("a.txt", "empty.txt", "readonly.txt"):
        if os.path.exists(os.path.join(INSTALL, name)):
            fail("the other archive was installed: " + name)
    other = os.path.join(TEMP_OTHER, "korvenith.zip")
    with open(other_archive, "rb") as expected:
        if not os.path.isfile(other) or open(other, "rb").read() != expected.read():
            fail("the other folder's korvenith.zip was changed or removed")
    if os.path.exists(os.path.join(TEMP_OURS, "korvenith.zip")):
        fail("the installer's own payload was left where it was written")


def main():
    association_before = association_blocks()
    run()
    if road == "temp-link":
        check_temp_link()
    if glob.glob(os.path.join(DRIVE_C, "users", "*", "Desktop", "Tormesk★Plumetta工具箱.lnk")):
        fail("a desktop shortcut was written for a failed install")
    after = association_blocks()
    for key in ASSOCIATION_KEYS:
        if key in after and after[key] != association_before.get(key):
            fail("the file association was written for a failed install: " + key)
    if failures:
        sys.exit(1)
    print(f"e2e ({road}): failure shown, left by the close button, nothing registered")


main()
