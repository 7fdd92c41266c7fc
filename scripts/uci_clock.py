#!/usr/bin/env python3
"""Plays Garnock against itself in UCI mode on a simulated clock, as a match runner would: each
move is charged the wall-clock time from writing its go to reading its bestmove, the increment
is added after the move, and a side whose clock goes below zero has lost on time. A game that
ends (no legal move, a threefold repetition, fifty moves) is followed by the next from another
opening, with the clocks running on, until each side has made its number of moves.

  scripts/uci_clock.py [--bin build/release/garnock] [--moves 150] [--tc TC ...] [--threads N]
  scripts/uci_clock.py --games 40 --tc 5 --tc 1+0.01 --threads 4   # 40 games a control, fresh clocks
  scripts/uci_clock.py --short 15 --repeat 100      # go wtime 15 btime 15, 100 times

TC is seconds for the game (10), seconds plus an increment in seconds (1+0.01), or a number
of moves in seconds, repeating (40/10). Without --tc: 10, 1, 1+0.01, 0.1+0.01 and 40/10.
--short N times go wtime N btime N on varied positions and counts the bestmoves that come
later than N ms after the go. --games N plays N whole games a control instead, each from the
next opening on fresh clocks (a game still going after --moves moves a side ends there), and
reports the least time any side had left. --threads sets the Threads option of both sides. The
exit status is 1 when a side flags or a reply is late.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

DEFAULT_TCS = ["10", "1", "1+0.01", "0.1+0.01", "40/10"]

OPENINGS = [
    "", "e2e4 e7e5", "d2d4 d7d5", "c2c4 e7e5", "g1f3 d7d5", "e2e4 c7c5", "d2d4 g8f6 c2c4 e7e6",
    "e2e4 e7e6 d2d4 d7d5", "e2e4 c7c6", "b2b3 e7e5", "f2f4 d7d5", "e2e4 d7d5 e4d5 d8d5",
]

# Positions for the short clock: the start, middlegames with many captures, endgames.
SHORT_FENS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2r2rk1/pp1bqppp/2n1pn2/3p4/2PP4/2N1PN2/PPQ2PPP/2R1KB1R b K - 3 12",
    "8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1",
]


class Engine:
    def __init__(self, binary):
        self.proc = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, bufsize=0)
        self.stderr_seen = False

    def send(self, text):
        self.proc.stdin.write(text.encode())

    def read_until(self, word):
        lines = []
        while True:
            line = self.proc.stdout.readline().decode()
            if not line:
                sys.exit("garnock ended before it wrote " + word)
            lines.append(line.rstrip("\n"))
            if line.startswith(word):
                return lines

    def ready(self):
        self.send("isready\n")
        return self.read_until("readyok")

    def close(self):
        self.send("quit\n")
        self.proc.stdin.close()
        self.proc.wait(timeout=30)
        err = self.proc.stderr.read().decode()
        return err


class Clock:
    def __init__(self, tc):
        self.tc = tc
        self.moves_per_period = 0
        self.increment = 0
        if "/" in tc:
            moves, seconds = tc.split("/")
            self.moves_per_period = int(moves)
            self.period = round(float(seconds) * 1000)
        elif "+" in tc:
            seconds, inc = tc.split("+")
            self.period = round(float(seconds) * 1000)
            self.increment = round(float(inc) * 1000)
        else:
            self.period = round(float(tc) * 1000)
        self.left = [float(self.period)] * 2
        self.made = [0, 0]
        self.lowest = [float(self.period)] * 2
        self.longest = [0.0, 0.0]

    def moves_to_go(self, side):
        if not self.moves_per_period:
            return 0
        return self.moves_per_period - self.made[side] % self.moves_per_period

    def go_line(self):
        line = f"go wtime {int(self.left[0])} btime {int(self.left[1])}"
        if self.increment:
            line += f" winc {self.increment} binc {self.increment}"
        return line

    def charge(self, side, ms):
        self.left[side] -= ms
        self.longest[side] = max(self.longest[side], ms)
        self.lowest[side] = min(self.lowest[side], self.left[side])
        if self.left[side] < 0:
            return False
        self.made[side] += 1
        self.left[side] += self.increment
        if self.moves_per_period and self.made[side] % self.moves_per_period == 0:
            self.left[side] += self.period
        return True


def position_key(fen):
    return " ".join(fen.split()[:4])


def start_engines(binary, threads):
    engines = [Engine(binary), Engine(binary)]
    for e in engines:
        e.send("uci\ndebug on\n")
        e.read_until("uciok")
        if threads > 1:
            e.send(f"setoption name Threads value {threads}\n")
        e.ready()
    return engines


def play(binary, tc, moves, threads=1, engines=None, opening_index=0, whole_game=False):
    clock = Clock(tc)
    own = engines is None
    if own:
        engines = start_engines(binary, threads)
    games = 0
    flagged = None
    name = ["white", "black"]
    while flagged is None and min(clock.made) < moves and not (whole_game and games == 1):
        games += 1
        opening = OPENINGS[opening_index % len(OPENINGS)].split()
        opening_index += 1
        played = list(opening)
        seen = {}
        for e in engines:
            e.send("ucinewgame\n")
            e.ready()
        while min(clock.made) < moves:
            side = len(played) % 2
            e = engines[side]
            go = clock.go_line()
            mtg = clock.moves_to_go(side)
            if mtg:
                go += f" movestogo {mtg}"
            position = "position startpos" + (" moves " + " ".join(played) if played else "")
            # The position and the go in one write, as a match runner sends them; the clock
            # runs from there.
            start = time.perf_counter()
            e.send(position + "\n" + go + "\n")
            lines = e.read_until("bestmove")
            spent = (time.perf_counter() - start) * 1000
            fen = next((l[len("info string position "):] for l in lines
                        if l.startswith("info string position ")), None)
            if fen is None:
                sys.exit("no position report before the bestmove: " + " / ".join(lines[-3:]))
            key = position_key(fen)
            seen[key] = seen.get(key, 0) + 1
            best = lines[-1].split()[1]
            if best == "0000":
                break  # mate or stalemate: nothing was played, nothing is charged
            if not clock.charge(side, spent):
                flagged = (name[side], clock.made[side] + 1, spent, clock.left[side])
                break
            if seen[key] >= 3 or int(fen.split()[4]) >= 100:
                break
            played.append(best)
    errors = [e.close() for e in engines] if own else []
    return clock, games, flagged, errors


def run_whole_games(args):
    failed = False
    for tc in args.tc:
        engines = start_engines(args.bin, args.threads)
        least, flags, longest = float("inf"), 0, 0.0
        for g in range(args.games):
            clock, _, flagged, _ = play(args.bin, tc, args.moves, engines=engines, opening_index=g, whole_game=True)
            least = min(least, min(clock.lowest))
            longest = max(longest, max(clock.longest))
            if flagged:
                side, move, spent, left = flagged
                print(f"{tc:>9}: game {g + 1}: {side} FLAGGED at its move {move}: it took {spent:.1f} ms, "
                      f"its clock stood at {left:.1f} ms after it")
                flags += 1
        errors = [e.close() for e in engines]
        print(f"{tc:>9}: {args.games} games at {args.threads} thread(s), {flags} flag(s); least time left "
              f"{least:.0f} ms; longest move {longest:.0f} ms")
        failed = failed or flags > 0 or any(errors)
    return failed


def run_games(args):
    failed = False
    for tc in args.tc:
        clock, games, flagged, errors = play(args.bin, tc, args.moves, args.threads)
        made = min(clock.made)
        if flagged:
            side, move, spent, left = flagged
            print(f"{tc:>9}: {side} FLAGGED at its move {move}: it took {spent:.1f} ms, "
                  f"its clock stood at {left:.1f} ms after it")
            failed = True
        else:
            print(f"{tc:>9}: {made} moves a side in {games} game(s), no flag; time left: "
                  f"white {clock.left[0]:.0f} ms, black {clock.left[1]:.0f} ms; least left "
                  f"{min(clock.lowest):.0f} ms; longest move {max(clock.longest):.0f} ms")
        for err in errors:
            if err:
                lines = err.splitlines()
                print(f"{tc:>9}: standard error was not empty ({len(lines)} lines), from:\n"
                      + "\n".join(lines[:3]))
                failed = True
    return failed


def run_short(args):
    e = Engine(args.bin)
    e.send("uci\n")
    e.read_until("uciok")
    if args.threads > 1:
        e.send(f"setoption name Threads value {args.threads}\n")
    e.ready()
    delays = []
    for i in range(args.repeat):
        fen = SHORT_FENS[i % len(SHORT_FENS)]
        e.send(f"position fen {fen}\n")
        e.ready()
        start = time.perf_counter()
        e.send(f"go wtime {args.short} btime {args.short}\n")
        e.read_until("bestmove")
        delays.append((time.perf_counter() - start) * 1000)
    err = e.close()
    late = [d for d in delays if d > args.short]
    delays.sort()
    print(f"go wtime {args.short} btime {args.short} at {args.threads} thread(s), {len(delays)} times: median "
          f"{statistics.median(delays):.2f} ms, max {delays[-1]:.2f} ms, {len(late)} later than "
          f"{args.short} ms")
    if err:
        print("standard error was not empty:\n" + err)
    return bool(late) or bool(err)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default="build/release/garnock")
    ap.add_argument("--tc", action="append", help="a time control; repeat for several")
    ap.add_argument("--moves", type=int, default=150, help="moves each side makes on the clock")
    ap.add_argument("--short", type=int, help="milliseconds on both clocks for the short-clock replies")
    ap.add_argument("--repeat", type=int, default=100)
    ap.add_argument("--threads", type=int, default=1, help="the Threads option of both sides")
    ap.add_argument("--games", type=int, help="whole games a control, each on fresh clocks")
    args = ap.parse_args()
    args.bin = os.path.abspath(args.bin)
    if args.short is not None:
        sys.exit(1 if run_short(args) else 0)
    args.tc = args.tc or DEFAULT_TCS
    if args.games:
        sys.exit(1 if run_whole_games(args) else 0)
    sys.exit(1 if run_games(args) else 0)


if __name__ == "__main__":
    main()
