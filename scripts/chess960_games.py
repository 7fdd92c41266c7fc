#!/usr/bin/env python3
"""Plays random Chess960 games through UCI, Garnock against itself at a fixed number of nodes
a move, and checks every move it plays against the legal moves Debian's Stockfish lists for
the position (go perft 1): a move that Stockfish does not list, or a "bestmove 0000" where it
lists one, is a fault. Castles must come as the king taking its own rook, the form Stockfish
lists under UCI_Chess960; the castles played are counted by side.

  scripts/chess960_games.py --bin build/release/garnock [--games 1000] [--nodes 2000]
                            [--jobs N] [--seed S] [--stockfish PATH] [--max-plies 300]

Each game starts from a start position drawn at random (Scharnagl's numbers 0 to 959) and two
random plies, so that games that begin alike part at once. A game ends at mate or stalemate,
at the fifty-move rule or after --max-plies plies. The exit status is 0 when every move was
legal, 1 otherwise.
"""
import argparse
import os
import multiprocessing
import random
import subprocess
import sys
import time

from chess960_starts import start_fen


class Engine:
    def __init__(self, command):
        self.p = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True, bufsize=1)
        self.send("uci")
        self.until("uciok")
        self.send("setoption name UCI_Chess960 value true")
        self.ready()

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def until(self, prefix, timeout=60):
        end = time.time() + timeout
        lines = []
        while time.time() < end:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError(f"{self.p.args[0]} ended (status {self.p.poll()})")
            line = line.rstrip("\n")
            lines.append(line)
            if line.startswith(prefix):
                return lines
        raise RuntimeError(f"{self.p.args[0]}: no '{prefix}' within {timeout}s")

    def ready(self):
        self.send("isready")
        self.until("readyok")

    def close(self):
        try:
            self.send("quit")
            self.p.wait(timeout=10)
        except Exception:
            self.p.kill()


# A board just good enough to know, from the moves played, where the kings and rooks stand
# and when the fifty-move rule ends a game: squares are "a1".."h8", pieces "K", "r" ...
def placement(fen):
    board = {}
    for r, row in enumerate(fen.split()[0].split("/")):
        f = 0
        for c in row:
            if c.isdigit():
                f += int(c)
            else:
                board["abcdefgh"[f] + str(8 - r)] = c
                f += 1
    return board


def play(board, move, white):
    """Plays move on board; answers whether it was a castle and whether it resets the
    fifty-move count."""
    a, b, promote = move[:2], move[2:4], move[4:]
    piece, target = board.get(a), board.get(b)
    own = str.isupper if white else str.islower
    if piece and piece.upper() == "K" and target and target.upper() == "R" and own(target):
        rank = a[1]
        kingside = b[0] > a[0]
        del board[a], board[b]
        board[("g" if kingside else "c") + rank] = piece
        board[("f" if kingside else "d") + rank] = target
        return True, False
    if piece and piece.upper() == "P" and a[0] != b[0] and not target:
        del board[b[0] + a[1]]  # en passant
    del board[a]
    board[b] = (promote.upper() if white else promote) if promote else piece
    return False, piece.upper() == "P" or target is not None


def legal_moves(stockfish, position):
    stockfish.send(position)
    stockfish.send("go perft 1")
    lines = stockfish.until("Nodes searched:")
    return {l.split(":")[0] for l in lines if ": " in l and not l.startswith("Nodes") and not l.startswith("info")}


def run_games(args, indices):
    garnock = Engine([args.bin])
    stockfish = Engine([args.stockfish])
    faults, castles, moves_checked, plies_total = [], {"white": 0, "black": 0}, 0, 0
    results = {"mate": 0, "stalemate": 0, "fifty moves": 0, "ply limit": 0}
    for i in indices:
        rnd = random.Random(args.seed * 100003 + i)
        start = start_fen(rnd.randrange(960))
        board, moves, white, quiet = placement(start), [], True, 0
        garnock.send("ucinewgame")
        garnock.ready()
        for ply in range(args.max_plies):
            position = f"position fen {start}" + (" moves " + " ".join(moves) if moves else "")
            legal = legal_moves(stockfish, position)
            if ply < 2 and legal:
                move = rnd.choice(sorted(legal))
            else:
                garnock.send(position)
                garnock.send(f"go nodes {args.nodes}")
                move = garnock.until("bestmove")[-1].split()[1]
                moves_checked += 1
                if move == "0000":
                    if legal:
                        faults.append(f"game {i}: bestmove 0000 with legal moves, {position}")
                    break
                if move not in legal:
                    faults.append(f"game {i}: {move} is not legal, {position}")
                    break
            if not legal:
                break
            castle, reset = play(board, move, white)
            if castle and ply >= 2:
                castles["white" if white else "black"] += 1
            quiet = 0 if reset else quiet + 1
            moves.append(move)
            white = not white
            if quiet >= 100:
                results["fifty moves"] += 1
                break
        else:
            results["ply limit"] += 1
        if not legal_moves(stockfish, f"position fen {start}" + (" moves " + " ".join(moves) if moves else "")):
            stockfish.send(f"position fen {start} moves " + " ".join(moves))
            stockfish.send("go depth 1")
            mated = any(" mate 0" in l for l in stockfish.until("bestmove"))
            results["mate" if mated else "stalemate"] += 1
        plies_total += len(moves)
    garnock.close()
    stockfish.close()
    return faults, castles, moves_checked, plies_total, results


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--bin", required=True)
    ap.add_argument("--stockfish", default="/usr/games/stockfish")
    ap.add_argument("--games", type=int, default=1000)
    ap.add_argument("--nodes", type=int, default=2000)
    ap.add_argument("--jobs", type=int, default=max(1, multiprocessing.cpu_count() - 1))
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--max-plies", type=int, default=300)
    args = ap.parse_args()
    if not os.path.exists(args.stockfish):
        sys.exit(f"{args.stockfish} is missing: install Debian's stockfish package (apt-get install stockfish)")
    shares = [list(range(k, args.games, args.jobs)) for k in range(args.jobs)]
    started = time.time()
    with multiprocessing.Pool(args.jobs) as pool:
        parts = pool.starmap(run_games, [(args, s) for s in shares if s])
    faults = [f for p in parts for f in p[0]]
    castles = {side: sum(p[1][side] for p in parts) for side in ("white", "black")}
    checked = sum(p[2] for p in parts)
    plies = sum(p[3] for p in parts)
    results = {k: sum(p[4][k] for p in parts) for k in parts[0][4]}
    print(f"{args.games} games, {plies} plies, {checked} engine moves checked against Stockfish's legal moves "
          f"in {time.time() - started:.0f}s")
    print("endings: " + ", ".join(f"{k} {v}" for k, v in results.items()))
    print(f"castles by the engine, written as the king taking its rook: White {castles['white']}, "
          f"Black {castles['black']}")
    print(f"faults: {len(faults)}")
    for f in faults[:20]:
        print("  " + f)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
