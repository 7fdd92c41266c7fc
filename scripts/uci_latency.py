#!/usr/bin/env python3
"""How long the engine takes to answer isready in UCI mode: while it searches (an infinite
search) or, with --idle, while it waits for input between searches. Sends isready at intervals
and prints the spread of the delays between each isready written and its readyok read. A
measurement, not a test: run it on a quiet machine.

  scripts/uci_latency.py [--bin build/release/garnock] [--samples 50] [--fen FEN]
  scripts/uci_latency.py --idle --samples 100
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import time


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default="build/release/garnock")
    ap.add_argument("--samples", type=int, default=50)
    ap.add_argument("--fen", default="")
    ap.add_argument("--interval", type=float, default=0.1, help="mean seconds between two isready")
    ap.add_argument("--idle", action="store_true", help="ask while the engine waits, not while it searches")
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
    if not args.idle:
        send(("position fen " + args.fen if args.fen else "position startpos") + "\ngo infinite\n")
        read_until("info depth 5 ")
    delays = []
    # Pauses of random length, so that the asking does not fall into step with an engine that
    # looks for input at fixed times.
    pauses = random.Random(1)
    for _ in range(args.samples):
        time.sleep(args.interval * pauses.uniform(0.5, 1.5))
        start = time.perf_counter()
        send("isready\n")
        read_until("readyok")
        delays.append((time.perf_counter() - start) * 1000)
    after = ""
    if not args.idle:
        send("stop\n")
        after = "; then " + read_until("bestmove").strip()
    send("quit\n")
    proc.wait(timeout=30)
    delays.sort()
    print(f"isready {'when idle' if args.idle else 'during a search'}, {len(delays)} samples: "
          f"min {delays[0]:.2f} ms, median {statistics.median(delays):.2f} ms, "
          f"90% {delays[int(0.9 * (len(delays) - 1))]:.2f} ms, max {delays[-1]:.2f} ms{after}")


if __name__ == "__main__":
    main()
