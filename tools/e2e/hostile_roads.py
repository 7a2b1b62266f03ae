#!/usr/bin/python3
"""Hostile roads through the real installer under Wine, driven by mouse clicks as in
install.py, each ending in the failure shown on page 3: the spinner stops without the
button to go on, the close button ends the installer with 0, and no shortcut and no
association are written.

    hostile_roads.py <setup.exe> <wine-run.sh> <fresh wine prefix> <folder for screenshots>
                     (--temp-link|--long-error-line|--second-installer) --other-archive <archive.7z>

--temp-link: the user's temporary folder (TMP and TEMP in HKCU\\Environment) is reached
through a folder link. Once the installer has written its payload there, the link is
re-pointed at a folder whose korvenith.zip is another archive. None of that archive may
be installed, the other korvenith.zip stays as it was, and the installer's own payload
is removed where it was written.

--long-error-line: the installer is built with a payload whose only failing entry has
a name of 40,000 characters, so its one error line is longer than the 32 KB log.

--second-installer: a second copy is started while the first holds its payload; the
second fails (saying that another installer uses the payload), and the first keeps
its window and its payload.

Waits are for conditions (a window, a file, a settled page, a process end), never for
fixed times."""
import glob
import os
import shutil
import subprocess
import sys

from e2e_run import (ASSOCIATION_KEYS, Installer, Run, association_blocks, end_wine, leave_after_failed_install,
                     place_installer, start_installer)
from installer_screen import poll

setup, wine_run, prefix, shots = sys.argv[1:5]
options = sys.argv[5:]
road = next(name for name in ("temp-link", "long-error-line", "second-installer") if "--" + name in options)
other_archive = options[options.index("--other-archive") + 1]
env = dict(os.environ, INSTALLER_WINEPREFIX=prefix, WINEPREFIX=prefix)
run = Run(shots)


DRIVE_C = os.path.join(prefix, "drive_c")
TEMP_LINK = os.path.join(DRIVE_C, "e2e-temp")
TEMP_OURS = os.path.join(DRIVE_C, "e2e-temp-ours")
TEMP_OTHER = os.path.join(DRIVE_C, "e2e-temp-other")
INSTALL = os.path.join(DRIVE_C, "Program Files", "Ossel", "korvenith")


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


def payload_written(folder):
    path = os.path.join(folder, "korvenith.zip")
    return os.path.isfile(path) and os.path.getsize(path) > 1000000


def user_temp():
    folders = glob.glob(os.path.join(DRIVE_C, "users", "*", "AppData", "Local", "Temp"))
    folders += glob.glob(os.path.join(DRIVE_C, "users", "*", "Temp"))
    return next((folder for folder in folders if payload_written(folder)), None)


def install_and_fail():
    place_installer(setup, prefix)
    if road == "temp-link":
        prepare_temp_link()
    first = None
    if road == "second-installer":
        first = Installer(run, start_installer(wine_run, env))
        if not run.wait_for("the first installer's window", first.window) or not first.settled(1, "first-page1"):
            return
    process = start_installer(wine_run, env)
    installer = Installer(run, process)
    try:
        if not run.wait_for("the installer's window", installer.window) or not installer.settled(1, "page1"):
            return
        if road == "temp-link":
            if not run.wait_for("the payload in the temporary folder", lambda: payload_written(TEMP_OURS)):
                return
            repoint_temp_link()
        installer.click("next1")
        if not installer.settled(2, "page2"):
            return
        installer.click("install")
        if installer.settled(3, "page3"):
            leave_after_failed_install(installer)
        if first and not (poll(first.window, 2) and user_temp()):
            run.fail("the first installer lost its window or its payload")
    finally:
        end_wine(env, process, first and first.process)


def check_temp_link():
    for name in ("a.txt", "empty.txt", "readonly.txt"):
        if os.path.exists(os.path.join(INSTALL, name)):
            run.fail("the other archive was installed: " + name)
    other = os.path.join(TEMP_OTHER, "korvenith.zip")
    with open(other_archive, "rb") as expected:
        if not os.path.isfile(other) or open(other, "rb").read() != expected.read():
            run.fail("the other folder's korvenith.zip was changed or removed")
    if os.path.exists(os.path.join(TEMP_OURS, "korvenith.zip")):
        run.fail("the installer's own payload was left where it was written")


def main():
    association_before = association_blocks(prefix)
    install_and_fail()
    if road == "temp-link":
        check_temp_link()
    if glob.glob(os.path.join(DRIVE_C, "users", "*", "Desktop", "Tormesk★Plumetta工具箱.lnk")):
        run.fail("a desktop shortcut was written for a failed install")
    after = association_blocks(prefix)
    for key in ASSOCIATION_KEYS:
        if key in after and after[key] != association_before.get(key):
            run.fail("the file association was written for a failed install: " + key)
    if run.failures:
        sys.exit(1)
    print(f"e2e ({road}): failure shown, left by the close button, nothing registered")


main()
