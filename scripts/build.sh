#!/usr/bin/env bash
# Configures and builds Lorvane into build/ (optimised, assertions on).
# Extra arguments go to CMake's configure step, e.g. -DLORVANE_SANITIZE=thread.
# LORVANE_BUILD_DIR names another build folder; LORVANE_BUILD_TARGETS builds only those targets.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${LORVANE_BUILD_DIR:-$root/build}

# ccache keys on paths relative to the checkout, so a fresh clone reuses earlier compilations.
export CCACHE_BASEDIR=$root
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
# shellcheck disable=SC2086 # a list of target names
cmake --build "$build_dir" --parallel "$(nproc)" ${LORVANE_BUILD_TARGETS:+--target $LORVANE_BUILD_TARGETS}
