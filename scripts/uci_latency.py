#!/usr/bin/env python3
"""How long the engine takes to answer isready while it searches in UCI mode: starts an
infinite search, sends isready at intervals, and prints the spread of the delays between each
isready written and its readyok read. A measurement, not a test: run it on a quiet machine.

  scripts/uci_latency.py [--bin build/release/garnock] [--samples 50] [--fen FEN]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default="build/release/garnock")
    ap.add_argument("--samples", type=int, default=50)
    ap.add_argument("--fen", default="")
    ap.add_argument("--interval", type=float, default=0.1, help="seconds between two isready")
    args = ap.parse_args()

    proc = subprocess.Popen([os.path.abspath(args.bin)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            bufsize=0)

    def send(text):
        proc.stdin.write(text.encode())

    def read_until(word):
        while True:
            line = proc.stdout.readline().decode()
            if not line:
                sys.exit("garnock ended before it wrote " + word)
            if line.startswith(word):
                return line

    send("uci\n")
    read_until("uciok")
    send("isready\n")
    read_until("readyok")
    send(("position fen " + args.fen if args.fen else "position startpos") + "\ngo infinite\n")
    read_until("info depth 5 ")
    delays = []
    for _ in range(args.samples):
        time.sleep(args.interval)
        start = time.perf_counter()
        send("isready\n")
        read_until("readyok")
        delays.append((time.perf_counter() - start) * 1000)
    send("stop\n")
    best = read_until("bestmove")
    send("quit\n")
    proc.wait(timeout=30)
    delays.sort()
    print(f"isready during a search, {len(delays)} samples: min {delays[0]:.1f} ms, "
          f"median {statistics.median(delays):.1f} ms, 90% {delays[int(0.9 * (len(delays) - 1))]:.1f} ms, "
          f"max {delays[-1]:.1f} ms; then {best.strip()}")


if __name__ == "__main__":
    main()
