#!/bin/sh
# Builds the libFuzzer target of the built-in step loop with clang into
# build-fuzz/engine.
# Run:  build-fuzz/engine/fxpg_fuzz -dict=fuzz/engine/fxpg.dict \
#         build-fuzz/engine/corpus fuzz/engine/corpus -max_total_time=600 -timeout=20
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out="$root/build-fuzz/engine"
mkdir -p "$out/corpus"
${CXX:-clang++} -std=c++20 -O1 -g -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" "$here/FxpgFuzz.cpp" \
  "$root"/src/engine/*.cpp "$root"/src/graphics/*.cpp "$root"/src/memory/*.cpp \
  -o "$out/fxpg_fuzz"
echo "$out/fxpg_fuzz"
