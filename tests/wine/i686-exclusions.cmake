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
# qemu-user. Each of these passed there 5 runs in 5, two runs at a time on a busy
# machine (together with i686_wine_archiver_write_failure, labelled where it is made):
set(I686_CI_PROGRAMS
  wine_archive_module_tests  # one case a process: each extraction's worker thread ends with its process
  wine_effects_tests
  wine_imaging_tests
  wine_kit_tests
  wine_platform_tests)
# Where the kernel starts 32-bit programs every program runs, and the installs by
# clicks of build/i686/setup.exe. Under qemu-user the rest cannot pass every time, for
# three limits of qemu-user 7.2 that `emulation_limits_probe` (tests/wine/emulation)
# shows with no code of ours, each by its own argument:
#   threads   qemu keeps one descriptor table for all guest threads; after a thread
#             of the process has ended, a signal from the wineserver (a suspension,
#             an asynchronous call) can leave a thread with no thread block, and the
#             process dies at random: "qemu: uncaught target signal 11".
#   child     no 32-bit child process starts: CreateProcess fails with error 1359.
#   badwrite  a page fault reaches Wine with trap number -1 and becomes an
#             "Unhandled illegal instruction" (IsBadWritePtr on code).
# wine_archiver_tests     runs every extraction in one process, each with its worker
#                         thread: died of signal 11 after 6 of 20 cases (threads).
# wine_runtime_tests      its exit roads start probe programs (child), and died of
#                         signal 11 in the first of them; saving a shortcut through
#                         the shell's COM objects waits in a server call for good.
# wine_shell_tests        opens programs and documents through the shell (child):
#                         died of signal 11 in ShellOpenTest.OpensAProgramByItsPath.
# wine_wizard_tests       runs the installer probe (child) and extractions (threads).
# installer_end_to_end*   the installer's window comes up over a minute after its
#                         start, and the run to the last page died at the click to
#                         page 4 (threads); pages 1 to 3 matched the twin's pixels.
