#!/bin/sh
# Builds the libFuzzer targets of the built-in step loop with clang into
# build-fuzz/engine: fxpg_fuzz (every run ends cleanly) and fxpg_diff (the
# decoded program against the character loop).
# Run:  build-fuzz/engine/fxpg_fuzz -dict=fuzz/engine/fxpg.dict \
#         build-fuzz/engine/corpus fuzz/engine/corpus -max_total_time=600 -timeout=20
#       build-fuzz/engine/fxpg_diff -dict=fuzz/engine/fxpg.dict \
#         build-fuzz/engine/corpus fuzz/engine/corpus -max_total_time=1800 -timeout=20
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out="$root/build-fuzz/engine"
mkdir -p "$out/corpus"
flags="-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined"
# The engine once, as objects, for both targets.
mkdir -p "$out/obj"
for f in "$root"/src/engine/*.cpp "$root"/src/graphics/*.cpp "$root"/src/memory/*.cpp "$root"/src/decode/Decode.cpp; do
  o="$out/obj/$(basename "$(dirname "$f")")_$(basename "$f" .cpp).o"
  # shellcheck disable=SC2086
  ${CXX:-clang++} $flags -fsanitize=fuzzer-no-link -I"$root/src" -I"$root/src/decode" -I"$root/src/native/qor" \
    -c "$f" -o "$o" &
done
wait
for t in FxpgFuzz:fxpg_fuzz FxpgDiff:fxpg_diff; do
  # shellcheck disable=SC2086
  ${CXX:-clang++} $flags -fsanitize=fuzzer -I"$root/src" -I"$root/src/native/qor" "$here/${t%%:*}.cpp" \
    "$out"/obj/*.o -o "$out/${t#*:}"
  echo "$out/${t#*:}"
done
