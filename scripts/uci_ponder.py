#!/usr/bin/env python3
"""Times Garnock's answer to ponderhit, as a GUI that lets it ponder sees it: go ponder with a
clock, ponderhit after some seconds, then how long until bestmove, beside the plan the engine
tells with debug on. The time pondered counts as spent on the move: a hit after the allotment is
answered at once, a hit before it when what is left of the allotment has gone by (or the
iteration under way has ended, within the limit).

  scripts/uci_ponder.py [--bin build/release/garnock] [--clock 5000 60000] [--ponder 1 3 5 15]

Also times a position with one legal move, whose hit is answered at once whatever the clock.
The exit status is 1 when an answer comes later than the plan allows (its limit counted from the
start of pondering, or a few milliseconds after a hit that comes past the allotment).
"""
import argparse
import os
import sys
import time

from engine_process import uci_engine

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
POSITION = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6"
FORCED = "position fen 7k/8/8/8/8/8/6q1/7K w - - 0 1"
# What a hit past the allotment may take: the next look at the clock comes within 1,024 nodes.
AT_ONCE_MS = 10


def plan_of(lines, head):
    """The allotment and the limit of the line that starts with head, in ms."""
    for line in lines:
        if line.startswith(head):
            words = line.replace(",", "").split()
            return int(words[words.index("allotment") + 1]), int(words[words.index("limit") + 1])
    return None


def one(binary, position, clock_ms, ponder_s):
    e = uci_engine(binary, "debug on")
    e.send(position)
    e.send(f"go ponder wtime {clock_ms} btime {clock_ms}")
    started = time.monotonic()
    lines = e.until("info string time for this move")
    allotment, limit = plan_of(lines, "info string time for this move")
    time.sleep(ponder_s)
    hit = time.monotonic()
    e.send("ponderhit")
    lines = e.until("bestmove")
    answered = time.monotonic()
    e.close()
    after_hit = (answered - hit) * 1000
    pondered = (hit - started) * 1000
    told = plan_of(lines, "info string ponder hit")
    # The whole move may take the limit, counted from the start of pondering; past the
    # allotment the hit is answered at once.
    allowed = AT_ONCE_MS if pondered >= allotment else max(limit - pondered, 0) + AT_ONCE_MS
    return pondered, allotment, limit, after_hit, told, after_hit <= allowed


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "release", "garnock"))
    ap.add_argument("--clock", type=int, nargs="+", default=[5000, 60000])
    ap.add_argument("--ponder", type=float, nargs="+", default=[1, 3, 5, 15])
    args = ap.parse_args()
    bad = 0
    print(f"{'clock':>7} {'pondered':>9} {'allotment':>9} {'limit':>7} {'after hit':>10}  verdict")
    for clock in args.clock:
        for ponder in args.ponder:
            pondered, allotment, limit, after_hit, _, ok = one(args.bin, POSITION, clock, ponder)
            bad += not ok
            print(f"{clock:7d} {pondered:9.0f} {allotment:9d} {limit:7d} {after_hit:10.1f}  {'ok' if ok else 'LATE'}")
    for clock in args.clock:
        pondered, allotment, limit, after_hit, _, ok = one(args.bin, FORCED, clock, 1)
        ok = ok and after_hit < 5
        bad += not ok
        print(f"{clock:7d} {pondered:9.0f} {allotment:9d} {limit:7d} {after_hit:10.1f}  "
              f"{'ok' if ok else 'LATE'} (one legal move)")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
