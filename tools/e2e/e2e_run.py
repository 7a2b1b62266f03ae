#!/usr/bin/python3
"""What the end-to-end scripts share: the failures of one run and the conditions it
waits for, the installer's process and main window driven by real clicks, the
spinner's stop, a whole install by clicks and its checks, the cause page 3 shows
after a failed run, and the association's keys in a prefix's registry file."""
import glob
import os
import shutil
import subprocess
import sys
import time

from PIL import ImageChops, ImageFont

from installer_screen import (SPINNER, crop, dark_pixels, find_window, grab, page_in_place, poll, wait_settled,
                              xdotool)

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


def start_installer(wine_run, env, cwd=None):
    """The placed installer's process, started as a user starts it. Wine makes the
    current directory of the Unix one: a folder of the prefix's drive_c (`cwd`) is
    that folder on C:, anything else (the default) a folder of another drive."""
    return subprocess.Popen([wine_run, "C:\\e2e\\setup.exe"], env=env, cwd=cwd,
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


def leave_after_failed_install(installer, cause):
    """Page 3 after a run that failed: the spinner stops on page 3 without the button
    to go on, the status line shows `cause` (a ShownCause) fitted to its label, and
    the close button ends the installer with 0."""
    run = installer.run
    if not run.wait_for("the failed run to stop its spinner", spinner_stopped(installer), EXTRACTION_BOUND):
        return
    shot = grab()
    run.save(shot, "page3-failed")
    if not page_in_place(shot, installer.origin, 3):
        run.fail("the run did not end on page 3")
    if dark_pixels(crop(shot, installer.origin, DONE_BUTTON_RECT)) > 30:
        run.fail("the button to go on shows after a failed run")
    cause.check(run, crop(shot, installer.origin, STATUS_AREA))
    installer.click("close")
    try:
        if installer.process.wait(timeout=STEP_BOUND) != 0:
            run.fail("the close button ended the installer with another code than 0")
    except subprocess.TimeoutExpired:
        run.fail("the close button did not end the installer after a failed run")


# Page 3's status line (标签EX21: page area at (221, 27), the label at (18, 126) in it,
# 584 x 24), and around it where a text that is not fitted would spill: up to the
# page's right border, and rows above and below short of the progress bar (8 rows
# down) and of the heading.
STATUS_LABEL = (221 + 18, 27 + 126, 221 + 18 + 584, 27 + 126 + 24)
STATUS_MARGIN = (10, 6, 18, 6)
STATUS_AREA = (STATUS_LABEL[0] - STATUS_MARGIN[0], STATUS_LABEL[1] - STATUS_MARGIN[1],
               STATUS_LABEL[2] + STATUS_MARGIN[2], STATUS_LABEL[3] + STATUS_MARGIN[3])
STATUS_FONT = ("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 14)


def ink_mask(area):
    """Rows of booleans: the black text's pixels on the page's white, its lighter
    anti-aliased edges left out."""
    grey = area.convert("L")
    width, height = grey.size
    values = list(grey.getdata())
    return [[values[y * width + x] < 160 for x in range(width)] for y in range(height)]


def ink_columns(mask):
    """For each column of `mask`, the rows holding ink, top to bottom."""
    return [[y for y, row in enumerate(mask) if row[x]] for x in range(len(mask[0]))]


def ends_with_ellipsis(columns):
    """True when the ink ends in three small blobs side by side on one row band, as
    the font draws "…": each at most 4 columns wide and 4 rows tall, a gap of at most
    6 empty columns between them, their rows overlapping, and all of them well below
    the height of the text before them (a letter or a character at the end is taller
    or wider than a dot)."""
    runs, start = [], None  # runs of adjacent columns holding ink: (first, last, top, bottom)
    for x, rows in enumerate(columns + [[]]):
        if rows and start is None:
            start = x
        elif not rows and start is not None:
            cells = [y for column in columns[start:x] for y in column]
            runs.append((start, x - 1, min(cells), max(cells)))
            start = None
    if len(runs) < 4:
        return False
    dots, text = runs[-3:], runs[:-3]
    text_height = max(bottom for _, _, _, bottom in text) - min(top for _, _, top, _ in text) + 1
    if any(last - first >= 4 or bottom - top >= 4 or 2 * (bottom - top + 1) > text_height
           for first, last, top, bottom in dots):
        return False
    if any(dots[i + 1][0] - dots[i][1] - 1 > 6 for i in range(2)):
        return False
    return max(top for _, _, top, _ in dots) <= min(bottom for _, _, _, bottom in dots)


class ShownCause:
    """What page 3's status line must show after a failed run: a cause whatever its
    words (the default), one that is cut with "…" at its end (`cut`), or one of
    `texts`, shown whole where it fits the label and cut where it does not."""

    def __init__(self, *texts, cut=False):
        self.texts = texts
        self.cut = cut

    @staticmethod
    def advance(text):
        """The width the label's font gives `text`: under Wine GDI+ draws the label
        with WenQuanYi Micro Hei at 14 px, whose Chinese characters are 14 px each and
        whose Latin letters have widths of their own."""
        return ImageFont.truetype(*STATUS_FONT).getlength(text)

    @staticmethod
    def ink_fits(width, advance):
        """Whether `width` px of ink can be `advance` px of text. Calibrated on the
        causes shown today: 31 Chinese characters (434 px of advance) gave 432 px of
        ink, the side bearings of the first and last one missing; two English lines
        gave 509 for 501 and 560 for 551, GDI+ fitting Latin letters to whole pixels.
        The bounds leave twice that room and a few pixels for the bearings; a text cut
        by a character or more, or wrapped onto a second line, falls outside them."""
        return advance * 0.96 - 6 <= width <= advance * 1.04 + 2

    def check(self, run, area):
        columns = ink_columns(ink_mask(area))
        inked = [x for x, rows in enumerate(columns) if rows]
        if not inked:
            run.fail("page 3's status line shows no cause")
            return
        rows = [y for x in inked for y in columns[x]]
        left, top = STATUS_MARGIN[0], STATUS_MARGIN[1]
        right, bottom = left + STATUS_LABEL[2] - STATUS_LABEL[0], top + STATUS_LABEL[3] - STATUS_LABEL[1]
        # A text drawn to the end of its label and clipped there is not fitted; the
        # fitted one leaves the last column free.
        if inked[0] < left or inked[-1] >= right - 1 or min(rows) < top or max(rows) >= bottom:
            run.fail(f"the cause's ink (columns {inked[0] - left}..{inked[-1] - left}, rows {min(rows) - top}.."
                     f"{max(rows) - top}) runs outside its label or into its edge")
            return
        width, cut = inked[-1] - inked[0] + 1, ends_with_ellipsis(columns)
        if self.cut and not cut:
            run.fail(f"the cause ({width} px of ink) is not cut with an ellipsis at its end")
        if self.texts and not any(self.shows(text, width, cut, right - inked[-1]) for text in self.texts):
            run.fail(f"the cause shown ({width} px of ink, {'an' if cut else 'no'} ellipsis at its end) is none of "
                     + " | ".join(f"{text} ({self.advance(text):.0f} px)" for text in self.texts))

    def shows(self, text, width, cut, room_after):
        """Whether the ink can be `text`: the whole text where it fits the label (by
        the fit's measure, the label's width); else cut, with "…" at its end and less
        room after it than a character and the ellipsis take (the longest head that
        fits is shown)."""
        if self.advance(text) <= STATUS_LABEL[2] - STATUS_LABEL[0]:
            return not cut and self.ink_fits(width, self.advance(text))
        return cut and room_after <= 2 * 14 + 4


def reach_install_page(installer, on_page2=None):
    """Pages 1 and 2 by clicks (with `on_page2` done on page 2), then the install
    click and page 3 settled (or the failure to settle recorded); false when the road
    stopped before the install click."""
    run = installer.run
    if not run.wait_for("the installer's window", installer.window) or not installer.settled(1, "page1"):
        return False
    installer.click("next1")
    if not installer.settled(2, "page2"):
        return False
    if on_page2:
        on_page2(installer)
    if not installer.click("install"):
        return False
    installer.settled(3, "page3")
    return True


RUN_PROGRAM_BOX = (221 + 403, 27 + 478, 221 + 403 + 20, 27 + 478 + 30)


# Page 3's heading: it changes from its form text only when the run fails.
HEADING_RECT = (221 + 18, 27 + 38, 221 + 18 + 129, 27 + 38 + 48)


def finish_install(installer):
    """From page 3 of a run under way to the end: the button to go on, page 4, the
    option to run the program ticked, the finish button (the installer ends with 0)
    and the installed program's window. A run that shows its failure in the heading
    fails at once instead of at the extraction's bound."""
    run = installer.run
    heading = installer.region(HEADING_RECT) if installer.window() else None

    def ended():
        if installer.done_button_shown():
            return "done"
        if heading and installer.window() and ImageChops.difference(installer.region(HEADING_RECT), heading).getbbox():
            return "failed"
        return None
    outcome = run.wait_for("the end of the extraction", ended, EXTRACTION_BOUND)
    if outcome != "done" and not installer.done_button_shown():
        if outcome:
            run.save(grab(), "page3-failed")
            run.fail("the run stopped on page 3 without the button to go on: it shows a failure")
        return
    run.save(grab(), "page3-done")
    installer.click("done")
    if not installer.settled(4, "page4"):
        return
    box_before = installer.region(RUN_PROGRAM_BOX)
    installer.click("run_program")
    run.wait_for("the tick of the option to run the program",
                 lambda: installer.window() and ImageChops.difference(installer.region(RUN_PROGRAM_BOX),
                                                                      box_before).getbbox())
    installer.click("finish")
    try:
        code = installer.process.wait(timeout=STEP_BOUND)
        if code != 0:
            run.fail(f"the installer ended with {code}, not 0")
    except subprocess.TimeoutExpired:
        run.fail("the finish button did not end the installer")
    if run.wait_for("the installed program's window",
                    lambda: xdotool("search", "--onlyvisible", "--name", "Tormesk-Plumetta")):
        run.save(grab(), "installed-program")


SHORTCUT = "Tormesk★Plumetta工具箱.lnk"
DEFAULT_FOLDER_TEXT = "Program Files\\Ossel\\korvenith"


def default_install_folder(prefix):
    return os.path.join(prefix, "drive_c", "Program Files", "Ossel", "korvenith")


def user_temp_folders(prefix):
    """The user's own temporary folders in the prefix, where TMP and TEMP lead unless
    a road sets them."""
    return (glob.glob(os.path.join(prefix, "drive_c", "users", "*", "AppData", "Local", "Temp"))
            + glob.glob(os.path.join(prefix, "drive_c", "users", "*", "Temp")))


def check_installed(run, prefix, payload_archive, run_dir, install, folder_text=DEFAULT_FOLDER_TEXT,
                    temp_folders=None):
    """After a whole install into `install` (`folder_text` the end of its Windows
    path), with Wine ended: every payload entry, the shortcut pointing there, 7z.dll
    beside the installer in `run_dir`, no payload left in the temporary folder (the
    user's own unless `temp_folders` names the ones the road set), and the
    association naming the program."""
    program = os.path.join(install, "Tormesk-Plumetta工具箱.exe")
    if not os.path.isfile(program):
        run.fail("the installed program is missing: " + program)
    listing = subprocess.run(["7zz", "l", "-ba", "-slt", payload_archive], capture_output=True,
                             text=True).stdout
    expected = [line[7:] for line in listing.splitlines() if line.startswith("Path = ")]
    missing = [p for p in expected if not os.path.exists(os.path.join(install, p.replace("\\", "/")))]
    if missing:
        run.fail(f"{len(missing)} of {len(expected)} payload entries missing, e.g. {missing[:3]}")
    links = glob.glob(os.path.join(prefix, "drive_c", "users", "*", "Desktop", SHORTCUT))
    if not links:
        run.fail("no desktop shortcut")
    elif not any(form in open(links[0], "rb").read()
                 for form in (folder_text.encode("utf-16-le"), folder_text.encode("ascii"))):
        run.fail("the shortcut does not point into " + install)
    if not os.path.isfile(os.path.join(run_dir, "7z.dll")):
        run.fail("7z.dll was not written beside the installer")
    left = [folder for folder in (temp_folders or user_temp_folders(prefix))
            if os.path.exists(os.path.join(folder, "korvenith.zip"))]
    if left:
        run.fail("the payload archive was left in the temporary folder " + ", ".join(left))
    with open(os.path.join(prefix, "system.reg"), encoding="utf-8", errors="replace") as registry:
        text = registry.read()
    command_key = text.find('[Software\\\\Classes\\\\korvenith\\\\Shell\\\\Open\\\\Command]')
    # The registry file writes each backslash of a value twice.
    if command_key < 0 or folder_text.replace("\\", "\\\\") not in text[command_key:command_key + 600]:
        run.fail("the open command does not name the program in " + install)
    for needle in ('[Software\\\\Classes\\\\.korvenith]', '[Software\\\\Classes\\\\korvenith]',
                   '[Software\\\\Classes\\\\korvenith\\\\Shell\\\\Open\\\\Command]',
                   '[Software\\\\Classes\\\\korvenith\\\\DefaultIcon]', '"EditFlags"=dword:00000002',
                   '@="korvenith"'):
        if needle not in text:
            run.fail("registry lacks " + needle)


def check_nothing_registered(run, prefix, association_before):
    """After a failed install: no desktop shortcut, and the association as it was."""
    if glob.glob(os.path.join(prefix, "drive_c", "users", "*", "Desktop", SHORTCUT)):
        run.fail("a desktop shortcut was written for a failed install")
    after = association_blocks(prefix)
    for key in ASSOCIATION_KEYS:
        if key in after and after[key] != association_before.get(key):
            run.fail("the file association was written for a failed install: " + key)
