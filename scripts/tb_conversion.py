#!/usr/bin/env python3
"""Garnock with Syzygy tables against Stockfish with the same tables, from won and drawn starts.

Each start is a position of three or four pieces with Garnock to move. Fathom (Debian's
`fathom`) gives the tables' verdict first, and a start whose verdict is not the one listed is
refused. Both engines play through UCI at a fixed time a move; Stockfish, holding the tables,
never errs as the defender. Stockfish also keeps score: it reports the position after every move
(`d`) and counts its legal moves (`go perft 1`), so mate, stalemate, the fifty-move rule,
threefold repetition and bare kings are judged by a program other than the one under test.

A won start must end in a Garnock win inside the fifty-move rule, a drawn start in a draw;
anything else differs from the tables. Exit status 0 when nothing differs, 1 otherwise, 77 when
a program is missing (not under CI, where that is a failure).

    python3 scripts/tb_conversion.py --engine build/release/garnock [--movetime 150] [--jobs 6]
    python3 scripts/tb_conversion.py --short     # three starts, for the suite
"""
import argparse
import os
import shutil
import subprocess
import sys
import threading
from concurrent.futures import ThreadPoolExecutor

# (ending, FEN with Garnock to move, the tables' verdict for Garnock). The won starts include the
# endings where Garnock without tables failed (KBNK, KQ v KR, the pawn ending Ke2 Pd2 v Ke5).
WON = [
    ("KQvK", "4K3/8/8/8/8/7Q/4k3/8 w - - 0 1"),
    ("KRvK", "1r6/2k5/8/8/8/4K3/8/8 b - - 0 1"),
    ("KRvK", "3k4/8/8/8/5K2/8/8/2R5 w - - 0 1"),
    ("KBNvK", "8/8/8/8/K7/8/k7/4n2b b - - 0 1"),
    ("KBNvK", "3K3k/8/8/8/8/5b2/8/5n2 b - - 0 1"),
    ("KBBvK", "7K/8/8/5b2/1k3b2/8/8/8 b - - 0 1"),
    ("KQvKR", "2Q5/4r3/8/3k4/8/8/2K5/8 w - - 0 1"),
    ("KPvK", "8/8/8/4k3/8/8/3PK3/8 w - - 0 1"),
    ("KPvK", "8/8/2k5/8/8/6P1/8/4K3 w - - 0 1"),
    ("KRvKN", "8/1RK5/7n/8/k7/8/8/8 w - - 0 1"),
    ("KQvKP", "1Q1K4/8/8/8/k7/7p/8/8 w - - 0 1"),
    ("KRvKP", "8/5k2/4p3/8/3R4/8/8/6K1 w - - 0 1"),
    ("KQvKN", "6K1/1n6/8/8/2k5/7Q/8/8 w - - 0 1"),
    ("KQvKB", "8/2B5/8/k5K1/8/8/8/7q b - - 0 1"),
    ("KRvKB", "3r4/8/1K1k4/8/2B5/8/8/8 b - - 0 1"),
    ("KPPvK", "8/5k2/3P4/K2P4/8/8/8/8 w - - 0 1"),
    ("KRPvK", "7K/8/8/8/8/1R6/1P5k/8 w - - 0 1"),
    ("KBPvK", "2K5/8/8/4B3/4P3/8/8/7k w - - 0 1"),
    ("KNPvK", "8/6p1/8/8/7K/2k5/4n3/8 b - - 0 1"),
    ("KPvKP", "8/3K4/3P4/8/4p3/8/3k4/8 w - - 0 1"),
]
# Drawn starts with Garnock on the side that loses if it errs: few of its moves hold the draw
# (fathom lists them), and none of them is a capture.
DRAWN = [
    ("KRvKR", "8/1K6/4r3/8/4k3/8/8/4R3 b - - 0 1"),  # only Kd5 and Kf5 hold
    ("KQvKQ", "6k1/8/1Q4K1/8/5q2/8/8/8 b - - 0 1"),
    ("KPvKP", "8/1K6/p7/8/3P4/5k2/8/8 b - - 0 1"),
    ("KRvKB", "8/8/4B3/1K4r1/8/2k5/8/8 w - - 0 1"),
    ("KRvKN", "8/6K1/6Rn/8/8/8/8/k7 b - - 0 1"),  # only Nf5
    ("KPvK", "8/8/6k1/8/8/P7/8/1K6 b - - 0 1"),
    ("KBPvK", "3K4/8/8/4k3/6B1/7P/8/8 b - - 0 1"),  # only Kf6
    ("KQvKR", "3k4/1q6/8/7R/8/8/5K2/8 w - - 0 1"),  # only Rh8
    ("KQvKP", "8/5P2/1q6/8/4K3/8/k7/8 w - - 0 1"),  # only f8=Q
    ("KRvKP", "8/6r1/1K6/8/8/2P5/5k2/8 w - - 0 1"),  # only c4
]
SHORT = [WON[7], WON[6], DRAWN[0]]


