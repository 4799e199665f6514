#!/usr/bin/env bash
# Builds the Debian package lorvane_<version>_<arch>.deb: a Release build installed under /usr,
# packaged by CPack into the build folder (build-package/ unless LORVANE_BUILD_DIR says otherwise).
# Install it with: sudo apt-get install ./lorvane_<version>_<arch>.deb
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${LORVANE_BUILD_DIR:-$root/build-package}
"$root/scripts/install-deps.sh"
# Built for every 64-bit PC, not only for the building machine's CPU.
LORVANE_BUILD_DIR=$build_dir "$root/scripts/build.sh" -DCMAKE_INSTALL_PREFIX=/usr -DLORVANE_STRETCHER_CPU=x86-64 "$@" >/dev/null
cd "$build_dir"
cpack -G DEB -B "$build_dir"
ls "$build_dir"/lorvane_*.deb
