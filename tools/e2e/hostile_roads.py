#!/usr/bin/python3
"""Hostile roads through the real installer under Wine, driven by mouse clicks as in
install.py, each ending in the failure shown on page 3: the spinner stops without the
button to go on, the close button ends the installer with 0, and no shortcut and no
association are written.

    hostile_roads.py <setup.exe> <wine-run.sh> <fresh wine prefix> <folder for screenshots>
                     (--temp-link|--long-error-line|--second-installer|--no-temp-folder)
                     --other-archive <archive.7z>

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

--no-temp-folder: TMP and TEMP name a folder longer than MAX_PATH, so there is no
temporary folder, and the installer starts in C:\\e2e. A korvenith.zip of the user's
stands at the root of that drive. Nothing may be written outside a temporary folder:
that file keeps its bytes (after the close button too) and no .tmp file appears in
C:\\e2e or C:\\.

Every road checks the cause on page 3's status line.

Waits are for conditions (a window, a file, a settled page, a process end), never for
fixed times."""
import glob
import os
import shutil
import subprocess
import sys

from e2e_run import (Installer, Run, ShownCause, association_blocks, check_nothing_registered, end_wine,
                     leave_after_failed_install, place_installer, reach_install_page, start_installer,
                     user_temp_folders)
from installer_screen import poll

setup, wine_run, prefix, shots = sys.argv[1:5]
options = sys.argv[5:]
road = next(name for name in ("temp-link", "long-error-line", "second-installer", "no-temp-folder")
            if "--" + name in options)
other_archive = options[options.index("--other-archive") + 1]
env = dict(os.environ, INSTALLER_WINEPREFIX=prefix, WINEPREFIX=prefix)
run = Run(shots)


DRIVE_C = os.path.join(prefix, "drive_c")
TEMP_LINK = os.path.join(DRIVE_C, "e2e-temp")
TEMP_OURS = os.path.join(DRIVE_C, "e2e-temp-ours")
TEMP_OTHER = os.path.join(DRIVE_C, "e2e-temp-other")
INSTALL = os.path.join(DRIVE_C, "Program Files", "Ossel", "korvenith")
USERS_ARCHIVE = os.path.join(DRIVE_C, "korvenith.zip")
USERS_ARCHIVE_BYTES = b"the user's own korvenith.zip, not the payload\r\n" * 64

# The cause each road's page 3 shows. The re-pointed link is noticed by the archiver
# when it opens the archive, or by the installer's own check of its payload first.
CAUSES = {
    "temp-link": ShownCause("cannot open the archive C:\\e2e-temp\\\\korvenith.zip: the name now leads to another file",
                            "cannot open the archive C:\\e2e-temp\\korvenith.zip: the name now leads to another file",
                            "临时文件夹中的安装包无法写入或已被改动"),
    # 40,000 characters never fit: the line is cut and says so.
    "long-error-line": ShownCause(cut=True),
    "second-installer": ShownCause("另一个安装程序正在使用临时文件夹中的安装包，请关闭它后重新运行"),
    "no-temp-folder": ShownCause("无法使用临时文件夹，安装包未能写入"),
}


def wine(*args):
    subprocess.run([wine_run, *args], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)


def prepare_temp_link():
    """TMP and TEMP through a link to a folder of our own; the other archive waits in
    a second folder under the payload's name."""
    os.makedirs(TEMP_OURS, exist_ok=True)
    os.makedirs(TEMP_OTHER, exist_ok=True)
    shutil.copy(other_archive, os.path.join(TEMP_OTHER, "korvenith.zip"))
    os.symlink("e2e-temp-ours", TEMP_LINK)
    set_temp_folder("C:\\e2e-temp")


def prepare_no_temp_folder():
    """A temporary folder whose name no Windows path of MAX_PATH holds, and the user's
    own korvenith.zip at the root of the drive the installer starts on."""
    set_temp_folder("C:\\" + "t" * 300)
    with open(USERS_ARCHIVE, "wb") as archive:
        archive.write(USERS_ARCHIVE_BYTES)


def stray_temporary_files(run_dir):
    return glob.glob(os.path.join(run_dir, "*.tmp")) + glob.glob(os.path.join(DRIVE_C, "*.tmp"))


def check_no_temp_folder(run_dir, while_running):
    """Nothing of the installer's outside a temporary folder: checked on page 2, when
    the payload has been written and before the run removes it, and once the
    installer has ended."""
    when = "while the installer ran" if while_running else "after the installer ended"
    if not os.path.isfile(USERS_ARCHIVE):
        run.fail(f"the user's C:\\korvenith.zip was removed {when}")
    else:
        with open(USERS_ARCHIVE, "rb") as archive:
            if archive.read() != USERS_ARCHIVE_BYTES:
                run.fail(f"the user's C:\\korvenith.zip was overwritten {when}")
    stray = stray_temporary_files(run_dir)
    if stray:
        run.fail(f"temporary files written outside a temporary folder {when}: "
                 + ", ".join(os.path.relpath(path, DRIVE_C) for path in stray))


def set_temp_folder(path):
    for name in ("TMP", "TEMP"):
        wine("reg", "add", "HKCU\\Environment", "/v", name, "/t", "REG_SZ", "/d", path, "/f")


def repoint_temp_link():
    """The link now leads to the other archive, swapped in at once."""
    swap = TEMP_LINK + ".new"
    os.symlink("e2e-temp-other", swap)
    os.replace(swap, TEMP_LINK)


def payload_written(folder):
    path = os.path.join(folder, "korvenith.zip")
    return os.path.isfile(path) and os.path.getsize(path) > 1000000


def user_temp():
    return next((folder for folder in user_temp_folders(prefix) if payload_written(folder)), None)


def install_and_fail():
    run_dir = place_installer(setup, prefix)
    if road == "temp-link":
        prepare_temp_link()
    elif road == "no-temp-folder":
        prepare_no_temp_folder()
    first = None
    if road == "second-installer":
        first = Installer(run, start_installer(wine_run, env))
        if not run.wait_for("the first installer's window", first.window) or not first.settled(1, "first-page1"):
            return
    # Started in its own folder, the installer's current drive is C:, where the
    # user's korvenith.zip waits.
    process = start_installer(wine_run, env, cwd=run_dir if road == "no-temp-folder" else None)
    installer = Installer(run, process)
    try:
        def on_page2(installer):
            if road == "no-temp-folder":
                check_no_temp_folder(run_dir, while_running=True)
            elif road == "temp-link" and run.wait_for("the payload in the temporary folder",
                                                      lambda: payload_written(TEMP_OURS)):
                repoint_temp_link()
        if not reach_install_page(installer, on_page2):
            return
        leave_after_failed_install(installer, CAUSES[road])
        if first and not (poll(first.window, 2) and user_temp()):
            run.fail("the first installer lost its window or its payload")
    finally:
        end_wine(env, process, first and first.process)
    if road == "no-temp-folder":
        check_no_temp_folder(run_dir, while_running=False)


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
    check_nothing_registered(run, prefix, association_before)
    if run.failures:
        sys.exit(1)
    print(f"e2e ({road}): failure shown, left by the close button, nothing registered")


main()