class Engine:
    """One UCI engine over pipes."""

    def __init__(self, command, options):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.send("uci")
        self.read_until("uciok")
        for name, value in options:
            self.send(f"setoption name {name} value {value}")
        self.ready()

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def read_until(self, start):
        lines = []
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError(f"the engine ended while we waited for '{start}'")
            line = line.rstrip("\n")
            lines.append(line)
            if line.startswith(start):
                return lines

    def ready(self):
        self.send("isready")
        return self.read_until("readyok")

    def position(self, fen, moves):
        self.send(f"position fen {fen}" + (" moves " + " ".join(moves) if moves else ""))

    def best_move(self, fen, moves, movetime):
        self.position(fen, moves)
        self.send(f"go movetime {movetime}")
        return self.read_until("bestmove")[-1].split()[1]

    def close(self):
        try:
            self.send("quit")
            self.process.wait(timeout=10)
        except Exception:
            self.process.kill()


class Referee:
    """Stockfish's view of a position: its FEN (with the clocks), checks and legal moves."""

    def __init__(self, command):
        self.engine = Engine(command, [])

    def look(self, fen, moves):
        self.engine.position(fen, moves)
        self.engine.send("d")
        board = self.engine.read_until("Checkers:")
        self.engine.send("go perft 1")
        counted = self.engine.read_until("Nodes searched:")
        after_fen = next(line[5:] for line in board if line.startswith("Fen: "))
        in_check = board[-1].strip() != "Checkers:"
        legal = int(counted[-1].split(":")[1])
        return after_fen, in_check, legal


def bare(fen):
    """Whether neither side has mating material: kings alone, or one minor piece beside them."""
    pieces = [c for c in fen.split()[0] if c.isalpha() and c not in "Kk"]
    return not pieces or (len(pieces) == 1 and pieces[0] in "BNbn")


def play(start, engine_command, stockfish, tables, movetime):
    """One game from `start`; answers (result for Garnock: 1, 0.5 or 0, plies, how it ended)."""
    ending, fen = start
    garnock = Engine(engine_command, [("SyzygyPath", tables)])
    defender = Engine([stockfish], [("SyzygyPath", tables), ("Threads", 1), ("Hash", 16)])
    referee = Referee([stockfish])
    moves, seen = [], {}
    garnock_to_move = True
    try:
        while True:
            current, in_check, legal = referee.look(fen, moves)
            key = " ".join(current.split()[:4])
            seen[key] = seen.get(key, 0) + 1
            if legal == 0:
                if in_check:
                    return (0 if garnock_to_move else 1), len(moves), "mate"
                return 0.5, len(moves), "stalemate"
            if int(current.split()[4]) >= 100:
                return 0.5, len(moves), "fifty-move rule"
            if seen[key] >= 3:
                return 0.5, len(moves), "threefold repetition"
            if bare(current):
                return 0.5, len(moves), "no mating material"
            side = garnock if garnock_to_move else defender
            move = side.best_move(fen, moves, movetime)
            if move in ("0000", "(none)"):
                return (0 if garnock_to_move else 1), len(moves), "no move given"
            moves.append(move)
            garnock_to_move = not garnock_to_move
    finally:
        for e in (garnock, defender, referee.engine):
            e.close()


