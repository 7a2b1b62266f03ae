# The i686 test programs, one CTest test each (label i686-emulated), run each case in
# a process of its own; under qemu-user, where a process start costs over a minute,
# each program runs in one process, except those in I686_ISOLATED_PROGRAMS, whose
# cases need a fresh process: the archive module's library stays loaded until its
# process ends, and the wizard's cases each load MainWindow anew (in one process the
# loading animation finds the sidebar moved by the cases before it, on x86_64 too). Those in I686_CI_PROGRAMS (archiver, blur and imaging, shell, archive
# module) also carry the label i686-ci: tools/test-all.sh runs them even where the
# programs are emulated.
#
# A case is left out of a 32-bit run only for a proven limit of the emulation or of
# Wine's 32-bit side, never for a fault of ours: list it in I686_EXCLUDED_<program>
# (GoogleTest names, wildcards allowed) with the evidence beside it.
set(I686_CI_PROGRAMS wine_archiver_tests wine_archive_module_tests wine_imaging_tests wine_shell_tests)
set(I686_ISOLATED_PROGRAMS wine_archive_module_tests wine_wizard_tests)

# Left out under qemu-user only (I686_EXCLUDED_UNDER_QEMU_<program>); on the processor
# they run.
#
# CreateShortcut saves the link through the shell's COM objects; under qemu-user the
# emulated process then waits in a server call for good (0 % processor, no system
# call for minutes; 32 of 32 pass on the processor, in one process as in one each).
set(I686_EXCLUDED_UNDER_QEMU_wine_runtime_tests "ShortcutTest.*")
