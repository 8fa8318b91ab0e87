#!/bin/sh
# Builds the libFuzzer target of SbDl with clang into build-fuzz/native.
# Run:  build-fuzz/native/sbdl_fuzz -dict=fuzz/native/sbdl.dict \
#         build-fuzz/native/corpus fuzz/native/corpus -max_total_time=600 -timeout=20
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out="$root/build-fuzz/native"
mkdir -p "$out/corpus"
src="$root/src/native/qor"
${CXX:-clang++} -std=c++20 -O1 -g -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -ffp-contract=off -fno-math-errno -I"$src" -I"$root/src/decode" \
  "$here/SbDlFuzz.cpp" "$src/SbDl.cpp" "$src/Exec.cpp" "$src/Cmd.cpp" "$src/Fn.cpp" "$src/Vec.cpp" \
  "$src/XMath.cpp" "$src/Jit.cpp" "$root/src/decode/Decode.cpp" \
  -o "$out/sbdl_fuzz"
echo "$out/sbdl_fuzz"
