#!/usr/bin/env python3
"""The far end of a serial line for the tests: a plain program on the other
pty of a socat pair.

  comm_peer.py DEVICE send FILE          write FILE's bytes, then wait for the line to drain
  comm_peer.py DEVICE recv OUT [N]       read until the N-th end-of-data byte (26), write all to OUT
  ("ready" once the device is open; send and recv print "start T" before the first
  write / "end T" after the last read, T in seconds of the monotonic clock)
  comm_peer.py DEVICE binary FILE NAME [KIND]  send FILE as a transfer text of KIND ("BF") named NAME
  comm_peer.py DEVICE modem              answer each line starting with AT with CR LF "OK" CR LF
"""
import os
import select
import sys
import termios
import time
import tty


def open_raw(path):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd, termios.TCSANOW)  # keep what already waits
    return fd


def write_all(fd, data):
    view = memoryview(data)
    while view:
        n = os.write(fd, view)
        view = view[n:]


def header(kind, n):
    d = str(n)
    e = len(d) - 1
    code = str(e) if e <= 9 else ("ABCDEF"[e - 10] if e <= 15 else "G")
    return ("|" + kind + "|_" + d[0] + code + "_").encode()


def main():
    dev, mode = sys.argv[1], sys.argv[2]
    fd = open_raw(dev)
    print("ready", flush=True)
    if mode == "send":
        data = open(sys.argv[3], "rb").read()
        print("start", time.monotonic(), flush=True)
        write_all(fd, data)
        termios.tcdrain(fd)
    elif mode == "binary":
        data = open(sys.argv[3], "rb").read()
        kind = sys.argv[5] if len(sys.argv) > 5 else "BF"
        text = header(kind, 2 * len(data)) + data.hex().upper().encode() + b"Z|*|"
        text += b"\r\n|" + sys.argv[4].encode() + b"|_" + str(len(data)).encode() + b"B\x1a"
        write_all(fd, text)
        termios.tcdrain(fd)
        time.sleep(0.2)
    elif mode == "recv":
        want = int(sys.argv[4]) if len(sys.argv) > 4 else 1
        got = bytearray()
        ends = 0
        deadline = time.monotonic() + 60
        while ends < want:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                break
            chunk = os.read(fd, 1 << 16)
            got += chunk
            ends += chunk.count(26)
        print("end", time.monotonic(), flush=True)
        open(sys.argv[3], "wb").write(bytes(got))
    elif mode == "modem":
        line = bytearray()
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if not select.select([fd], [], [], max(0.0, deadline - time.monotonic()))[0]:
                break
            b = os.read(fd, 1)
            if b in (b"\r", b"\n"):
                if line.upper().startswith(b"AT"):
                    write_all(fd, b"\r\nOK\r\n")
                line.clear()
            else:
                line += b
    os.close(fd)


if __name__ == "__main__":
    main()
