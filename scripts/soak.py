#!/usr/bin/env python3
"""Stdin soak of the real program: plays random but well-formed command lines into it and
checks that it never dies by a signal or an error exit, never hangs, never ends by itself,
and never writes a move that is not legal.

Lines whose text cannot be read (FENs that are no position, SAN moves that do not parse, bad
EPD operations) must each be answered by one "Error (...): LINE" reply and change nothing:
sent alone, the position after one is the position before it, and the game's moves behind it
can still be taken back.

Every line sent is followed by "ping N" and "fen" in the same write, so the engine's
position is known after each line; every "move X" the engine writes is checked by the
referee program (soak_check) against the position it was played in.

The soak also follows the game's moves since the last command that set the board, as a
front end does, and checks every takeback (REMOVE two moves, UNDO one) against it: the
position must be the one before the moves taken back, or unchanged with too few behind.

Some program runs speak UCI instead: after "uci", batches of UCI lines each followed by
"isready". The soak keeps the position the engine must hold (a refused position command
leaves it as it was) and checks that every go is answered by exactly one bestmove, legal in
that position (0000 only when there is no legal move), with a legal ponder move, that every
isready is answered, and that every info line of a search shows a legal variation and a
multipv rank within the MultiPV set when the search began.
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

FENS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1",
    "3k4/3r4/8/8/8/8/3R4/3K4 w - - 99 80",
    "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
    "k7/8/1Q6/8/8/8/8/7K b - - 0 1",
    "6k1/5ppp/8/8/8/8/8/R3K2R w KQ - 0 1",
    "8/8/3k4/8/3pP3/8/8/3K4 b - e3 0 1",
    "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
    "K7/8/8/8/8/8/8/7k w - - 100 1",
]
# Odd but readable position texts: missing fields, wrong counts, impossible rights,
# pawns on the last ranks, kings missing or doubled, odd en-passant fields.
# Chess960 positions for the runs that play it: start positions in X-FEN, the same rights in
# Shredder-FEN, inner rooks named by their files, kings on b and g next to their rooks.
FENS_960 = [
    "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq - 0 1",
    "nrkqbbrn/pppppppp/8/8/8/8/PPPPPPPP/NRKQBBRN w GBgb - 0 1",
    "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq - 0 1",
    "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1",
    "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w BGbg - 0 1",
    "rr2k2r/pp3ppp/8/8/8/8/PP3PPP/RR2K2R w KBkb - 0 1",
    "4k3/8/8/8/8/8/8/RK5R w KQ - 0 1",
    "r5kr/ppp2ppp/8/8/8/8/PPP2PPP/R5KR b AHah - 3 9",
    "4k3/8/8/8/8/8/8/qRK4R w BH - 0 1",
    "1rk1r3/pppb1ppp/2n5/3pp3/8/2NP1N2/PPP1PPPP/1RK1R3 w KQkq - 0 5",
]

ODD_FENS = [
    "", "8/8/8/8/8/8/8/K6k", "8/8/8/8/8/8/8/K6k w", "8/8/8/8/8/8/8/K6k b - e3 0 1",
    "8/8/8/8/8/8/8/K6k w - - x 7", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "K7/8/8/8/8/8/8/8/8/k7 w - - 0 1",
    "KKKKKKKKK/8/8/8/8/8/8/7k w - -", "8/8/8/8/8/8/8/P6k w - i9 0 1", "Pk6/8/8/8/8/8/8/K6p w - - 0 1",
    "4k3/8/8/8/8/8/8/4K3 W - z 65535 65536", "8/8/8/8/8/8/8/8 b KQkq h8 0 0", "7k/8/8/8/8/8/8/8 w - - 0 1",
    "K7/8/8/8/8/8/8/8 b - - 0 1", "kK6/8/8/8/8/8/8/8 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w KQkq e6 0 1",
    "QQQQQQQk/QQQQQQQQ/QQQQQQQQ/8/8/8/8/K7 w - - 0 1", "QQQQQQQk/QQQQQQQQ/QQQQQQQQ/8/8/8/8/K7 b - - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 99999 1",
    "1k6/8/8/8/8/8/8/1K6 w KQkq a1 0 1", "4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1", "8/8/8/8/8/8/8/k1K5 b - - 3",
    "PPPPPPPP/PPPPPPPP/8/8/8/8/pppppppp/pppppppp w - - 0 1", "8/8/8/8/8/8/8/K6k w - -- 0 1",
    "4k3/8/8/8/8/8/8/4K3 w - e 0 1", "K6k/8/8/8/8/8/8/8 w - - -5 -9", "//////// w", "11111111/8/8/8/8/8/8/K6k b",
]
# SAN words that parse in no position: squares off the board, letters that are no piece, a
# move without its square.
BAD_SAN = ["Qxz9", "Zz9", "e9", "Nxi3", "Bb9", "Ra", "h8=X", "exd", "K", "xx"]
PROTOCOL = ["new", "force", "go", "white", "black", "playother", "hard", "easy", "post", "nopost",
            "?", "qmark", "draw", "random", "computer", "accepted", "rejected", "remove", "pause", "resume",
            "analyze", "bk", "hint", "edit", "ics -", "name Tester", "rating 1500 1600", "variant normal",
            "result 1-0 {x}", "otim 100", "protover 2", "xboard", "dtc", "fen", "disp", "moves", "eval",
            "hash", "attacks", "help", "dumppgn", "NEW", "Go", "news", "", "   ", ";;;", "\t;", "undo",
            "new;go", 'ping "a b"', "hello world"]

# The reply to a line that was refused, and the line it names.
ERROR_REPLY = re.compile(r"^Error \((.*?)\): (.*)$")
# A rank of a shown board: eight squares, each a piece letter or a dot.
RANK_LINE = re.compile(r"^([.pnbrqkPNBRQK] ){7}[.pnbrqkPNBRQK]$")


class Engine:
    def __init__(self, binary, env, args=()):
        binary = os.path.abspath(binary)
        self.proc = subprocess.Popen([binary, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=env, cwd=os.path.dirname(binary) or ".")
        self.out = queue.Queue()
        self.err = []
        self.err_tail = ""
        threading.Thread(target=self._read_out, daemon=True).start()
        threading.Thread(target=self._read_err, daemon=True).start()

    def _read_out(self):
        for raw in self.proc.stdout:
            self.out.put(raw.decode(errors="replace").rstrip("\r\n"))
        self.out.put(None)

    def _read_err(self):
        for raw in self.proc.stderr:
            line = raw.decode(errors="replace").rstrip("\r\n")
            if "Caught exception at top level" in line or "ERROR" in line or "runtime error" in line \
                    or "Assertion" in line or "SUMMARY" in line:
                self.err.append(line)
            self.err_tail = (self.err_tail + line + "\n")[-4000:]

    def send(self, text):
        try:
            self.proc.stdin.write(text.encode())
            self.proc.stdin.flush()
            return True
        except (BrokenPipeError, OSError):
            return False


class Soak:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.env = dict(os.environ)
        self.env.setdefault("ASAN_OPTIONS", "abort_on_error=1:detect_leaks=0")
        self.env.setdefault("UBSAN_OPTIONS", "abort_on_error=1:halt_on_error=1:print_stacktrace=1")
        self.ref = subprocess.Popen([args.checker], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.failures = []
        self.stats = {"lines": 0, "engine_moves": 0, "starts": 0, "error_replies": 0, "bad_text_checked": 0,
                      "user_moves": 0,
                      "quits": 0, "eofs": 0, "dumppawns_stopped": 0, "uci_runs": 0, "bestmoves": 0, "info_lines": 0}
        self.ping = 0
        # The positions before each move since the last command that set the board, or None
        # while the soak cannot tell (a batch whose effect on the game it does not model).
        self.history = []
        self.stats["takebacks_checked"] = 0
        self.stats["moves_taken_back"] = 0
        self.reasons = {}  # error replies by message
        self.transcript = []
        # Whether this run plays Chess960 (--chess960 at the console, UCI_Chess960 under UCI):
        # every second run, so that even the shortest soak plays it; the referee is told, so
        # that it reads and writes as the engine does.
        self.chess960 = False
        self.stats["chess960_runs"] = 0

    def rules(self, chess960):
        self.chess960 = chess960
        self.stats["chess960_runs"] += chess960
        self.referee("rules 960" if chess960 else "rules standard")

    def fens(self):
        return FENS + FENS_960 if self.chess960 else FENS

    def referee(self, request):
        self.ref.stdin.write(request + "\n")
        self.ref.stdin.flush()
        return self.ref.stdout.readline().strip()

    def fail(self, what):
        self.failures.append(what)
        print("soak: FAILURE: " + what, file=sys.stderr)
        print("soak: last lines sent:\n  " + "\n  ".join(self.transcript[-15:]), file=sys.stderr)

    # ---- random lines -------------------------------------------------------------------
    def odd_fen(self):
        r = self.rng.random()
        if r < 0.4:
            return self.rng.choice(ODD_FENS)
        fen = self.rng.choice(FENS + ODD_FENS)
        fields = fen.split(" ")
        op = self.rng.randrange(5)
        if op == 0 and fields:
            fields = fields[:self.rng.randrange(len(fields) + 1)]
        elif op == 1:
            placement = list(fields[0]) if fields else []
            if placement:
                i = self.rng.randrange(len(placement))
                placement[i] = self.rng.choice("12345678/pnbrqkPNBRQK-")
            fields[0:1] = ["".join(placement)]
        elif op == 2:
            fields += [self.rng.choice(["extra", "0", "-", "w", "KQkq"])]
        elif op == 3 and len(fields) > 3:
            fields[3] = self.rng.choice(["-", "a1", "h8", "e3", "e6", "d6x", "h1", "a8"] + (["z9", "e", "a0"] if self.rng.random() < 0.2 else []))
        elif op == 4 and len(fields) > 4:
            fields[4] = str(self.rng.choice([0, 1, 99, 100, 101, 65535, 65536, -1, 10 ** 12]))
        return " ".join(fields)

    def bad_fen(self):
        """A FEN that is no position: whatever the change, the reader or the king test refuses it."""
        fields = self.rng.choice(self.fens()).split(" ")
        ranks = fields[0].split("/")
        op = self.rng.randrange(6 if self.chess960 else 5)
        if op == 0:
            r = self.rng.randrange(8)
            i = self.rng.randrange(len(ranks[r]))
            ranks[r] = ranks[r][:i] + self.rng.choice("xXzZjJ") + ranks[r][i + 1:]
        elif op == 1:
            king = self.rng.choice("kK")
            ranks = [r.replace(king, "1") for r in ranks]
        elif op == 2:
            r = self.rng.randrange(8)
            ranks[r] = "1" + ranks[r]
        elif op == 3:
            ranks.append(self.rng.choice(["8", "K7", "p7"]))
        elif op == 4:
            fields[3] = self.rng.choice(["z9", "e", "i3", "e0"])
        else:
            # a castling field that no position fits: a rook named twice or none on that side,
            # a character that names no rook
            fields[2] = self.rng.choice(["KK", "qq", "HH", "bb", "KQkqX", "K-", "Zk", "Kkk"])
        fields[0] = "/".join(ranks)
        return " ".join(fields)

    def bad_text(self, legal):
        """A line that must be refused whole: a bad FEN, or SAN moves whose last does not parse
        (the first, when there is one, is legal here)."""
        if self.rng.random() < 0.5:
            return "setboard " + self.bad_fen()
        sans = [m[1] for m in legal]
        good = [self.rng.choice(sans)] if sans and self.rng.random() < 0.7 else []
        return "apply " + " ".join(good + [self.rng.choice(BAD_SAN)])

    def number(self):
        return str(self.rng.choice([0, 1, 2, 3, 5, 10, 40, 100, -1, -40, 999, 65536, 2 ** 31 - 1, 2 ** 31,
                                    2 ** 32 + 5, 10 ** 15, -(2 ** 31)] + [self.rng.randrange(0, 20000)]))

    def level(self):
        t = self.rng.choice(["5", "0", "1", ":30", "2:30", ":", "1:", "0:0", self.number(), self.number() + ":" + self.number()])
        args = [self.rng.choice(["40", "0", "1", "x", "4a", "-1", self.number()]), t, self.rng.choice(["0", "12", "-3", self.number()])]
        return "level " + " ".join(args[:self.rng.choice([0, 2, 3, 3, 3, 3])])

    def user_move(self, legal):
        word = self.rng.choice(["usermove", "usermove", "move", "USERMOVE"])
        r = self.rng.random()
        if legal and r < 0.75:
            mv = self.rng.choice(legal)[0]
            self.stats["user_moves"] += 1
            return f"{word} {mv}"
        if r < 0.8:
            f = "abcdefgh"
            mv = self.rng.choice(f) + self.rng.choice("12345678") + self.rng.choice(f) + self.rng.choice("12345678")
            if self.rng.random() < 0.2:
                mv += self.rng.choice("qrbnQRBN")
            return f"{word} {mv}"
        return f"{word} " + self.rng.choice(["", "e2", "e2e", "i9a1", "e2e9", "a1a1", "e1g1", "e8c8", "00", "e7e8k",
                                            "e7e8p", "d5d6", "h7h8q", "a2a1n"])

    def apply_line(self, legal):
        # Each word is read against the board the words before it leave, so only the first
        # comes from the legal list; a word that fails refuses the line (bad_text checks that).
        sans = [m[1] for m in legal]
        if sans and self.rng.random() < 0.9:
            return "apply " + self.rng.choice(sans)
        # Without the list (a later word of a batch) a random SAN word would nearly always
        # fail; the bare word mostly, then.
        if self.rng.random() < (0.5 if sans else 0.9):
            return "apply"
        return "apply " + self.rng.choice(["O-O", "O-O-O", "Nf3", "e4", "exd5", "Qh4#", "0-0", "R1a", "b8=Q", "Kxe8"])

    def epd(self):
        fen = " ".join((self.rng.choice(FENS) if self.rng.random() < 0.9 else self.odd_fen()).split(" ")[:4])
        ops = []
        for _ in range(self.rng.randrange(0, 3)):
            r = self.rng.random()
            if r < 0.6:
                ops += ["D" + str(self.rng.choice([1, 1, 2])), self.number()]
            elif r < 0.7:
                ops += ["bm", self.rng.choice(["e4", "Nf3", "Qxf7", "Kd2", "O-O"])]
            elif r < 0.95:
                ops += [self.rng.choice(["id", "c0", "id"]), "x"]
            else:
                ops += [self.rng.choice(["D2", "D10", "DX"]), self.rng.choice(["4x", "", '""', "20"])]
        return "epd " + fen + " " + " ".join(ops)

    def line(self, legal):
        r = self.rng.random()
        if r < 0.30:
            return self.user_move(legal)
        if r < 0.38:
            return "setboard " + (self.rng.choice(self.fens()) if self.rng.random() < 0.75 else self.odd_fen())
        if r < 0.45:
            return self.level()
        if r < 0.52:
            return self.rng.choice(["st", "sd", "time", "otim"]) + " " + self.rng.choice(["", self.number()])
        if r < 0.80:
            return self.rng.choice(PROTOCOL)
        if r < 0.85:
            return self.apply_line(legal)
        if r < 0.88:
            return self.rng.choice(["perft", "div"]) + " " + self.rng.choice(["", "0", "1", "2", "-3", "x"])
        if r < 0.90:
            return self.epd()
        if r < 0.92:
            return "ping " + self.number()
        if r < 0.93:
            return "bench " + self.rng.choice(["1", "2"])
        if r < 0.94:
            return "x" * self.rng.choice([4094, 4095, 4096, 5000])
        if r < 0.95:
            return self.rng.choice(["sd 2", "sd 3", "st 0", "new", "go", "go", "go", "force"])
        if r < 0.99:
            return self.rng.choice(["remove", "undo", "undo", "Remove", "UNDO"])
        return self.rng.choice(["setboard " + self.odd_fen() + " X", "usermove e2e4x", "apply Zz9", "epd 8/8 w"])

    # ---- UCI runs -----------------------------------------------------------------------
    START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

    def uci_position(self):
        """A position line and the FEN the engine must hold after it (None: refused)."""
        r = self.rng.random()
        if r < 0.45:
            base, head = self.START, "position startpos"
        elif r < 0.85:
            base = self.rng.choice(self.fens())
            head = "position fen " + base
        else:
            base = self.odd_fen()
            head = "position fen " + base
        reply = self.referee("uci " + base)
        if not reply.startswith("moves"):
            return head, None  # a FEN out of form, or a position that cannot arise
        fen, moves = base, []
        for _ in range(self.rng.choice([0, 0, 1, 2, 4, 8, 16])):
            legal = self.legal(fen)
            if not legal:
                break
            mv = self.rng.choice(legal)[0]
            after = self.referee(f"after {fen}|{mv}")
            if not after.startswith("ok "):
                break
            fen = after[3:]
            moves.append(mv)
        if self.rng.random() < 0.1:
            # A move that is not legal there refuses the whole command.
            bad = self.rng.choice(["e2e5", "a1a1", "e1e3", "zz", "e7e8k", "0000", "e2e4e5"])
            if not self.referee(f"after {fen}|{bad}").startswith("ok "):
                return head + " moves " + " ".join(moves + [bad]), None
        if moves or self.rng.random() < 0.5:
            head += " moves " + " ".join(moves)
        return head, fen

    def uci_go(self):
        """A go line, and whether it needs a stop (or ponderhit) to end."""
        n = lambda: str(self.rng.choice([0, 1, 5, 20, 100, 300, -1, -100]))
        parts = []
        r = self.rng.random()
        if r < 0.25:
            parts += ["depth", str(self.rng.choice([1, 2, 3, 4, 0, -2]))]
        elif r < 0.45:
            parts += ["movetime", str(self.rng.choice([0, 1, 10, 50, 150, -5]))]
        elif r < 0.6:
            parts += ["nodes", str(self.rng.choice([0, 1, 100, 5000, 30000, -7]))]
        elif r < 0.8:
            parts += ["wtime", str(self.rng.choice([0, 50, 500, 3000, -200])), "btime",
                      str(self.rng.choice([0, 50, 500, 3000, -200]))]
            if self.rng.random() < 0.5:
                parts += ["winc", n(), "binc", n()]
            if self.rng.random() < 0.4:
                parts += ["movestogo", str(self.rng.choice([1, 2, 10, 40, 0, -3]))]
        else:
            parts += self.rng.choice([[], ["mate", "2"], ["searchmoves", "e2e4", "d2d4"], ["depth"], ["nodes", "x"]])
        # A limit word followed by its number ends the search; a word without one is passed over.
        limited = any(w in ("depth", "movetime", "nodes", "wtime") and i + 1 < len(parts) and
                      re.fullmatch(r"-?[0-9]+", parts[i + 1]) for i, w in enumerate(parts))
        if self.rng.random() < 0.15:
            parts += ["mate", str(self.rng.choice([1, 2, 5]))]
        if self.rng.random() < 0.1:
            parts += ["searchmoves"] + [self.rng.choice(["e2e4", "d7d5", "g1f3", "a7a8q", "e1g1", "zz"])
                                        for _ in range(self.rng.randrange(1, 4))]
        mode = self.rng.random()
        if mode < 0.12:
            parts.append("infinite")
            return "go " + " ".join(parts), "stop"
        if mode < 0.24:
            parts.insert(0, "ponder")
            # After ponderhit the search needs a limit of its own to end.
            return "go " + " ".join(parts), "ponderhit" if limited and self.rng.random() < 0.6 else "stop"
        return "go " + " ".join(parts), None if limited else "stop"

    def uci_other(self):
        return self.rng.choice([
            "isready", "debug on", "debug off", "debug", "register later", "register name A code 1", "stop",
            "ponderhit", "setoption name Hash value " + self.rng.choice(["1", "2", "16", "0", "x", "99999"]),
            "setoption name Clear Hash", "setoption name Ponder value " + self.rng.choice(["true", "false", "x"]),
            "setoption name Nonsense value 3", "setoption", "uci", "joho isready", "fen", "xboard", "new", "",
            "setoption name MultiPV value " + self.rng.choice(["1", "1", "2", "3", "5", "256", "0", "257", "x"]),
            "   \t", "position", "position fen", "x" * self.rng.choice([10, 4095, 5000])])

    def run_uci_engine(self, budget):
        self.rules(self.stats["starts"] % 2 == 0)
        eng = Engine(self.args.bin, self.env)
        self.stats["starts"] += 1
        self.stats["uci_runs"] += 1
        eng.send("uci\n" + ("setoption name UCI_Chess960 value true\n" if self.chess960 else ""))
        if not self.await_uci(eng, [], {"uciok": 1}):
            self.finish(eng, None, False)
            return 0
        fen = self.START
        multipv = 1
        sent = 0
        while sent < budget:
            batch, searched = [], []
            for _ in range(self.rng.choice([1, 2, 3, 5])):
                r = self.rng.random()
                if r < 0.3:
                    line, new_fen = self.uci_position()
                    batch.append(line)
                    if new_fen is not None:
                        fen = new_fen
                elif r < 0.65:
                    line, release = self.uci_go()
                    batch.append(line)
                    searched.append((fen, multipv))
                    if self.rng.random() < 0.3:
                        batch.append("isready")
                    if release:
                        batch.append(release)
                elif r < 0.7:
                    batch.append("ucinewgame")
                    fen = self.START
                else:
                    batch.append(self.uci_other())
                    m = re.fullmatch(r"setoption name MultiPV value ([0-9]+)", batch[-1])
                    if m and 1 <= int(m.group(1)) <= 256:
                        multipv = int(m.group(1))
            batch.append("isready")
            if self.rng.random() < 0.01:
                batch.append("quit")
            sent += len(batch)
            self.stats["lines"] += len(batch)
            self.transcript += batch
            if not eng.send("".join(l + "\n" for l in batch)):
                break
            readies = sum(1 for l in batch if l == "isready")
            if not self.await_uci(eng, searched, {"readyok": readies}):
                break
            if "quit" in batch:
                self.finish(eng, fen, "quits")
                return sent
        end = self.rng.choice(["quit", "<eof>"])
        if end == "quit":
            eng.send("quit\n")
        try:
            eng.proc.stdin.close()
        except OSError:
            pass
        self.finish(eng, fen, "quits" if end == "quit" else "eofs")
        return sent

    def check_bestmove(self, fen, words):
        self.stats["bestmoves"] += 1
        legal = [m[0] for m in self.legal(fen)]
        if len(words) < 2:
            self.fail(f"bestmove without a move in {fen}")
        elif words[1] == "0000":
            if legal:
                self.fail(f"bestmove 0000 in {fen}, which has legal moves")
        elif words[1] not in legal:
            self.fail(f"bestmove {words[1]} is not legal in {fen}")
        elif len(words) >= 4 and words[2] == "ponder":
            after = self.referee(f"after {fen}|{words[1]}")
            if not after.startswith("ok ") or words[3] not in [m[0] for m in self.legal(after[3:])]:
                self.fail(f"ponder move {words[3]} is not legal after {words[1]} in {fen}")

    def check_info(self, fen, multipv, words):
        """An info line of the search of fen: its rank within MultiPV, its variation legal."""
        self.stats["info_lines"] += 1
        if "multipv" in words:
            rank = words[words.index("multipv") + 1]
            if not rank.isdigit() or not 1 <= int(rank) <= multipv:
                self.fail(f"multipv {rank} with MultiPV {multipv} in {fen}: " + " ".join(words))
        if "pv" not in words:
            return
        position = fen
        for mv in words[words.index("pv") + 1:]:
            after = self.referee(f"after {position}|{mv}")
            if not after.startswith("ok "):
                self.fail(f"variation move {mv} is not legal in {position}: " + " ".join(words))
                return
            position = after[3:]

    def await_uci(self, eng, searched, wanted):
        """Reads until every search of the batch has its bestmove and the wanted replies have
        come; checks each bestmove against the position it was searched in."""
        deadline = time.time() + self.args.timeout
        got = {k: 0 for k in wanted}
        pending = list(searched)
        while pending or any(got[k] < wanted[k] for k in wanted):
            left = deadline - time.time()
            if left <= 0:
                self.fail(f"no bestmove or {wanted} within {self.args.timeout} s (hang); got {got}, "
                          f"{len(pending)} searches unanswered")
                eng.proc.kill()
                return False
            try:
                out = eng.out.get(timeout=left)
            except queue.Empty:
                continue
            if out is None:
                self.fail("program ended before it answered its UCI batch\n" + eng.err_tail)
                return False
            words = out.split()
            if words and words[0] == "bestmove":
                if not pending:
                    self.fail("a bestmove that answers no go: " + out)
                    return False
                self.check_bestmove(pending.pop(0)[0], words)
            elif words and words[0] == "info" and pending and "depth" in words:
                self.check_info(*pending[0], words)
            elif words and words[0] in got:
                got[words[0]] += 1
        return True

    # ---- one engine process -------------------------------------------------------------
    def run_engine(self, budget):
        # Every few runs speak UCI, so that even a short soak covers both dialects.
        if self.args.uci_every > 0 and self.stats["starts"] % self.args.uci_every == 1:
            return self.run_uci_engine(budget)
        self.rules(self.stats["starts"] % 2 == 0)
        eng = Engine(self.args.bin, self.env, ["--chess960"] if self.chess960 else [])
        self.stats["starts"] += 1
        fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
        legal = self.legal(fen)
        self.history = []
        sent = 0
        ended_by_us = False
        while sent < budget:
            # A few lines in one write: the program reads them all before its idle step, so
            # the engine can move only after the closing "fen", in the position it reports.
            batch = [self.line(legal if i == 0 else []) for i in range(self.rng.choice([1, 1, 2, 3, 4, 6]))]
            if self.kind(batch[0]) == "move" and self.rng.random() < 0.15:
                # A move taken back at once, as a front end's user changing his mind.
                batch[1:1] = self.rng.choice([["undo"], ["remove"], ["force", "undo"]])
            bad = self.rng.random() < 0.06
            if bad:
                # Alone in its batch, so that the position before it is known.
                batch = [self.bad_text(legal)]
            if self.rng.random() < 0.004:
                batch = [self.rng.choice(["quit", "QUIT", "<eof>"])]
            sent += len(batch)
            self.stats["lines"] += len(batch)
            self.transcript += batch
            if batch[0] in ("quit", "QUIT", "<eof>"):
                if batch[0] != "<eof>":
                    eng.send(batch[0] + "\n")
                ended_by_us = "eofs" if batch[0] == "<eof>" else "quits"
                eng.proc.stdin.close()
                break
            self.ping += 1
            if not eng.send("".join(l + "\n" for l in batch) + f"ping {self.ping}\nfen\n"):
                break
            fen_moved, new_fen, errors = self.await_pong(eng, fen, self.ping)
            if new_fen is None:
                break
            if bad:
                self.check_refused(batch[0], errors, fen_moved, new_fen)
            self.follow(batch, fen_moved, new_fen, legal, errors)
            if new_fen != fen:
                fen = new_fen
                legal = self.legal(fen)
        else:
            # A run that used its budget ends by QUIT, by the end of input, or in DUMPPAWNS,
            # which only a signal from outside ends.
            end = self.rng.choice(["quit", "quit", "<eof>", "<eof>", "dumppawns"])
            if end == "dumppawns":
                self.transcript.append(end)
                self.stop_dumppawns(eng)
                return sent
            if end == "quit":
                eng.send("quit\n")
            try:
                eng.proc.stdin.close()
            except OSError:
                pass
            ended_by_us = "quits" if end == "quit" else "eofs"
        self.finish(eng, fen, ended_by_us)
        return sent

    def stop_dumppawns(self, eng):
        """DUMPPAWNS never returns: the program must still run after a while, playing and
        showing positions, and end only when it is stopped from outside."""
        eng.send("dumppawns\n")
        deadline = time.time() + self.args.timeout
        shown = 0
        while shown < 16 and time.time() < deadline and eng.proc.poll() is None:
            try:
                out = eng.out.get(timeout=0.5)
            except queue.Empty:
                continue
            if out is None:
                break
            if RANK_LINE.match(out):
                shown += 1
        time.sleep(1.0)
        rc = eng.proc.poll()
        if rc is not None:
            self.fail(f"program ended (status {rc}) while DUMPPAWNS ran\n{eng.err_tail}")
            return
        if shown == 0:
            self.fail("DUMPPAWNS showed no position")
        eng.proc.terminate()
        rc = eng.proc.wait(timeout=self.args.timeout)
        if rc != -15:
            self.fail(f"program stopped during DUMPPAWNS ended with {rc}, not by the signal sent")
        self.stats["dumppawns_stopped"] += 1
        if any(("runtime error" in e or "AddressSanitizer" in e or "Assertion" in e) for e in eng.err):
            self.fail("sanitizer or assertion report on standard error:\n" + eng.err_tail)

    def legal(self, fen):
        reply = self.referee("legal " + fen)
        if not reply.startswith("moves"):
            return []
        return [tuple(item.split("|", 1)) for item in reply.split(" ")[1:]]

    def check_engine_move(self, fen, text):
        self.stats["engine_moves"] += 1
        reply = self.referee(f"check {fen}|{text}")
        if reply.startswith("ok "):
            if self.history is not None:
                self.history.append(fen)
            return reply[3:]
        self.fail(f"engine wrote 'move {text}' in {fen}: {reply}")
        return fen

    def check_refused(self, line, errors, fen, new_fen):
        """A line of bad text, sent alone in `fen`: one error reply naming it, nothing changed."""
        self.stats["bad_text_checked"] += 1
        if errors != [line.rstrip()]:
            self.fail(f"'{line}' was not refused with one error line naming it; error lines: {errors}")
        elif new_fen != fen:
            self.fail(f"'{line}' was refused but changed the position from {fen} to {new_fen}")

    def follow(self, batch, fen, new_fen, legal, errors):
        """Follows the game through one batch that started in `fen` (the position after the
        engine's moves before it) and checks each takeback in it. A user move is followed
        when it is the batch's first line, made from `legal` (the moves the batch was made
        for); the referee then says whether it was legal where it was played. A line answered
        by an error line changed nothing, so it begins no new game either."""
        if self.history is None and "restart" not in [self.kind(l) for l in batch]:
            return
        if any(len(l) >= 4096 for l in batch):
            # Read in pieces, between which the engine may move unseen.
            self.history = None
            return
        expected = fen
        texts = {m[0] for m in legal}
        for i, line in enumerate(batch):
            kind = self.kind(line)
            if kind == "restart" and line.rstrip() in errors:
                continue
            if kind == "restart":
                self.history, expected = [], None
            elif self.history is None or expected is None:
                continue
            elif kind == "move":
                words = line.split()
                if i > 0 or len(words) != 2 or words[1] not in texts:
                    self.history = None  # a move text the referee cannot speak for
                    return
                after = self.referee(f"check {expected}|{words[1]}")
                if after == "over":
                    self.history = None  # the referee plays nothing there; the engine may
                    return
                if after.startswith("ok "):
                    self.history.append(expected)
                    expected = after[3:]
            elif kind in ("remove", "undo"):
                plies = 2 if kind == "remove" else 1
                self.stats["takebacks_checked"] += 1
                if len(self.history) >= plies:
                    self.stats["moves_taken_back"] += plies
                    expected = self.history[-plies]
                    del self.history[-plies:]
        if self.history is not None and expected is not None and new_fen != expected:
            self.fail(f"after {' | '.join(batch)} the position is {new_fen}, not {expected}")
            self.history = None

    @staticmethod
    def kind(line):
        words = line.replace(";", " ").split()
        word = words[0].upper() if words else ""
        if word in ("NEW", "SETBOARD", "APPLY", "EPD", "WHITE", "BLACK"):
            return "restart"
        if word in ("MOVE", "USERMOVE"):
            return "move"
        if word in ("REMOVE", "UNDO"):
            return word.lower()
        return "other"

    def await_pong(self, eng, fen, n):
        """Reads output until 'pong n' and the FEN line after it; checks engine moves on the way.
        Returns the position after those moves, the new FEN (None when the program ended) and
        the lines named by the error replies on the way."""
        deadline = time.time() + self.args.timeout
        got_pong = False
        errors = []
        while True:
            left = deadline - time.time()
            if left <= 0:
                self.fail(f"no answer to ping {n} within {self.args.timeout} s (hang)")
                eng.proc.kill()
                return fen, None, errors
            try:
                out = eng.out.get(timeout=left)
            except queue.Empty:
                continue
            if out is None:
                return fen, None, errors
            error = ERROR_REPLY.match(out)
            if out.startswith("move "):
                fen = self.check_engine_move(fen, out[5:].strip())
            elif error:
                self.stats["error_replies"] += 1
                errors.append(error.group(2))
                self.reasons[error.group(1)] = self.reasons.get(error.group(1), 0) + 1
            elif out == f"pong {n}":
                got_pong = True
            elif got_pong:
                return fen, out, errors

    def finish(self, eng, fen, ended_by_us):
        try:
            rc = eng.proc.wait(timeout=self.args.timeout)
        except subprocess.TimeoutExpired:
            self.fail("program did not end after quit or end of input (hang)")
            eng.proc.kill()
            eng.proc.wait()
            return
        # Engine moves written after the last pong still count.
        while True:
            try:
                out = eng.out.get(timeout=1)
            except queue.Empty:
                break
            if out is None:
                break
            if out.startswith("move "):
                fen = self.check_engine_move(fen, out[5:].strip())
        time.sleep(0.05)
        if rc < 0:
            self.fail(f"program died by signal {-rc}\n{eng.err_tail}")
        elif rc != 0:
            self.fail(f"program exited with status {rc}\n{eng.err_tail}")
        elif not ended_by_us:
            self.fail("program ended by itself\n" + eng.err_tail)
        else:
            self.stats[ended_by_us] += 1
        # Bad text is answered on standard output; nothing may reach the top level.
        for e in eng.err:
            if "Caught exception at top level" in e:
                self.fail("a text error reached the top level: " + e)
        if any(("runtime error" in e or "AddressSanitizer" in e or "Assertion" in e) for e in eng.err):
            self.fail("sanitizer or assertion report on standard error:\n" + eng.err_tail)

    def run(self):
        start = time.time()
        while self.stats["lines"] < self.args.count and not self.failures:
            self.run_engine(min(self.args.count - self.stats["lines"], self.rng.randrange(50, 600)))
        self.ref.stdin.close()
        self.ref.wait()
        s = self.stats
        print(f"soak: {s['lines']} lines, {s['user_moves']} legal user moves, {s['engine_moves']} engine moves "
              f"checked, {s['bestmoves']} UCI bestmoves and {s['info_lines']} info lines checked, {s['starts']} program runs "
              f"({s['uci_runs']} in UCI, {s['chess960_runs']} in Chess960; ended by: {s['quits']} quit, {s['eofs']} end of input, "
              f"{s['dumppawns_stopped']} DUMPPAWNS stopped), {s['error_replies']} error replies "
              f"({s['bad_text_checked']} lines of bad text checked to change nothing), "
              f"{s['takebacks_checked']} takebacks checked ({s['moves_taken_back']} moves taken back), "
              f"{time.time() - start:.0f} s, seed {self.args.seed}")
        if self.args.verbose:
            for k, v in sorted(self.reasons.items(), key=lambda kv: -kv[1]):
                print(f"soak:   {v} refused: {k}")
        if self.failures:
            print(f"soak: {len(self.failures)} failure(s)", file=sys.stderr)
            return 1
        return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--bin", required=True)
    ap.add_argument("--checker", required=True)
    ap.add_argument("--count", type=int, default=3000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--timeout", type=float, default=60.0)
    ap.add_argument("--verbose", action="store_true", help="count the error replies by their message")
    ap.add_argument("--uci-every", type=int, default=3,
                    help="every Nth program run speaks UCI, the second run first (0: none)")
    sys.exit(Soak(ap.parse_args()).run())


if __name__ == "__main__":
    main()
