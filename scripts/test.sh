#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; ends with CTest's summary.
#
#   scripts/test.sh [--sanitize] [CTEST ARGUMENTS…]
#
# --sanitize builds into build-sanitize/ with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the tests there: any memory fault, leak or undefined behaviour fails the test that met it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
configure=()
if [[ ${1:-} == --sanitize ]]; then
    shift
    export LORVANE_BUILD_DIR=${LORVANE_BUILD_DIR:-$root/build-sanitize}
    configure=(-DLORVANE_SANITIZE=address,undefined)
    # tests/sanitize/leaks.supp leaves out leaks of third-party libraries, each with its reason.
    export LSAN_OPTIONS=suppressions=$root/tests/sanitize/leaks.supp:print_suppressions=0
    # GCC 12's leak checker mistakes a dynamic TLS block that starts 16 bytes into a page for a
    # glibc 2.19 one, takes the allocator's header in front of it for the block's bounds and crashes
    # scanning them ("Tracer caught signal 11"): about one run in fifty of the window's tests, whose
    # plugins use such blocks. With its __tls_get_addr hook off it finds them like any heap block.
    export ASAN_OPTIONS=intercept_tls_get_addr=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
build_dir=${LORVANE_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "${configure[@]}"
# Tests run headless: no display, no sound server, their own temporary home. CI runs as root, for
# whom the web engine cannot start its sandbox: the web view tests turn it off.
export QT_QPA_PLATFORM=offscreen
export LORVANE_AUDIO_OUTPUT=null
export QTWEBENGINE_DISABLE_SANDBOX=1
cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)" "$@"
