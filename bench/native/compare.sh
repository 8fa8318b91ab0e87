#!/usr/bin/env bash
# Times the native engine (miqor-run --engine dll) beside the built-in
# engine, Python 3, Lua 5.4, GNU dc and the same algorithm in C with long
# double (-O2) on loop workloads; prints medians, ratios and steps per
# second. Usage: bench/native/compare.sh [build-dir] (default: build)
#   RUNS=5      runs per measurement (median)
#   SKIP_DC=1   leave dc out (it takes tens of seconds)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
run=$build/bin/miqor-run
RUNS=${RUNS:-5}
[[ -x $run ]] || { echo "no $run: build miqor-run and qor first" >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
lang=$root/bench/lang

# ---------------------------------------------------------------------------
# Workloads. count, nested and calls are the language benchmark's programs
# (bench/lang); callsq is a loop of calls with plain arithmetic, which dc
# can run too (dc has no sine).
for w in count nested calls; do
  for ext in q py lua; do
    [[ -f $lang/$w.$ext ]] || { echo "missing $lang/$w.$ext" >&2; exit 2; }
    cp "$lang/$w.$ext" "$tmp/$w.$ext"
  done
done
printf '0n1 0n2 :L1 1000000 LN1I_ C5 G1 _ N2 G9\n:L5 N1*2+1= ni2 R\n:L9\n' > "$tmp/callsq.q"
cat > "$tmp/callsq.py" <<'EOF'
def term(i):
    return i * 2 + 1


def main():
    s = 0.0
    i = 0
    while i != 1000000:
        i += 1
        s += term(i)
    print("%.15g" % s)


main()
EOF
cat > "$tmp/callsq.lua" <<'EOF'
local function term(i)
  return i * 2 + 1
end
local s, i = 0.0, 0
while i ~= 1000000 do
  i = i + 1
  s = s + term(i)
end
print(string.format("%.15g", s))
EOF

# dc: the same loops as tail-recursive macros; arrays for the M cells.
echo '0sn 0ss [ln1+dsnls+ssln10000000>L]sL lLx lsp' > "$tmp/count.dc"
echo '0si [li1+si 100sk [lk1+sklk;mli+lk:mlk1100>K]sK lKx li1000>I]sI lIx 1100;mp' > "$tmp/nested.dc"
echo '0si 0ss [li2*1+]sF [li1+si lFx ls+ss li1000000>L]sL lLx lsp' > "$tmp/callsq.dc"

# C with long double, the engine's number format.
cat > "$tmp/loops.c" <<'EOF'
#include <math.h>
#include <stdio.h>
#include <string.h>

static long double term(long double i) { return sinl(i); }
static long double termq(long double i) { return i * 2 + 1; }
static int m[24002];
static void sub(void) {
  m[2] = 100;
  while (m[2] != 1100) {
    m[2] += 1;
    m[m[2]] += m[1];
  }
}

int main(int argc, char** argv) {
  const char* w = argc > 1 ? argv[1] : "count";
  volatile long double sink;
  if (!strcmp(w, "count")) {
    long double n5 = 0, n2 = 0;
    while (n5 != 10000000) { n5 += 1; n2 += n5; }
    sink = n2;
  } else if (!strcmp(w, "nested")) {
    while (m[1] != 1000) { m[1] += 1; sub(); }
    sink = m[1100];
  } else if (!strcmp(w, "calls")) {
    long double s = 0, i = 0;
    while (i != 1000000) { i += 1; s += term(i); }
    sink = s;
  } else {
    long double s = 0, i = 0;
    while (i != 1000000) { i += 1; s += termq(i); }
    sink = s;
  }
  printf("%.18Lg\n", (long double)sink);
  return 0;
}
EOF
cc -O2 -o "$tmp/loops" "$tmp/loops.c" -lm

# ---------------------------------------------------------------------------
# Median wall time of a command in seconds.
median() {
  local times=() t0 t1
  for ((r = 0; r < RUNS; ++r)); do
    t0=$(date +%s.%N)
    "$@" > /dev/null
    t1=$(date +%s.%N)
    times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN{printf "%.6f", b - a}')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {printf "%.4f", (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

# Steps of a run: {"vb":..., "dll":...} from the runner's JSON.
steps() {
  "$run" --engine "$1" --json "$2" | python3 -c 'import json,sys; s=json.load(sys.stdin)["steps"]; print(int(s["vb"] + s["dll"]))'
}

# Step period for the runner: a temporary setting at the top of the text,
# when this build has it.
otcnt_ok=0
if printf '100000#OtCnt 1' | "$run" --engine dll - > /dev/null 2>&1; then otcnt_ok=1; fi

printf '%-7s %9s %9s %9s %9s %9s %9s | %7s %7s %7s %7s %7s\n' workload dll vb python3 lua5.4 dc C \
  'py/dll' 'lua/dll' 'dc/dll' 'C/dll' 'vb/dll'
declare -A T
for w in count nested calls callsq; do
  T[dll]=$(median "$run" --engine dll "$tmp/$w.q")
  T[vb]=$(median "$run" --engine vb "$tmp/$w.q")
  T[py]=$(median python3 "$tmp/$w.py")
  T[lua]=$(median lua5.4 "$tmp/$w.lua")
  if [[ -f $tmp/$w.dc && -z ${SKIP_DC:-} ]]; then T[dc]=$(RUNS=$(( RUNS < 3 ? RUNS : 3 )) median dc "$tmp/$w.dc"); else T[dc]=0; fi
  T[c]=$(median "$tmp/loops" "$w")
  printf '%-7s %9s %9s %9s %9s %9s %9s | %7s %7s %7s %7s %7s\n' "$w" "${T[dll]}" "${T[vb]}" "${T[py]}" "${T[lua]}" \
    "$( [[ ${T[dc]} == 0 ]] && echo n/a || echo "${T[dc]}")" "${T[c]}" \
    "$(ratio "${T[py]}" "${T[dll]}")" "$(ratio "${T[lua]}" "${T[dll]}")" \
    "$( [[ ${T[dc]} == 0 ]] && echo n/a || ratio "${T[dc]}" "${T[dll]}")" \
    "$(ratio "${T[c]}" "${T[dll]}")" "$(ratio "${T[vb]}" "${T[dll]}")"
  sd=$(steps dll "$tmp/$w.q"); sv=$(steps vb "$tmp/$w.q")
  printf '        steps/s: dll %.3g (%s steps)   vb %.3g (%s steps)\n' \
    "$(awk -v s="$sd" -v t="${T[dll]}" 'BEGIN{print s/t}')" "$sd" \
    "$(awk -v s="$sv" -v t="${T[vb]}" 'BEGIN{print s/t}')" "$sv"
  if ((otcnt_ok)); then
    for p in 500 100000; do
      { printf '%s#OtCnt ' "$p"; cat "$tmp/$w.q"; } > "$tmp/$w.$p.q"
    done
    t5=$(median "$run" --engine dll "$tmp/$w.500.q")
    t1=$(median "$run" --engine dll "$tmp/$w.100000.q")
    printf '        OtCnt 500: %ss   OtCnt 100000: %ss   (500/100000 = %s)\n' "$t5" "$t1" "$(ratio "$t5" "$t1")"
  fi
done
((otcnt_ok)) || echo "(this build has no #OtCnt; the step period is measured by bench_nativehost)"
echo "ratios above 1: the native engine is that many times faster"
