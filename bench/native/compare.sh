#!/usr/bin/env bash
# Times the native engine (miqor-run --engine dll) beside the built-in
# engine, Python 3, Lua 5.4 and the same algorithm in C with long double
# (-O2), whole processes, and prints medians, ratios and their geometric
# means, the start-up time and, with INSNS=1, the instructions per command.
#
#   bench/native/compare.sh [build-dir]      (default: build)
#
#   RUNS=5     runs per measurement (median); hyperfine when installed
#   ONLY="count fib"  a subset of the workloads
#   INSNS=1    instructions per command of both engines (callgrind, slow)
#   CLOCK=cpu  medians of the processes' CPU time (user + system) instead of
#              the wall time: steadier on a machine that other work shares
#   QOR_NO_JIT=1  the native engine without its machine-code tier
#
# Workloads: count (a counting loop that sums), sieve (primes over M
# memories), sinsqrt (sine and square root), fib (recursive calls), and
# nested, calls, callsq (nested loops, a loop of calls with a sine, a loop of
# calls with plain arithmetic).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
run=$build/bin/miqor-run
RUNS=${RUNS:-5}
# The interpreter itself, not a version manager's shim script in front of it.
python=${PYTHON:-$(command -v /usr/bin/python3 || command -v python3)}
[[ -x $run ]] || { echo "no $run: build miqor-run and qor first" >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
lang=$root/bench/lang
all="count sieve sinsqrt fib nested calls callsq"
goal="count sieve sinsqrt fib"
work=${ONLY:-$all}

for w in count sieve sinsqrt fib nested calls; do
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
static long double total;
static void fib(int n) {
  if (n < 2) {
    total += n;
    return;
  }
  fib(n - 1);
  fib(n - 2);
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
  } else if (!strcmp(w, "sieve")) {
    int count = 0;
    for (int r = 0; r < 20; ++r) {
      count = 0;
      for (int i = 2; i <= 20000; ++i) m[i] = 0;
      for (int i = 2; i <= 20000; ++i) {
        if (m[i] == 0) {
          ++count;
          for (int j = i * i; j <= 20000; j += i) m[j] = 1;
        }
      }
    }
    sink = count;
  } else if (!strcmp(w, "sinsqrt")) {
    long double s = 0, i = 0;
    while (i != 1000000) { i += 1; s += sinl(sqrtl(i)); }
    sink = s;
  } else if (!strcmp(w, "fib")) {
    fib(27);
    sink = total;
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
printf '1\n' > "$tmp/one.q"
printf 'print(1)\n' > "$tmp/one.lua"

# ---------------------------------------------------------------------------
# Median wall time of a command in seconds (hyperfine when installed).
median() {
  if [[ ${CLOCK:-wall} == cpu ]]; then
    python3 - "$RUNS" "$@" <<'PY'
import resource, subprocess, sys
runs, cmd = int(sys.argv[1]), sys.argv[2:]
subprocess.run(cmd, stdout=subprocess.DEVNULL)  # warm-up
def cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime
t = []
for _ in range(runs):
    a = cpu()
    subprocess.run(cmd, stdout=subprocess.DEVNULL)
    t.append(cpu() - a)
t.sort()
print("%.4f" % (t[(runs - 1) // 2] if runs % 2 else (t[runs // 2 - 1] + t[runs // 2]) / 2))
PY
    return
  fi
  if command -v hyperfine > /dev/null; then
    hyperfine -N --style none --warmup 1 --runs "$RUNS" --export-json "$tmp/h.json" -- "$*" > /dev/null 2>&1
    python3 -c 'import json,sys; print("%.4f" % json.load(open(sys.argv[1]))["results"][0]["median"])' "$tmp/h.json"
    return
  fi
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

# Steps of a run from the runner's JSON.
steps() {
  "$run" --engine "$1" --json "$2" | python3 -c 'import json,sys; s=json.load(sys.stdin)["steps"]; print(int(s["vb"] + s["dll"]))'
}

# Instructions per command: callgrind counts the instructions of the whole
# process; a one-command run is subtracted (start-up and the end).
insns() {
  local e=$1 f=$2 base total n
  base=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$run" --engine "$e" "$tmp/one.q" 2>&1 >/dev/null |
    awk '/Collected/ {print $NF}')
  total=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$run" --engine "$e" "$f" 2>&1 >/dev/null |
    awk '/Collected/ {print $NF}')
  n=$(steps "$e" "$f")
  awk -v t="$total" -v b="$base" -v n="$n" 'BEGIN { printf "%.1f", (t - b) / n }'
}

printf '%-8s %8s %8s %8s %8s %8s | %7s %7s %7s %7s %7s\n' workload dll vb python3 lua5.4 C \
  'dll/lua' 'vb/lua' 'py/dll' 'py/vb' 'dll/C'
declare -A T
declare -a GL GV GC
for w in $work; do
  T[dll]=$(median "$run" --engine dll "$tmp/$w.q")
  T[vb]=$(median "$run" --engine vb "$tmp/$w.q")
  T[py]=$(median "$python" "$tmp/$w.py")
  T[lua]=$(median lua5.4 "$tmp/$w.lua")
  T[c]=$(median "$tmp/loops" "$w")
  printf '%-8s %8s %8s %8s %8s %8s | %7s %7s %7s %7s %7s\n' "$w" "${T[dll]}" "${T[vb]}" "${T[py]}" "${T[lua]}" \
    "${T[c]}" "$(ratio "${T[dll]}" "${T[lua]}")" "$(ratio "${T[vb]}" "${T[lua]}")" \
    "$(ratio "${T[py]}" "${T[dll]}")" "$(ratio "${T[py]}" "${T[vb]}")" "$(ratio "${T[dll]}" "${T[c]}")"
  if [[ " $goal " == *" $w "* ]]; then
    GL+=("$(ratio "${T[dll]}" "${T[lua]}")")
    GV+=("$(ratio "${T[vb]}" "${T[lua]}")")
    GC+=("$(ratio "${T[dll]}" "${T[c]}")")
  fi
  sd=$(steps dll "$tmp/$w.q"); sv=$(steps vb "$tmp/$w.q")
  printf '         steps/s: dll %.3g (%s steps)   vb %.3g (%s steps)\n' \
    "$(awk -v s="$sd" -v t="${T[dll]}" 'BEGIN{print s/t}')" "$sd" \
    "$(awk -v s="$sv" -v t="${T[vb]}" 'BEGIN{print s/t}')" "$sv"
  if [[ -n ${INSNS:-} ]]; then
    printf '         instructions per command: dll %s   vb %s\n' "$(insns dll "$tmp/$w.q")" "$(insns vb "$tmp/$w.q")"
  fi
done
geo() { printf '%s\n' "$@" | awk '{s += log($1); n++} END { if (n) printf "%.2f", exp(s / n); else printf "-" }'; }
if ((${#GL[@]})); then
  printf 'geometric mean over %s: dll/lua %s   vb/lua %s   dll/C %s\n' "$goal" "$(geo "${GL[@]}")" \
    "$(geo "${GV[@]}")" "$(geo "${GC[@]}")"
fi
su=$(median "$run" "$tmp/one.q"); sd=$(median "$run" --engine dll "$tmp/one.q"); sl=$(median lua5.4 "$tmp/one.lua")
printf 'start-up (one command): vb %ss   dll %ss   lua5.4 %ss   (%s shared libraries)\n' "$su" "$sd" "$sl" \
  "$(ldd "$run" | wc -l)"
echo "dll/lua, vb/lua, dll/C below 1 and py/dll, py/vb above 1: the engine is faster"
