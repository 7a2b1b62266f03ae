#!/usr/bin/python3
"""Hostile surroundings in which the installer must still install as usual: the
x86_64 installer under Wine driven by mouse clicks through every page, as in
install.py, then checked as install.py checks a whole install, and for what the road
put in its way.

    hostile_installs.py <setup.exe> <wine-run.sh> <fresh wine prefix> <folder for screenshots>
                        (--dll-hard-link|--aborted-in-path)

--dll-hard-link: a hard link named 7z.dll stands beside setup.exe before it starts,
another name of a file of the user's (C:\\e2e-victim.bin). The installer's own 7z.dll
must be a file of its own; the user's file keeps its bytes.

--aborted-in-path: TMP and TEMP (HKCU\\Environment) are C:\\Operation Aborted\\temp.
The archive's path then holds words that the archiver also uses to report an
aborted run; the install must succeed all the same.

Waits are for conditions (a window, a settled page, a process end), never for fixed
times."""
import os
import subprocess
import sys

from e2e_run import (Installer, Run, check_installed, default_install_folder, end_wine, finish_install,
                     place_installer, reach_install_page, start_installer)

setup, wine_run, prefix, shots = sys.argv[1:5]
road = next((name for name in ("dll-hard-link", "aborted-in-path") if "--" + name in sys.argv[5:]), None)
env = dict(os.environ, INSTALLER_WINEPREFIX=prefix, WINEPREFIX=prefix)
run = Run(shots)

DRIVE_C = os.path.join(prefix, "drive_c")
VICTIM = os.path.join(DRIVE_C, "e2e-victim.bin")
# Starts as a PE image does, so that only the whole content tells it from the DLL.
VICTIM_BYTES = b"MZ the user's own file, no archiver\r\n" * 512
ABORTED_TEMP = os.path.join(DRIVE_C, "Operation Aborted", "temp")


def prepare(run_dir):
    if road == "dll-hard-link":
        with open(VICTIM, "wb") as victim:
            victim.write(VICTIM_BYTES)
        os.link(VICTIM, os.path.join(run_dir, "7z.dll"))
    else:
        os.makedirs(ABORTED_TEMP, exist_ok=True)
        for name in ("TMP", "TEMP"):
            subprocess.run([wine_run, "reg", "add", "HKCU\\Environment", "/v", name, "/t", "REG_SZ", "/d",
                            "C:\\Operation Aborted\\temp", "/f"],
                           env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)


def check_hard_link(run_dir):
    with open(VICTIM, "rb") as victim:
        if victim.read() != VICTIM_BYTES:
            run.fail("the user's file behind the hard link was overwritten: C:\\e2e-victim.bin")
    library = os.path.join(run_dir, "7z.dll")
    if os.path.isfile(library) and os.path.samefile(library, VICTIM):
        run.fail("7z.dll beside the installer is still another name of the user's file")


def main():
    if not road:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    run_dir = place_installer(setup, prefix)
    prepare(run_dir)
    process = start_installer(wine_run, env)
    installer = Installer(run, process)
    try:
        if reach_install_page(installer):
            finish_install(installer)
    finally:
        end_wine(env, process)
    check_installed(run, prefix, os.path.join(os.path.dirname(os.path.abspath(setup)), "payload", "korvenith.7z"),
                    run_dir, default_install_folder(prefix),
                    temp_folders=[ABORTED_TEMP] if road == "aborted-in-path" else None)
    if road == "dll-hard-link":
        check_hard_link(run_dir)
    if run.failures:
        sys.exit(1)
    print(f"e2e ({road}): installed, shortcut and association written, program started")


main()
