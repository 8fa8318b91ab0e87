#!/bin/bash
# Two runners on one socat pair swap an enciphered file byte for byte, and a
# binary-memory transfer from a plain peer lands in BnryM0 of the runner's JSON.
# usage: runner_serial.sh MIQOR_RUN PEER_SCRIPT
set -u
run=$1 peer=$2
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
fail() {
    echo "FAIL: $*"
    for j in "$d"/*.json; do [ -s "$j" ] && { echo "$j:"; head -c 3000 "$j"; echo; }; done
    exit 1
}
# Waits (at most 60 s) until process $1 has the device behind link $2 open.
holds() {
    local dev f
    dev=$(readlink -f "$2")
    for _ in $(seq 600); do
        kill -0 "$1" 2>/dev/null || return 1
        for f in /proc/"$1"/fd/*; do [ "$(readlink "$f")" = "$dev" ] && return 0; done
        sleep 0.1
    done
    return 1
}
attempt() {
d=$1
mkdir -p "$d/a" "$d/b" "$d/da" "$d/db"
socat pty,rawer,echo=0,link="$d/a/COM3" pty,rawer,echo=0,link="$d/b/COM3" 2>/dev/null &
socat=$!
trap 'kill $socat 2>/dev/null; wait $socat 2>/dev/null' EXIT
for _ in $(seq 300); do [ -e "$d/a/COM3" ] && [ -e "$d/b/COM3" ] && break; sleep 0.1; done
head -c 70000 /dev/urandom > "$d/src.bin"

# The receiver waits twice: for the sender's start message, then for the file
# (each wait ends at the reception; the bounds only matter on failure).
printf '%%CR 60 %%CRT , 60 %%CRT ,1=\n' > "$d/recv.q"
printf '%%CR %%CBS 2=\n' > "$d/send.q"
XDG_DATA_HOME="$d/da" MIQOR_PORTS="$d/a" "$run" --json --wait 90 --set "CmCnt=d,10,0,0,T,BF,100,N,E" \
    --cipher-input "[" --cipher-input QON "$d/recv.q" > "$d/recv.json" &
rx=$!
holds $rx "$d/a/COM3" || fail "the receiver never opened its port"
XDG_DATA_HOME="$d/db" MIQOR_PORTS="$d/b" "$run" --json --wait 90 --set "CmCnt=d,10,0,0,T,QF,32500,N,E" \
    --answer-open "$d/src.bin" "$d/send.q" > "$d/send.json" || fail "sender exit $?"
wait $rx || fail "receiver exit $?"
cmp -s "$d/src.bin" "$d/da/miqor/src.bin" || fail "the received file differs"
# A binary memory from a plain peer: BnryM0 holds it after the run.
head -c 3000 /dev/urandom > "$d/mem.bin"
printf '%%CR 60 %%CRT ,1=\n' > "$d/mem.q"
XDG_DATA_HOME="$d/da" MIQOR_PORTS="$d/a" "$run" --json --wait 90 --set "CmCnt=d,10,0,0,T,BF,100,N,E" \
    "$d/mem.q" > "$d/mem.json" &
rx=$!
holds $rx "$d/a/COM3" || fail "the receiver never opened its port"
python3 "$peer" "$d/b/COM3" binary "$d/mem.bin" mem.bin BM > /dev/null
wait $rx || fail "receiver exit $?"
# The JSON of both parts, checked in one go.
python3 - "$d" <<'PY' || exit 1
import hashlib, json, sys
d = sys.argv[1]
s = json.load(open(d + "/send.json"))["comm"]
r = json.load(open(d + "/recv.json"))["comm"]
assert s["sends"][0]["kind"] == "QF" and s["sends"][0]["source_bytes"] == 70000, s
q = r["receptions"][-1]
assert q["kind"] == "QF" and q["trailer"] == "|src.bin|_70000B", q
assert r["conversions"][-1]["result"] == 100 and not r["timed_out"], r
# The key appears nowhere in what the runner shows.
assert "2749061538" not in open(d + "/recv.json").read()
j = json.load(open(d + "/mem.json"))
b0 = j["BnryM"][0]
assert b0["set"] and b0["size"] == 3000, b0
assert b0["sha256"] == hashlib.sha256(open(d + "/mem.bin", "rb").read()).hexdigest(), b0
assert b0["name"].endswith("/mem.bin"), b0
PY
}

# A pseudo-terminal's number is soon used again: when another program still
# holds the lock of an earlier one of that number, a fresh pair is tried.
for n in 1 2 3; do
    ( attempt "$top/$n" ) && { echo ok; exit 0; }
    grep -qs "locking the device" "$top/$n"/*.json || exit 1
    echo "retry: a port's lock was held elsewhere"
done
exit 1
