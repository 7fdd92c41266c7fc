#!/usr/bin/env python3
"""Measures the variations of Garnock's UCI info lines, as an analysis GUI shows them: searches
middlegame positions to a fixed depth and reports the median length, in plies, of the last
line of each search, then replays every variation of every info line, move by move, through a
console Garnock in force mode (the move reader and legality test of the xboard dialect, not
the code that wrote the line) and counts those that hold a move that is not legal.

  scripts/uci_lines.py [--bin build/release/garnock] [--depth 12] [--positions 20] [--multipv 1]

The positions are the openings of tests/data/match_openings.fen with their first moves played
by a short search, so that every search starts in a middlegame. The exit status is 1 when a
variation holds an illegal move or the median falls below --min-median (10).
"""
import argparse
import os
import statistics
import sys

from engine_process import Engine_Process, uci_engine

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def variation(line):
    words = line.split()
    return words[words.index("pv") + 1:] if "pv" in words else []


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "release", "garnock"))
    ap.add_argument("--depth", type=int, default=12)
    ap.add_argument("--positions", type=int, default=20)
    ap.add_argument("--min-median", type=int, default=10)
    ap.add_argument("--multipv", type=int, default=1, help="lines a search shows, each replayed")
    args = ap.parse_args()
    with open(os.path.join(ROOT, "tests", "data", "match_openings.fen")) as f:
        openings = [l.strip() for l in f if l.strip()][: args.positions]

    engine = uci_engine(args.bin, f"setoption name MultiPV value {args.multipv}")
    searched = []  # (fen, moves to the position, info lines)
    for fen in openings:
        # a few moves of a short search, out of the book's opening into the middlegame
        moves = []
        for _ in range(6):
            engine.send(f"position fen {fen}" + (" moves " + " ".join(moves) if moves else ""))
            engine.send("go depth 6")
            moves.append(engine.until("bestmove")[-1].split()[1])
        engine.send("ucinewgame")
        engine.send(f"position fen {fen} moves " + " ".join(moves))
        engine.send(f"go depth {args.depth}")
        lines = engine.until("bestmove")
        searched.append((fen, moves, [l for l in lines if l.startswith("info depth") and " pv " in l]))
    engine.close()

    # the best line of the last iteration: with MultiPV, the first of the last lines
    lengths = [len(variation(next(l for l in reversed(infos) if " multipv 1 " in l))) for _, _, infos in searched
               if infos]
    print(f"{len(searched)} positions at depth {args.depth}: median variation {statistics.median(lengths)} plies "
          f"(shortest {min(lengths)}, longest {max(lengths)})")

    referee = Engine_Process(args.bin)
    pings = 0
    replayed = illegal = 0
    for fen, moves, infos in searched:
        for info in infos:
            pings += 1
            referee.send(f"new\nforce\nsetboard {fen}")
            for m in moves + variation(info):
                referee.send(f"usermove {m}")
            referee.send(f"ping {pings}")
            out = referee.until(lambda l, n=pings: l == f"pong {n}")
            replayed += 1
            if any(l.startswith("Illegal move") for l in out):
                illegal += 1
                print("illegal:", info)
    referee.close()
    print(f"{replayed} variations replayed, {illegal} with an illegal move")
    return 1 if illegal or statistics.median(lengths) < args.min_median else 0


if __name__ == "__main__":
    sys.exit(main())
