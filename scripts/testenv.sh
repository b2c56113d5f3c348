# The sanitizer options every run of the test build uses: ./test.sh and
# scripts/onecase.sh source this file from the checkout's root.
#
# intercept_tls_get_addr=0: the leak scan's record of dynamically loaded
# thread-local blocks can hold a stale range once the package library has
# pulled in libcurl and its TLS stack, and the scan then crashes at exit
# ("Tracer caught signal 11") after the tests have passed.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