def verdict(fen, tables):
    out = subprocess.run(["/usr/games/fathom", f"--path={tables}", fen], capture_output=True, text=True).stdout
    at = out.find('[WDL "')
    return out[at + 6:out.find('"', at + 6)] if at >= 0 else ""


def find_tables(given):
    here = os.path.dirname(os.path.abspath(__file__))
    for d in [given, os.environ.get("GARNOCK_SYZYGY_DIR"), os.path.join(here, "..", "..", "shared", "syzygy"),
              "/work/shared/syzygy"]:
        if d and os.path.isfile(os.path.join(d, "KQvK.rtbw")):
            return os.path.abspath(d)
    return None


def missing(what):
    print(f"{'FAIL' if os.environ.get('CI') else 'SKIPPED'}: {what}")
    sys.exit(1 if os.environ.get("CI") else 77)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_engine = os.path.join(here, "..", "build", "release", "garnock")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default=default_engine, help="the garnock program (default: the release build)")
    parser.add_argument("--stockfish", default=shutil.which("stockfish", path=os.environ.get("PATH", "") + ":/usr/games"))
    parser.add_argument("--tables", help="the Syzygy directory (default: GARNOCK_SYZYGY_DIR, ../shared/syzygy)")
    parser.add_argument("--movetime", type=int, default=150, help="milliseconds a move, both engines")
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 3),
                        help="games at once (each takes three processes)")
    parser.add_argument("--short", action="store_true", help="three starts only")
    args = parser.parse_args()

    tables = find_tables(args.tables)
    if not tables:
        missing("no Syzygy tables (give --tables, or set GARNOCK_SYZYGY_DIR)")
    if not args.stockfish:
        missing("stockfish is not installed (apt-get install stockfish)")
    if not os.access("/usr/games/fathom", os.X_OK):
        missing("fathom is not installed (apt-get install fathom)")
    if not os.access(args.engine, os.X_OK):
        print(f"no engine at {args.engine}")
        return 2

    starts = [(s, "Win") for s in (SHORT[:2] if args.short else WON)]
    starts += [(s, "Draw") for s in (SHORT[2:] if args.short else DRAWN)]
    for (ending, fen), expected in starts:
        found = verdict(fen, tables)
        if found != expected:
            print(f"the tables say {found or 'nothing'} of {ending} {fen}, not {expected}")
            return 2

    lock = threading.Lock()

    def one(item):
        (ending, fen), expected = item
        result, plies, how = play((ending, fen), [args.engine], args.stockfish, tables, args.movetime)
        wanted = 1 if expected == "Win" else 0.5
        with lock:
            mark = "ok" if result == wanted else "DIFFERS"
            print(f"{mark:8} {ending:6} {expected:4} {fen:40} {result:>3} after {plies} plies ({how})", flush=True)
        return expected, result == wanted

    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        outcomes = list(pool.map(one, starts))
    won = sum(1 for e, ok in outcomes if e == "Win" and ok)
    drawn = sum(1 for e, ok in outcomes if e == "Draw" and ok)
    differing = sum(1 for _, ok in outcomes if not ok)
    wins = sum(1 for e, _ in outcomes if e == "Win")
    print(f"won {won} of {wins} won starts, drew {drawn} of {len(outcomes) - wins} drawn starts; "
          f"{differing} results differ from the tables")
    print(f"{len(outcomes) - differing} passed, {differing} failed")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
