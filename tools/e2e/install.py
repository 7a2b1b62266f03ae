#!/usr/bin/python3
"""A whole install as a person does it: the x86_64 installer under Wine on a virtual
display, driven by real mouse clicks, then checked on disk, in the registry and on
the desktop. Screenshots of every page are kept.

    install.py <setup.exe> <wine-run.sh> <fresh wine prefix> <folder for screenshots> [--custom-folder|--planted-file]

With --custom-folder the install goes where the shell's folder browser points when it
opens (the user's desktop folder), picked on page 2 through the custom option. With
--planted-file a file stands where the default install folder goes: the run must fail
on page 3 with the archiver's cause on the status line, the close button must end the
installer, and nothing may be registered.
Needs $DISPLAY. The installer's window is found through its own process and checked
before every click; pages are recognised by the sidebar step shown in orange, and a
page counts as settled when its button shows in place and the window has stayed
still for a while (installer_screen.py)."""
import glob
import os
import sys

from PIL import ImageChops

from e2e_run import (DEFAULT_FOLDER_TEXT, Installer, Run, ShownCause, association_blocks, check_installed,
                     check_nothing_registered, default_install_folder, end_wine, finish_install,
                     leave_after_failed_install, place_installer, reach_install_page, start_installer)
from installer_screen import grab, xdotool

setup, wine_run, prefix, shots = sys.argv[1:5]
custom_folder = "--custom-folder" in sys.argv[5:]
planted_file = "--planted-file" in sys.argv[5:]
env = dict(os.environ, INSTALLER_WINEPREFIX=prefix, WINEPREFIX=prefix)
run = Run(shots)
failures, fail, save, wait_for = run.failures, run.fail, run.save, run.wait_for

CUSTOM_ROW = (221 + 35, 27 + 232, 221 + 640, 27 + 232 + 110)  # the check box left out
FOLDER_BROWSER = "选择文件夹"
# The archiver's words for the file in the way, the folder's middle cut to fit.
PLANTED_FILE_CAUSE = "cannot create the output folder C:\\…\\korvenith: a file of that name is in the way"


def folder_browser(pid):
    return xdotool("search", "--all", "--onlyvisible", "--pid", str(pid), "--name", FOLDER_BROWSER).split()


def pick_folder_in_browser(installer):
    """Opens the folder browser through the custom option and takes the folder it
    offers (Enter on its default button)."""
    row_before = installer.region(CUSTOM_ROW)
    installer.click("custom_option")
    dialogs = wait_for("the folder browser", lambda: folder_browser(installer.process.pid))
    if not dialogs:
        return
    dialog = dialogs[0]
    save(grab(), "folder-browser")
    xdotool("windowfocus", "--sync", dialog)
    xdotool("mousemove", "--window", dialog, "200", "40")
    if not folder_browser(installer.process.pid):
        fail("the folder browser went away before it was answered")
        return
    xdotool("key", "Return")
    wait_for("the folder browser to close", lambda: not folder_browser(installer.process.pid))
    # The custom option's row shows the folder picked and its drive's space.
    if wait_for("the custom option to show the folder picked",
                lambda: installer.window() and ImageChops.difference(installer.region(CUSTOM_ROW), row_before).getbbox()):
        installer.settled(2, "page2-custom")


def main():
    run_dir = place_installer(setup, prefix)
    if planted_file:
        os.makedirs(os.path.dirname(default_install_folder(prefix)), exist_ok=True)
        with open(default_install_folder(prefix), "wb") as planted:
            planted.write(b"in the way")
    process = start_installer(wine_run, env)
    installer = Installer(run, process)
    try:
        if not reach_install_page(installer, pick_folder_in_browser if custom_folder else None):
            return
        if planted_file:
            leave_after_failed_install(installer, ShownCause(PLANTED_FILE_CAUSE))
            return  # Wine ends below; the failure road is checked then
        finish_install(installer)
    finally:
        end_wine(env, process)
    if not planted_file:
        check_results(run_dir)


def check_results(run_dir):
    if custom_folder:
        desktops = glob.glob(os.path.join(prefix, "drive_c", "users", "*", "Desktop"))
        check_installed(run, prefix, payload_archive(), run_dir,
                        os.path.join(desktops[0] if desktops else prefix, "korvenith"), "Desktop\\korvenith")
    else:
        check_installed(run, prefix, payload_archive(), run_dir, default_install_folder(prefix), DEFAULT_FOLDER_TEXT)


def check_failure_road(association_before):
    with open(default_install_folder(prefix), "rb") as planted:
        if planted.read() != b"in the way":
            fail("the file in the install folder's place was changed")
    check_nothing_registered(run, prefix, association_before)


def payload_archive():
    build = os.path.dirname(os.path.abspath(setup))
    return os.path.join(build, "payload", "korvenith.7z")


association_before = association_blocks(prefix) if planted_file else {}
main()
if planted_file:
    check_failure_road(association_before)
if failures:
    sys.exit(1)
print("e2e: " + ("failure shown, left by the close button, nothing registered" if planted_file
                 else "installed, shortcut and association written, program started"))
