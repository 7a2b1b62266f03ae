# The i686 test programs, one CTest test each (label i686-emulated), run each case in
# a process of its own; under qemu-user, where a process start costs over a minute,
# each program runs in one process, except those in I686_ISOLATED_PROGRAMS, whose
# cases need a fresh process: the archive module's library stays loaded until its
# process ends, and the wizard's cases each load MainWindow anew (in one process the
# loading animation finds the sidebar moved by the cases before it, on x86_64 too).
#
# A case is left out of a 32-bit run only for a proven limit of the emulation or of
# Wine's 32-bit side, never for a fault of ours: list it in I686_EXCLUDED_<program>
# (GoogleTest names, wildcards allowed) with the evidence beside it.
set(I686_ISOLATED_PROGRAMS wine_archive_module_tests wine_wizard_tests)

# Label i686-ci: what CI runs where the kernel starts no 32-bit program, and so under
# qemu-user. Each of these passed there in all of 13 runs, up to five at a time on a
# busy machine (with i686_wine_archiver_write_failure, labelled where it is made):
set(I686_CI_PROGRAMS
  wine_effects_tests
  wine_imaging_tests
  wine_kit_tests
  wine_platform_tests)
# Where the kernel starts 32-bit programs every program runs, and the installs by
# clicks of build/i686/setup.exe. Under qemu-user the rest cannot pass, for two limits
# of qemu-user 7.2 that `emulation_limits_probe` (tests/wine/emulation) shows with no
# code of ours, each by its own argument, every time:
#   child     no 32-bit child process starts: CreateProcess fails with error 1359.
#   badwrite  a page fault reaches Wine with trap number -1 and becomes an
#             "Unhandled illegal instruction" (IsBadWritePtr on its own code).
# wine_archiver_tests     dies of signal 11 ("qemu: uncaught target signal 11") at
#                         random: all cases in one process, after 3 to 6 of them, 3
#                         runs in 3; each case in a process of its own, in
#                         MasksSwitchesAndFlatExtraction 1 run in 3, and the
#                         failed-write case (skipped there) ended with "wine client
#                         error ... write: bad file descriptor", 139 or 29, 3 in 3.
#                         Its worker threads are the suspects, but the probe's
#                         `threads` road (a worker that writes, notifies a window and
#                         ends, 100 times) passed 5 runs in 5: the cause is not shown.
#                         Its failed-write case runs under qemu-user in its own entry.
# wine_archive_module_tests  each case in a process of its own: passed 10 rounds, then
#                         StartWritesTheLibraryWhenMissing read back other bytes than
#                         it wrote, with "wine client error: read: bad file
#                         descriptor" (Wine's call to its server failing), 1 run in 11.
# wine_runtime_tests      its exit roads start probe programs (child): "probe did not
#                         start: 1359", then "stack smashing detected" in Wine's
#                         client and signal 11, and no case after it runs.
# wine_shell_tests        opens programs through the shell (child): ShellOpenTest
#                         "the probe did not start", then the same end.
# wine_wizard_tests       runs the installer probe, the installer linked with its
#                         exit watched, as a child process (child).
# installer_end_to_end*   the installer, started by the driver, came up over a minute
#                         later; the run to the last page died at the click to page
#                         4 in Wine's IsBadWritePtr (badwrite). Pages 1 to 3 matched
#                         the twin's pixels.
