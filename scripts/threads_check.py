#!/usr/bin/env python3
"""Reliability of the parallel search, through the real program under UCI.

  scripts/threads_check.py [--bin PROGRAM] [--threads N] [--searches N]

With N threads (default 8): a run of `go movetime 20` searches (default 200), each of which
must end with exactly one bestmove, legal in its position; `stop` after `go infinite` must be
answered within 50 ms; `isready` during a search within 20 ms. The legality of each bestmove is
checked by a second, one-thread copy of the program, which refuses a position line with an
illegal move. Prints the figures (median and maximum) and exits 1 when a check fails.
"""
import argparse
import os
import select
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OPENINGS = os.path.join(ROOT, "tests", "data", "match_openings.fen")


class Engine:
    def __init__(self, program, threads):
        self.p = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  bufsize=0)
        self.buffer = b""
        self.send("uci")
        self.wait_for("uciok", 10)
        if threads > 1:
            self.send("setoption name Threads value %d" % threads)
        self.send("isready")
        self.wait_for("readyok", 10)

    def send(self, line):
        self.p.stdin.write((line + "\n").encode())

    def line(self, timeout):
        """The next line of output, or None when none comes within timeout seconds."""
        end = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = end - time.monotonic()
            if left <= 0 or not select.select([self.p.stdout], [], [], left)[0]:
                return None
            chunk = os.read(self.p.stdout.fileno(), 65536)
            if not chunk:
                return None
            self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\n", 1)
        return text.decode()

    def wait_for(self, prefix, timeout):
        """Lines up to the first that starts with prefix (included), or None on time-out."""
        lines = []
        end = time.monotonic() + timeout
        while True:
            line = self.line(max(0.0, end - time.monotonic()))
            if line is None:
                return None
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def quiet(self, seconds):
        """Lines that come within the given time; none expected."""
        lines = []
        while True:
            line = self.line(seconds)
            if line is None:
                return lines
            lines.append(line)

    def close(self):
        self.send("quit")
        try:
            self.p.wait(10)
        except subprocess.TimeoutExpired:
            self.p.kill()


def figures(name, values, limit=None):
    ms = sorted(v * 1000 for v in values)
    text = "%s: median %.1f ms, max %.1f ms over %d" % (name, statistics.median(ms), ms[-1], len(ms))
    if limit is not None:
        text += " (limit %d ms)" % limit
    print(text)
    return limit is None or ms[-1] <= limit


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "release", "garnock"))
    ap.add_argument("--threads", type=int, default=8)
    ap.add_argument("--searches", type=int, default=200)
    args = ap.parse_args()
    fens = [l.strip() for l in open(OPENINGS) if l.strip()]
    failures = []

    engine = Engine(args.bin, args.threads)
    judge = Engine(args.bin, 1)

    # Timed searches in a row, each with one legal bestmove.
    took = []
    for i in range(args.searches):
        fen = fens[i % len(fens)]
        engine.send("position fen " + fen)
        start = time.monotonic()
        engine.send("go movetime 20")
        lines = engine.wait_for("bestmove", 10)
        if lines is None:
            failures.append("search %d (%s): no bestmove within 10 s" % (i + 1, fen))
            break
        took.append(time.monotonic() - start)
        best = lines[-1].split()[1]
        # The next search's position line would hide a second bestmove: look for one first.
        extra = [l for l in engine.quiet(0.005) if l.startswith("bestmove")]
        if extra:
            failures.append("search %d: a second bestmove: %s" % (i + 1, extra))
        judge.send("debug on")
        judge.send("position fen %s moves %s" % (fen, best))
        judge.send("isready")
        answer = judge.wait_for("readyok", 10) or []
        if any("refused" in l for l in answer) or not any(l.startswith("info string position ") for l in answer):
            failures.append("search %d: bestmove %s is not legal in %s" % (i + 1, best, fen))
        judge.send("debug off")
    figures("go movetime 20, go to bestmove", took)

    # stop after go infinite.
    stops = []
    for i in range(20):
        engine.send("position fen " + fens[i % len(fens)])
        engine.send("go infinite")
        engine.quiet(0.3)
        start = time.monotonic()
        engine.send("stop")
        lines = engine.wait_for("bestmove", 10)
        if lines is None:
            failures.append("stop %d: no bestmove" % (i + 1))
            break
        stops.append(time.monotonic() - start)
    if stops and not figures("stop after go infinite, stop to bestmove", stops, 50):
        failures.append("stop answered too late")

    # isready during a search.
    readies = []
    engine.send("position startpos")
    engine.send("go infinite")
    engine.quiet(0.3)
    for i in range(50):
        start = time.monotonic()
        engine.send("isready")
        if engine.wait_for("readyok", 10) is None:
            failures.append("isready %d: no readyok" % (i + 1))
            break
        readies.append(time.monotonic() - start)
        engine.quiet(0.05)
    engine.send("stop")
    if engine.wait_for("bestmove", 10) is None:
        failures.append("the search under isready did not stop")
    if readies and not figures("isready during a search, isready to readyok", readies, 20):
        failures.append("isready answered too late")

    engine.close()
    judge.close()
    print("threads_check: %d threads, %d searches: %s" % (args.threads, len(took),
                                                         "all checks passed" if not failures else "FAILED"))
    for f in failures:
        print("  " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
