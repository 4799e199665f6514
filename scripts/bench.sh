#!/usr/bin/env bash
# Installs what is missing, builds, and runs the benchmarks (all, or those named: load, …).
# Each prints its figures as ratios to an anchor measured in the same run; nothing here fails on
# timing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${LORVANE_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" >/dev/null
export QT_QPA_PLATFORM=offscreen
export LORVANE_AUDIO_OUTPUT=null
names=("$@")
if ((${#names[@]} == 0)); then
  names=(load playback sync export startup waveform)
fi
for name in "${names[@]}"; do
  "$build_dir/bin/bench_$name"
  echo
done
