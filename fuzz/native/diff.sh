#!/bin/sh
# Builds the differential fuzz target of SbDl: this tree's engine (the
# decoded program) against the character loop of a reference commit
# (default HEAD), checked out into a temporary git worktree and compiled with
# its symbols renamed and its character loop chosen. Then runs it.
#
#   fuzz/native/diff.sh [SECONDS] [REF]     (default 60 s; 0: build only)
#   JOBS=N   parallel fuzzing processes (default 1)
#   HOT=N    passes before a loop is compiled to machine code (default 2, so
#            that short random loops run compiled too; 0: never compile)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
secs=${1:-60}
ref=${2:-HEAD}
out="$root/build-fuzz/native-diff"
mkdir -p "$out/corpus"
wt=$(mktemp -d)
trap 'git -C "$root" worktree remove --force "$wt" > /dev/null 2>&1 || rm -rf "$wt"' EXIT
git -C "$root" worktree add --detach "$wt" "$ref" > /dev/null 2>&1
echo "reference: $(git -C "$wt" log --oneline -1)"

CXX=${CXX:-clang++}
flags="-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
  -fno-sanitize-recover=undefined -ffp-contract=off -fno-math-errno"
mkdir -p "$out/ref" "$out/new"
# The reference engine: namespace and entry renamed, the character loop.
rm -f "$out"/ref/*.o
for f in "$wt"/src/native/qor/SbDl.cpp "$wt"/src/native/qor/Cmd.cpp "$wt"/src/native/qor/Fn.cpp \
         "$wt"/src/native/qor/Vec.cpp "$wt"/src/native/qor/XMath.cpp; do
  # shellcheck disable=SC2086
  $CXX $flags -DQOR_CHARACTER_LOOP -Dqor=qor_ref -Dqdec=qdec_ref -DSbDl=SbDl_ref -I"$wt/src/native/qor" \
    -I"$wt/src/decode" -c "$f" -o "$out/ref/$(basename "$f" .cpp).o"
done
src="$root/src/native/qor"
# shellcheck disable=SC2086
hot=${HOT:-2}
if [ "$hot" = 0 ]; then jit=-DQOR_NO_JIT; else jit=-DQOR_JIT_HOT=$hot; fi
# shellcheck disable=SC2086
$CXX $flags $jit -fsanitize=fuzzer -I"$src" -I"$root/src/decode" \
  "$here/SbDlDiff.cpp" "$src"/SbDl.cpp "$src"/Exec.cpp "$src"/Cmd.cpp "$src"/Fn.cpp "$src"/Vec.cpp \
  "$src"/XMath.cpp "$src"/Jit.cpp "$root"/src/decode/Decode.cpp "$out"/ref/*.o -o "$out/sbdl_diff"
echo "$out/sbdl_diff"
[ "$secs" = 0 ] && exit 0
cd "$out"
./sbdl_diff -dict="$here/sbdl.dict" -max_total_time="$secs" -timeout=20 -rss_limit_mb=4096 \
  -jobs="${JOBS:-1}" -workers="${JOBS:-1}" corpus "$here/corpus"
