#!/usr/bin/env bash
# Installs what is missing, builds, and starts Lorvane, opening FILE when given.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" >/dev/null
exec "${LORVANE_BUILD_DIR:-$root/build}/bin/lorvane" "$@"
