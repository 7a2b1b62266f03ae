#!/usr/bin/python3
"""A whole install as a person does it: the x86_64 installer under Wine on a virtual
display, driven by real mouse clicks, then checked on disk, in the registry and on
the desktop. Screenshots of every page are kept.

    install.py <setup.exe> <wine-run.sh> <fresh wine prefix> <folder for screenshots> [--custom-folder|--planted-file]

With --custom-folder the install goes where the shell's folder browser points when it
opens (the user's desktop folder), picked on page 2 through the custom option. With
--planted-file a file stands where the default install folder goes: the run must fail
on page 3, the close button must end the installer, and nothing may be registered.
Needs $DISPLAY. The installer's window is found through its own process and checked
before every click; pages are recognised by the sidebar step shown in orange, and a
page counts as settled when its button shows in place and the window has stayed
still for a while (installer_screen.py)."""
import glob
import os
import subprocess
import sys

from PIL import ImageChops

from e2e_run import (ASSOCIATION_KEYS, EXTRACTION_BOUND, STEP_BOUND, Installer, Run, association_blocks,
                     end_wine, leave_after_failed_install, place_installer, start_installer)
from installer_screen import grab, xdotool

setup, wine_run, prefix, shots = sys.argv[1:5]
custom_folder = "--custom-folder" in sys.argv[5:]
planted_file = "--planted-file" in sys.argv[5:]
env = dict(os.environ, INSTALLER_WINEPREFIX=prefix, WINEPREFIX=prefix)
run = Run(shots)
failures, fail, save, wait_for = run.failures, run.fail, run.save, run.wait_for

CUSTOM_ROW = (221 + 35, 27 + 232, 221 + 640, 27 + 232 + 110)  # the check box left out
RUN_PROGRAM_BOX = (221 + 403, 27 + 478, 221 + 403 + 20, 27 + 478 + 30)
FOLDER_BROWSER = "选择文件夹"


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


def planted_install_folder():
    return os.path.join(prefix, "drive_c", "Program Files", "Ossel", "korvenith")


def check_failure_road(association_before):
    with open(planted_install_folder(), "rb") as planted:
        if planted.read() != b"in the way":
            fail("the file in the install folder's place was changed")
    if glob.glob(os.path.join(prefix, "drive_c", "users", "*", "Desktop", "Tormesk★Plumetta工具箱.lnk")):
        fail("a desktop shortcut was written for a failed install")
    after = association_blocks(prefix)
    for key in ASSOCIATION_KEYS:
        if key in after and after[key] != association_before.get(key):
            fail("the file association was written for a failed install: " + key)


def main():
    run_dir = place_installer(setup, prefix)
    if planted_file:
        os.makedirs(os.path.dirname(planted_install_folder()), exist_ok=True)
        with open(planted_install_folder(), "wb") as planted:
            planted.write(b"in the way")
    process = start_installer(wine_run, env)
    installer = Installer(run, process)
    try:
        if not wait_for("the installer's window", installer.window):
            return
        if not installer.settled(1, "page1"):
            return
        installer.click("next1")
        if not installer.settled(2, "page2"):
            return
        if custom_folder:
            pick_folder_in_browser(installer)
        installer.click("install")
        installer.settled(3, "page3")
        if planted_file:
            leave_after_failed_install(installer)
            return  # Wine ends below; the failure road is checked then

        if wait_for("the end of the extraction (the button to go on)",
                    installer.done_button_shown,
                    EXTRACTION_BOUND):
            save(grab(), "page3-done")
        installer.click("done")
        if not installer.settled(4, "page4"):
            return
        box_before = installer.region(RUN_PROGRAM_BOX)
        installer.click("run_program")
        wait_for("the tick of the option to run the program",
                 lambda: installer.window() and ImageChops.difference(installer.region(RUN_PROGRAM_BOX),
                                                                      box_before).getbbox())
        installer.click("finish")
        try:
            code = process.wait(timeout=STEP_BOUND)
            if code != 0:
                fail(f"the installer ended with {code}, not 0")
        except subprocess.TimeoutExpired:
            fail("the finish button did not end the installer")
        if wait_for("the installed program's window",
                    lambda: xdotool("search", "--onlyvisible", "--name", "Tormesk-Plumetta")):
            save(grab(), "installed-program")
    finally:
        end_wine(env, process)
    check_results(run_dir)


def check_results(run_dir):
    if custom_folder:
        desktops = glob.glob(os.path.join(prefix, "drive_c", "users", "*", "Desktop"))
        install = os.path.join(desktops[0] if desktops else prefix, "korvenith")
        folder_text = "Desktop\\korvenith"
    else:
        install = os.path.join(prefix, "drive_c", "Program Files", "Ossel", "korvenith")
        folder_text = "Program Files\\Ossel\\korvenith"
    program = os.path.join(install, "Tormesk-Plumetta工具箱.exe")
    if not os.path.isfile(program):
        fail("the installed program is missing: " + program)
    listing = subprocess.run(["7zz", "l", "-ba", "-slt", payload_archive()], capture_output=True,
                             text=True).stdout
    expected = [line[7:] for line in listing.splitlines() if line.startswith("Path = ")]
    missing = [p for p in expected if not os.path.exists(os.path.join(install, p.replace("\\", "/")))]
    if missing:
        fail(f"{len(missing)} of {len(expected)} payload entries missing, e.g. {missing[:3]}")
    links = glob.glob(os.path.join(prefix, "drive_c", "users", "*", "Desktop", "Tormesk★Plumetta工具箱.lnk"))
    if not links:
        fail("no desktop shortcut")
    elif not any(form in open(links[0], "rb").read()
                 for form in (folder_text.encode("utf-16-le"), folder_text.encode("ascii"))):
        fail("the shortcut does not point into " + install)
    if not os.path.isfile(os.path.join(run_dir, "7z.dll")):
        fail("7z.dll was not written beside the installer")
    temp = glob.glob(os.path.join(prefix, "drive_c", "users", "*", "AppData", "Local", "Temp", "korvenith.zip"))
    temp += glob.glob(os.path.join(prefix, "drive_c", "users", "*", "Temp", "korvenith.zip"))
    if temp:
        fail("the payload archive was left in the temporary folder")
    with open(os.path.join(prefix, "system.reg"), encoding="utf-8", errors="replace") as registry:
        text = registry.read()
    command_key = text.find('[Software\\\\Classes\\\\korvenith\\\\Shell\\\\Open\\\\Command]')
    # The registry file writes each backslash of a value twice.
    if command_key < 0 or folder_text.replace("\\", "\\\\") not in text[command_key:command_key + 600]:
        fail("the open command does not name the program in " + install)
    for needle in ('[Software\\\\Classes\\\\.korvenith]', '[Software\\\\Classes\\\\korvenith]',
                   '[Software\\\\Classes\\\\korvenith\\\\Shell\\\\Open\\\\Command]',
                   '[Software\\\\Classes\\\\korvenith\\\\DefaultIcon]', '"EditFlags"=dword:00000002',
                   '@="korvenith"'):
        if needle not in text:
            fail("registry lacks " + needle)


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
