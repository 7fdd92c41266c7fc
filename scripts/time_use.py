#!/usr/bin/env python3
"""How much of its time the engine uses, as a front end counts it: from writing the move
(with the clocks before it) to reading the engine's reply. Plays a few moves per run in
xboard mode and prints, for every engine move, the allotment (the "time allocated" line of
standard error, or the fixed time) and the time the reply took.

  scripts/time_use.py --tc "level 40 0:30 0" --runs 5
  scripts/time_use.py --tc "st 1" --runs 5 --moves 8

A measurement, not a test: the figures depend on the machine and its load.
"""
import argparse
import os
import queue
import random
import re
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def reader(stream, q):
    for raw in stream:
        q.put((time.monotonic(), raw.decode(errors="replace").rstrip("\r\n")))
    q.put((time.monotonic(), None))


def one_run(binary, tc, moves, seed, opening):
    proc = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    out, err = queue.Queue(), queue.Queue()
    threading.Thread(target=reader, args=(proc.stdout, out), daemon=True).start()
    threading.Thread(target=reader, args=(proc.stderr, err), daemon=True).start()

    def send(text):
        proc.stdin.write(text.encode())
        proc.stdin.flush()

    fixed = re.match(r"st\s+(\d+)", tc)
    send(f"xboard\nprotover 2\nnew\neasy\n{tc}\nforce\n")
    for m in opening:
        send(f"usermove {m}\n")
    rng = random.Random(seed)
    clock_cs = 3000 if not fixed else 30000
    rows = []
    for _ in range(moves):
        # The front end's clock first, then the move, in one write, as xboard sends them.
        send("ping 0\n")
        while True:
            _, line = out.get(timeout=60)
            if line is None or line == "pong 0":
                break
        send(f"time {clock_cs}\notim {clock_cs}\ngo\n")
        sent = time.monotonic()
        reply, at = None, None
        while reply is None:
            at, line = out.get(timeout=120)
            if line is None:
                break
            if line.startswith("move "):
                reply = line[5:]
        if reply is None:
            break
        spent_ms = (at - sent) * 1000
        allotted = int(fixed.group(1)) * 1000 if fixed else None
        while not err.empty():
            _, line = err.get()
            if line and line.startswith("time allocated: "):
                allotted = int(line.split(": ")[1])
        rows.append((reply, allotted, spent_ms))
        clock_cs = max(0, clock_cs - int(spent_ms / 10))
        # Play on with a random move of the other side, in force mode, so every search starts
        # from a fresh position and the engine never ponders.
        send("force\nmoves\nping 1\n")
        legal = []
        while True:
            _, line = out.get(timeout=60)
            if line is None or line == "pong 1":
                break
            if "<illegal>" not in line:
                legal.append(line)
        if not legal:
            break
        send(f"apply {rng.choice(legal)}\n")
        # apply ends the history and stops the engine; "go" above starts it again.
    send("quit\n")
    proc.wait(timeout=30)
    return rows


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build/release/garnock"))
    ap.add_argument("--tc", default="level 40 0:30 0")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--moves", type=int, default=6)
    args = ap.parse_args()
    opening = ["e2e4", "e7e5", "g1f3", "b8c6"]
    worst = None
    for run in range(args.runs):
        rows = one_run(args.bin, args.tc, args.moves, run + 1, opening)
        shares = []
        for reply, allotted, spent in rows:
            share = spent / allotted if allotted else float("nan")
            shares.append(share)
            print(f"run {run + 1}: move {reply:6} allotted {allotted:6} ms, reply after {spent:7.1f} ms"
                  f" ({100 * share:5.1f}%)")
        if shares:
            total = sum(r[2] for r in rows) / sum(r[1] for r in rows)
            print(f"run {run + 1}: {min(shares) * 100:.1f}% to {max(shares) * 100:.1f}% of the allotment,"
                  f" {total * 100:.1f}% of the run's allotments together")
            lo, hi = min(shares), max(shares)
            worst = (lo, hi) if worst is None else (min(worst[0], lo), max(worst[1], hi))
    if worst:
        print(f"all runs: {worst[0] * 100:.1f}% to {worst[1] * 100:.1f}% of the allotment ({args.tc})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
