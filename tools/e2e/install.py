#!/usr/bin/python3
"""A whole install as a person does it: the x86_64 installer under Wine on a virtual
display, driven by real mouse clicks, then checked on disk, in the registry and on
the desktop. Screenshots of every page are kept.

    install.py <setup.exe> <wine-run.sh> <fresh wine prefix> <folder for screenshots> [--custom-folder|--planted-file]

With --custom-folder the install goes where the shell's folder browser points when it
opens (the user's desktop folder), picked on page 2 through the custom option. With
--planted-file a file stands where the default install folder goes: the run must fail
on page 3, the close button must end the installer, and nothing may be registered.
Needs $DISPLAY. Pages are recognised by the sidebar step shown in orange, and a page
counts as settled when two screenshots in a row agree outside the spinner."""
import glob
import os
import shutil
import subprocess
import sys
import time

from PIL import Image, ImageChops

setup, wine_run, prefix, shots = sys.argv[1:5]
custom_folder = "--custom-folder" in sys.argv[5:]
planted_file = "--planted-file" in sys.argv[5:]
os.makedirs(shots, exist_ok=True)
env = dict(os.environ, INSTALLER_WINEPREFIX=prefix, WINEPREFIX=prefix)
failures = []

# Window client coordinates of what the driver looks at (the page area ends at top 27).
STEP_LABELS = {1: (0, 100, 217, 148), 2: (0, 139, 217, 187), 3: (0, 178, 217, 226),
               4: (0, 217, 217, 265)}
PAGE_AREA = (221, 27, 845, 747)
SPINNER = (437, 53, 517, 125)
BUTTONS = {"next1": (221 + 34 + 64, 27 + 622 + 20), "install": (221 + 34 + 64, 27 + 622 + 20),
           "custom_option": (221 + 35 + 200, 27 + 232 + 36),
           "done": (221 + 248 + 64, 27 + 558 + 20), "run_program": (221 + 403 + 10, 27 + 478 + 15),
           "finish": (221 + 268 + 44, 27 + 550 + 20), "close": (815 + 16, 12)}
DONE_BUTTON_RECT = (221 + 248, 27 + 558, 221 + 248 + 128, 27 + 558 + 40)


def fail(message):
    failures.append(message)
    print("e2e: " + message, file=sys.stderr)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.strip()


def screenshot(name="current"):
    path = os.path.join(shots, name + ".png")
    subprocess.run(["import", "-window", "root", path], check=True)
    return Image.open(path).convert("RGB")


def crop(image, origin, rect):
    x, y = origin
    return image.crop((x + rect[0], y + rect[1], x + rect[2], y + rect[3]))


def orange_pixels(image):
    return sum(1 for r, g, b in image.getdata() if r > 220 and 90 < g < 170 and b < 60)


def dark_pixels(image):
    return sum(1 for r, g, b in image.getdata() if r < 120 and g < 120 and b < 120)


def wait_for(what, condition, timeout=90):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if condition():
            return True
        time.sleep(0.3)
    fail("timed out waiting for " + what)
    return False


def settled_page(origin, page):
    """The sidebar marks `page` and the page area stays still between two shots."""
    first = screenshot()
    if orange_pixels(crop(first, origin, STEP_LABELS[page])) < 20:
        return False
    time.sleep(0.4)
    second = screenshot()
    a, b = crop(first, origin, PAGE_AREA), crop(second, origin, PAGE_AREA)
    spinner = (SPINNER[0] - PAGE_AREA[0], SPINNER[1] - PAGE_AREA[1], SPINNER[2] - PAGE_AREA[0],
               SPINNER[3] - PAGE_AREA[1])
    for image in (a, b):
        image.paste((0, 0, 0), spinner)
    return ImageChops.difference(a, b).getbbox() is None


def click(window, origin, name):
    x, y = BUTTONS[name]
    xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")


def pick_folder_in_browser(window, origin):
    """Opens the folder browser through the custom option and takes the folder it
    offers (Enter on its default button)."""
    click(window, origin, "custom_option")
    if not wait_for("the folder browser",
                    lambda: bool(xdotool("search", "--onlyvisible", "--name", "选择文件夹")), 30):
        return
    dialog = xdotool("search", "--onlyvisible", "--name", "选择文件夹").splitlines()[0]
    screenshot("folder-browser")
    xdotool("windowfocus", "--sync", dialog)
    xdotool("mousemove", "--window", dialog, "200", "40")
    xdotool("key", "Return")
    wait_for("the folder browser to close",
             lambda: not xdotool("search", "--onlyvisible", "--name", "选择文件夹"), 30)
    time.sleep(1)
    screenshot("page2-custom")


