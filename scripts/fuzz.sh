#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/ (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs one of them, or all, for SECONDS each (default 30) from its corpus.
#
#   scripts/fuzz.sh [TARGET|all] [SECONDS]
#
# TARGET is one of: recent_sessions ytdlp_report ytdlp_update sound_file video_file.
# A crash, a hang over 10 s, a leak or a broken property stops the target: the input that did it
# is kept in build-fuzz/findings/TARGET/ and the script fails once every target asked for has run.
# Inputs that reach new code are kept in build-fuzz/corpus/TARGET/; the starting inputs (with a
# regression input for every fault found) are tests/fuzz/corpus/TARGET/, and the media targets
# also get tiny files that tests/fuzz/make-media-corpus.sh makes with ffmpeg.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${LORVANE_FUZZ_BUILD_DIR:-$root/build-fuzz}
all_targets=(recent_sessions ytdlp_report ytdlp_update sound_file video_file)
asked=${1:-all}
seconds=${2:-30}

if [[ $asked == all ]]; then
    targets=("${all_targets[@]}")
elif [[ " ${all_targets[*]} " == *" $asked "* ]]; then
    targets=("$asked")
else
    echo "usage: scripts/fuzz.sh [TARGET|all] [SECONDS]; TARGET is one of: ${all_targets[*]}" >&2
    exit 2
fi
if [[ ! $seconds =~ ^[1-9][0-9]*$ ]]; then
    echo "SECONDS is a whole number of seconds, not '$seconds'" >&2
    exit 2
fi

"$root/scripts/install-deps.sh"
LORVANE_BUILD_DIR=$build_dir LORVANE_BUILD_TARGETS=lorvane_fuzz_targets "$root/scripts/build.sh" \
    -DCMAKE_CXX_COMPILER=clang++ -DLORVANE_FUZZ=ON

generated=$build_dir/generated
if [[ ! -d $generated ]]; then
    "$root/tests/fuzz/make-media-corpus.sh" "$generated/sound_file.tmp" "$generated/video_file.tmp"
    mv "$generated/sound_file.tmp" "$generated/sound_file"
    mv "$generated/video_file.tmp" "$generated/video_file"
fi

# The targets run with a home of their own: nothing they do reaches the user's files.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lorvane-fuzz.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT
export HOME=$scratch XDG_DATA_HOME=$scratch/data XDG_CACHE_HOME=$scratch/cache \
    XDG_CONFIG_HOME=$scratch/config TMPDIR=$scratch
export LSAN_OPTIONS=suppressions=$root/tests/fuzz/leaks.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1

failed=()
for target in "${targets[@]}"; do
    corpus=$build_dir/corpus/$target
    findings=$build_dir/findings/$target
    mkdir -p -- "$corpus" "$findings"
    inputs=("$corpus")
    for starting in "$root/tests/fuzz/corpus/$target" "$generated/$target"; do
        if [[ -d $starting ]]; then
            inputs+=("$starting")
        fi
    done
    echo "== fuzz_$target for $seconds s"
    if ! "$build_dir/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/" "${inputs[@]}" 2>"$build_dir/fuzz_$target.log"; then
        failed+=("$target")
        tail -n 60 "$build_dir/fuzz_$target.log"
    fi
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$build_dir/fuzz_$target.log" || true
done

if ((${#failed[@]})); then
    echo "fuzzing found faults in: ${failed[*]} (inputs in $build_dir/findings/)" >&2
    exit 1
fi
echo "fuzzing found nothing in: ${targets[*]}"
