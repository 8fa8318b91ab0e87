#!/usr/bin/env bash
# Times the built-in interpreter (miqor-run) on loop programs beside the same
# algorithm in Python 3 and Lua 5.4 and prints the median times and ratios.
#
#   bench/lang/compare.sh [NAME...]      NAME: count nested calls (default: all)
#
# Environment: MIQOR_RUN (default build/bin/miqor-run), RUNS (default 5),
# PYTHON (default python3), LUA (default lua5.4).
# A ratio above 1 means miqor-run was faster than the other interpreter.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
run=${MIQOR_RUN:-$root/build/bin/miqor-run}
runs=${RUNS:-5}
python=${PYTHON:-python3}
lua=${LUA:-lua5.4}

if [[ ! -x $run ]]; then
    echo "compare.sh: $run not found (build it, or set MIQOR_RUN)" >&2
    exit 2
fi
for tool in "$python" "$lua"; do
    if ! command -v "$tool" > /dev/null; then
        echo "compare.sh: $tool not found" >&2
        exit 2
    fi
done

# Median wall time in seconds of $runs runs of a command. The first output
# line, without blanks, goes to the file named by $1.
median_time() {
    local out=$1
    shift
    local times=() i t0 t1
    for ((i = 0; i < runs; i++)); do
        t0=$(date +%s%N)
        "$@" > "$out.raw"
        t1=$(date +%s%N)
        times+=($(((t1 - t0) / 1000)))
    done
    head -n 1 "$out.raw" | tr -d ' \r' > "$out"
    printf '%s\n' "${times[@]}" | sort -n | awk -v n="$runs" '{ a[NR] = $1 } END { printf "%.3f", a[int((n + 1) / 2)] / 1e6 }'
}

names=("$@")
[[ ${#names[@]} -eq 0 ]] && names=(count nested calls)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

printf '%-8s %10s %10s %10s %12s %12s\n' program miqor python3 lua5.4 python/miqor lua/miqor
status=0
for name in "${names[@]}"; do
    tm=$(median_time "$tmp/m" "$run" "$here/$name.q")
    tp=$(median_time "$tmp/p" "$python" "$here/$name.py")
    tl=$(median_time "$tmp/l" "$lua" "$here/$name.lua")
    if ! cmp -s "$tmp/m" "$tmp/p" || ! cmp -s "$tmp/m" "$tmp/l"; then
        echo "compare.sh: $name: results differ: miqor $(cat "$tmp/m"), python $(cat "$tmp/p"), lua $(cat "$tmp/l")" >&2
        status=1
    fi
    awk -v n="$name" -v m="$tm" -v p="$tp" -v l="$tl" \
        'BEGIN { printf "%-8s %9.3fs %9.3fs %9.3fs %12.2f %12.2f\n", n, m, p, l, p / m, l / m }'
done
exit $status
