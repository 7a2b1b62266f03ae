# The i686 test programs run whole, one CTest test each (label i686-emulated). Those in
# I686_CI_PROGRAMS also carry the label i686-ci, which tools/test-all.sh runs.
#
# A case is left out of a 32-bit run only for a proven limit of the emulation or of
# Wine's 32-bit side, never for a fault of ours: list it in I686_EXCLUDED_<program>
# (GoogleTest names, wildcards allowed) with the evidence beside it.
set(I686_CI_PROGRAMS wine_archiver_tests wine_archive_module_tests wine_imaging_tests wine_shell_tests)