def planted_install_folder():
    return os.path.join(prefix, "drive_c", "Program Files", "Ossel", "korvenith")


def leave_after_failed_install(installer, window, origin):
    """Page 3 after a run that could not create the install folder: the spinner
    stops without the button to go on, and the close button ends the installer."""
    def spinner_still():
        first = crop(screenshot(), origin, SPINNER)
        time.sleep(0.4)
        return ImageChops.difference(first, crop(screenshot(), origin, SPINNER)).getbbox() is None
    wait_for("the failed run to stop its spinner", spinner_still, 180)
    shot = screenshot("page3-failed")
    if dark_pixels(crop(shot, origin, DONE_BUTTON_RECT)) > 30:
        fail("the button to go on shows after a failed run")
    click(window, origin, "close")
    try:
        if installer.wait(timeout=30) != 0:
            fail("the close button ended the installer with another code than 0")
    except subprocess.TimeoutExpired:
        fail("the close button did not end the installer after a failed run")


def check_failure_road():
    with open(planted_install_folder(), "rb") as planted:
        if planted.read() != b"in the way":
            fail("the file in the install folder's place was changed")
    if glob.glob(os.path.join(prefix, "drive_c", "users", "*", "Desktop", "Tormesk★Plumetta工具箱.lnk")):
        fail("a desktop shortcut was written for a failed install")
    with open(os.path.join(prefix, "system.reg"), encoding="utf-8", errors="replace") as registry:
        text = registry.read()
    for key in ('[Software\\\\Classes\\\\.korvenith]', '[Software\\\\Classes\\\\korvenith]'):
        if key in text:
            fail("the file association was written for a failed install: " + key)


def main():
    # The installer runs from a folder of its own inside the prefix, so that the
    # 7z.dll it writes beside itself is checked there.
    run_dir = os.path.join(prefix, "drive_c", "e2e")
    os.makedirs(run_dir, exist_ok=True)
    shutil.copy(setup, os.path.join(run_dir, "setup.exe"))
    if planted_file:
        os.makedirs(os.path.dirname(planted_install_folder()), exist_ok=True)
        with open(planted_install_folder(), "wb") as planted:
            planted.write(b"in the way")
    installer = subprocess.Popen([wine_run, "C:\\e2e\\setup.exe"], env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = ""
        wait_for("the installer's window",
                 lambda: bool(xdotool("search", "--onlyvisible", "--class", "setup.exe")), 60)
        window = xdotool("search", "--onlyvisible", "--class", "setup.exe").splitlines()[0]
        geometry = xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=") for line in geometry.splitlines() if "=" in line)
        origin = (int(values["X"]), int(values["Y"]))

        steps = [("page 1", 1, None), ("page 2", 2, "next1")]
        for name, page, button in steps:
            if button:
                click(window, origin, button)
            if wait_for(name, lambda: settled_page(origin, page)):
                screenshot(name.replace(" ", ""))
        if custom_folder:
            pick_folder_in_browser(window, origin)
        click(window, origin, "install")
        if wait_for("page 3", lambda: settled_page(origin, 3)):
            screenshot("page3")
        if planted_file:
            leave_after_failed_install(installer, window, origin)
            return  # Wine ends below; the failure road is checked then

        wait_for("the end of the extraction (the button to go on)",
                 lambda: dark_pixels(crop(screenshot(), origin, DONE_BUTTON_RECT)) > 30, 180)
        screenshot("page3-done")
        click(window, origin, "done")
        if wait_for("page 4", lambda: settled_page(origin, 4)):
            screenshot("page4")
        click(window, origin, "run_program")
        time.sleep(0.5)
        click(window, origin, "finish")
        try:
            code = installer.wait(timeout=30)
            if code != 0:
                fail(f"the installer ended with {code}, not 0")
        except subprocess.TimeoutExpired:
            fail("the finish button did not end the installer")
        wait_for("the installed program's window",
                 lambda: bool(xdotool("search", "--onlyvisible", "--name", "Tormesk-Plumetta")), 30)
        screenshot("installed-program")
    finally:
        if installer.poll() is None:
            installer.kill()
        subprocess.run(["/usr/lib/wine/wineserver64", "-k"], env=env)
        subprocess.run(["/usr/lib/wine/wineserver64", "-w"], env=env)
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


main()
if planted_file:
    check_failure_road()
if failures:
    sys.exit(1)
print("e2e: " + ("failure shown, left by the close button, nothing registered" if planted_file
                 else "installed, shortcut and association written, program started"))
