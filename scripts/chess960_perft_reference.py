#!/usr/bin/env python3
"""Writes the Chess960 move-path counts that tests/tools/chess960_perft_test.cpp checks
(tests/data/chess960_perft.txt), counted by Debian's Stockfish, an engine independent of
this one:

  * all 960 start positions, numbered as Scharnagl numbers them (518 is the standard start),
    written in X-FEN (KQkq), to depth 4;
  * 100 positions reached by random moves from random start positions, written as Stockfish
    writes them (Shredder-FEN: the rooks' files), to depth 5. They are picked so that every
    state of the four castling rights occurs, with rooks next to their king and kings on the
    b- and g-files among them.

  scripts/chess960_perft_reference.py [--stockfish PATH] [--seed N] [--out FILE]

Each line of the file is "fen;depth;nodes". The same seed writes the same file.
"""
import argparse
import os
import random
import subprocess
import sys

from chess960_starts import start_fen


class Stockfish:
    def __init__(self, path):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.send("uci")
        self.until("uciok")
        self.send("setoption name UCI_Chess960 value true")
        self.send("isready")
        self.until("readyok")

    def send(self, line):
        self.p.stdin.write(line + "\n")

    def until(self, prefix):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                sys.exit("stockfish ended")
            line = line.rstrip("\n")
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def perft(self, fen, depth, moves=()):
        self.send(f"position fen {fen}" + (" moves " + " ".join(moves) if moves else ""))
        self.send(f"go perft {depth}")
        lines = self.until("Nodes searched:")
        split = [l.split(": ") for l in lines if ": " in l and not l.startswith("Nodes")]
        return int(lines[-1].split(":")[1]), [m for m, _ in split]

    def fen(self, fen, moves):
        self.send(f"position fen {fen} moves " + " ".join(moves))
        self.send("d")
        for line in self.until("Checkers:"):
            if line.startswith("Fen: "):
                return line[5:]
        sys.exit("no FEN from stockfish")

    def close(self):
        self.send("quit")
        self.p.wait()


def features(fen):
    """What a position shows of castling: its rights as a set of four, and whether a rook
    that keeps a right stands next to its king, and whether a king with a right stands on the
    b- or g-file."""
    placement, _, castling = fen.split()[:3]
    ranks = []
    for row in placement.split("/"):
        line = ""
        for c in row:
            line += "." * int(c) if c.isdigit() else c
        ranks.append(line)
    state, adjacent, bg = set(), False, False
    for c in castling if castling != "-" else "":
        white = c.isupper()
        rank = ranks[7] if white else ranks[0]
        king = rank.find("K" if white else "k")
        rook = ord(c.lower()) - ord("a")
        state.add(("W" if white else "B") + ("h" if rook > king else "a"))
        adjacent |= abs(rook - king) == 1
        bg |= king in (1, 6)
    return frozenset(state), adjacent, bg


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--stockfish", default="/usr/games/stockfish")
    ap.add_argument("--seed", type=int, default=960)
    ap.add_argument("--out", default="tests/data/chess960_perft.txt")
    args = ap.parse_args()
    if not os.path.exists(args.stockfish):
        sys.exit(f"{args.stockfish} is missing: install Debian's stockfish package (apt-get install stockfish)")
    rnd = random.Random(args.seed)
    sf = Stockfish(args.stockfish)
    out = []
    for n in range(960):
        fen = start_fen(n)
        out.append((fen, 4, sf.perft(fen, 4)[0]))

    # Random walks of 4 to 24 plies; castles are taken whenever offered, half the time, so
    # that kings and rooks leave home in every order.
    by_state, picked = {}, []
    want_adjacent = want_bg = 0
    while len(picked) < 100:
        start = start_fen(rnd.randrange(960))
        moves = []
        for _ in range(rnd.randrange(4, 25)):
            _, legal = sf.perft(start, 1, moves)
            if not legal:
                break
            moves.append(rnd.choice(legal))
        fen = sf.fen(start, moves)
        state, adjacent, bg = features(fen)
        if sf.perft(fen, 1)[0] == 0:
            continue
        # every one of the 16 states of the rights four times, then positions that show the
        # king and rook squares the generator finds hardest
        if by_state.get(state, 0) < 4:
            by_state[state] = by_state.get(state, 0) + 1
        elif adjacent and want_adjacent < 18:
            want_adjacent += 1
        elif bg and want_bg < 18:
            want_bg += 1
        elif len(by_state) == 16 and all(v >= 4 for v in by_state.values()) and want_adjacent >= 18 and want_bg >= 18:
            pass
        else:
            continue
        picked.append(fen)
    for fen in picked:
        out.append((fen, 5, sf.perft(fen, 5)[0]))
    sf.close()
    with open(args.out, "w") as f:
        f.write("# Chess960 move-path counts by Stockfish: scripts/chess960_perft_reference.py\n")
        for fen, depth, nodes in out:
            f.write(f"{fen};{depth};{nodes}\n")
    states = len(by_state)
    print(f"{len(out)} positions, {states} states of the rights, {want_adjacent} more with a rook next to the king, "
          f"{want_bg} more with a king on b or g", file=sys.stderr)


if __name__ == "__main__":
    main()
