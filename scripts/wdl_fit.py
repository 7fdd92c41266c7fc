#!/usr/bin/env python3
"""Fits the model behind UCI_ShowWDL to Garnock's own games: plays games of Garnock against
itself through UCI, notes the score each side gave every position it moved from and how the
game ended for that side, and finds the a and b for which

    win(s)  = 1 / (1 + exp(-(s - a) / b))
    loss(s) = win(-s)
    draw(s) = 1 - win(s) - loss(s)

make the results most likely. a is the score at which a win becomes likelier than not, b how
quickly the chances change with the score.

  scripts/wdl_fit.py [--bin build/release/garnock] [--games 480] [--jobs 12] [--seed 1]

Each game starts from one of tests/data/match_openings.fen and each side searches a node budget
drawn anew every game (50,000 to 400,000 nodes a move), so that strengths and scores vary. A
console Garnock referees: it plays the moves in force mode and says when the game is over (mate,
stalemate, threefold repetition, the fifty-move rule); a game still going after 300 plies counts
as drawn. Prints the fit and the share of draws, wins and losses it predicts against those seen.
"""
import argparse
import math
import os
import random
import sys
from multiprocessing import Pool

from engine_process import Engine_Process, uci_engine

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MAX_PLIES = 300


class Referee(Engine_Process):
    """A console Garnock in force mode: each move is played and the game's end announced."""

    def __init__(self, binary, fen):
        super().__init__(binary)
        self.pings = 0
        self.ask(f"new\nforce\nsetboard {fen}")

    def ask(self, lines):
        self.pings += 1
        self.send(f"{lines}\nping {self.pings}")
        return self.until(lambda line, n=self.pings: line == f"pong {n}")[:-1]

    def play(self, move):
        """The result for White (1, 0.5, 0) when the move ends the game, else None."""
        for line in self.ask(f"usermove {move}"):
            if line.startswith("Illegal move"):
                sys.exit(f"wdl_fit: an illegal move {move}")
            for text, result in (("1-0", 1.0), ("0-1", 0.0), ("1/2-1/2", 0.5)):
                if line.startswith(text):
                    return result
        return None


def last_score(lines):
    """The centipawn score of the last whole iteration, or None (a mate, or no iteration)."""
    score = None
    for line in lines:
        words = line.split()
        if words[:2] != ["info", "depth"] or "score" not in words or "multipv" not in words:
            continue
        at = words.index("score")
        score = int(words[at + 2]) if words[at + 1] == "cp" else None
    return score


def play_game(job):
    binary, fen, nodes, white_first = job
    engines = [uci_engine(binary), uci_engine(binary)]
    referee = Referee(binary, fen)
    moves, samples = [], []  # samples: (score for the side to move, side to move is white)
    white_to_move = fen.split()[1] == "w"
    result = 0.5
    for ply in range(MAX_PLIES):
        side = 0 if white_to_move == white_first else 1
        e = engines[side]
        e.send(f"position fen {fen}" + (" moves " + " ".join(moves) if moves else ""))
        e.send(f"go nodes {nodes[side]}")
        lines = e.until("bestmove")
        move = lines[-1].split()[1]
        if move == "0000":
            break
        score = last_score(lines)
        if score is not None:
            samples.append((score, white_to_move))
        moves.append(move)
        ended = referee.play(move)
        white_to_move = not white_to_move
        if ended is not None:
            result = ended
            break
    for e in engines:
        e.close()
    referee.close()
    # each score with the result for the side that gave it
    return [(s, result if white else 1 - result) for s, white in samples]


def binned(samples):
    """Wins, draws and losses per score, the scores rounded to 10 centipawns: the fit then
    looks at a few hundred bins instead of every position."""
    bins = {}
    for s, r in samples:
        key = int(round(s / 10.0)) * 10
        counts = bins.setdefault(key, [0, 0, 0])
        counts[0 if r == 1 else 1 if r == 0.5 else 2] += 1
    return bins


def log_likelihood(bins, a, b):
    total = 0.0
    for s, (wins, draws, losses) in bins.items():
        w = 1 / (1 + math.exp(max(-700.0, min(700.0, -(s - a) / b))))
        l = 1 / (1 + math.exp(max(-700.0, min(700.0, (s + a) / b))))
        for n, p in ((wins, w), (draws, 1 - w - l), (losses, l)):
            if n:
                total += n * math.log(max(p, 1e-12))
    return total


def fit(samples):
    bins = binned(samples)
    best = None
    for a in range(0, 601, 10):
        for b in range(20, 401, 10):
            v = log_likelihood(bins, a, b)
            if best is None or v > best[0]:
                best = (v, a, b)
    # a finer look around the best point of the coarse grid
    _, a0, b0 = best
    for a in range(max(0, a0 - 10), a0 + 11):
        for b in range(max(1, b0 - 10), b0 + 11):
            v = log_likelihood(bins, a, b)
            if v > best[0]:
                best = (v, a, b)
    return best[1], best[2]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "release", "garnock"))
    ap.add_argument("--games", type=int, default=480)
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) - 2))
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    with open(os.path.join(ROOT, "tests", "data", "match_openings.fen")) as f:
        openings = [l.strip() for l in f if l.strip()]
    rng = random.Random(args.seed)
    budgets = [50000, 100000, 200000, 400000]
    jobs = [(args.bin, openings[g % len(openings)], (rng.choice(budgets), rng.choice(budgets)), g % 2 == 0)
            for g in range(args.games)]
    with Pool(args.jobs) as pool:
        games = pool.map(play_game, jobs)
    samples = [s for g in games for s in g]
    a, b = fit(samples)
    seen = [sum(1 for _, r in samples if r == v) / len(samples) for v in (1, 0.5, 0)]
    predicted = [0.0, 0.0, 0.0]
    for s, _ in samples:
        w = 1 / (1 + math.exp(max(-700.0, min(700.0, -(s - a) / b))))
        l = 1 / (1 + math.exp(max(-700.0, min(700.0, (s + a) / b))))
        for i, p in enumerate((w, 1 - w - l, l)):
            predicted[i] += p / len(samples)
    print(f"{args.games} games, {len(samples)} scored positions")
    print(f"fit: a = {a}, b = {b}")
    print("win/draw/loss seen:      " + " ".join(f"{x:.3f}" for x in seen))
    print("win/draw/loss predicted: " + " ".join(f"{x:.3f}" for x in predicted))


if __name__ == "__main__":
    main()
