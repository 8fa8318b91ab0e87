#!/usr/bin/env bash
# Peak memory of miqor-run on long programs: straight-line code of 10 MB and
# 50 MB (CR LF lines of literals, memories and arithmetic), run to the end
# by both engines. Prints each peak resident size and its ratio to the
# program's size (the goal is under 4).
#
#   bench/lang/peak_rss.sh [SIZE_MB...]      (default: 10 50)
#
# Environment: MIQOR_RUN (default build/bin/miqor-run), ENGINES (default "vb dll").
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
run=${MIQOR_RUN:-$root/build/bin/miqor-run}
engines=${ENGINES:-vb dll}
[[ -x $run ]] || { echo "peak_rss.sh: $run not found (build it, or set MIQOR_RUN)" >&2; exit 2; }
sizes=("$@")
[[ ${#sizes[@]} -eq 0 ]] && sizes=(10 50)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

printf '%-8s %-6s %12s %10s %8s\n' size engine peak_MB ratio seconds
for mb in "${sizes[@]}"; do
  prog=$tmp/long$mb.q
  python3 - "$prog" "$mb" <<'PY'
import sys
line = "1.5 n3 N3 + 2 = n4 N4 ni2 mI5 ; straight code\r\n"
size = int(sys.argv[2]) * 1000000
with open(sys.argv[1], "w", newline="") as f:
    f.write(line * (size // len(line)) + " " * (size % len(line)))
PY
  bytes=$(stat -c %s "$prog")
  for e in $engines; do
    python3 - "$run" "$e" "$prog" "$bytes" "$mb" <<'PY'
import resource, subprocess, sys, time
run, engine, prog, size, mb = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
t0 = time.monotonic()
subprocess.run([run, "--engine", engine, prog], stdout=subprocess.DEVNULL, check=False)
dt = time.monotonic() - t0
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024
print("%-8s %-6s %12.1f %10.2f %8.2f" % (mb + "MB", engine, peak / 1e6, peak / size, dt))
PY
  done
done
