#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; ends with CTest's summary.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${LORVANE_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
# Tests run headless: no display, no sound server, their own temporary home. CI runs as root, for
# whom the web engine cannot start its sandbox: the web view tests turn it off.
export QT_QPA_PLATFORM=offscreen
export LORVANE_AUDIO_OUTPUT=null
export QTWEBENGINE_DISABLE_SANDBOX=1
cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)" "$@"
