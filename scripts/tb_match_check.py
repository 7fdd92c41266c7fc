#!/usr/bin/env python3
"""Checks the games of an xboard match from endgame starts against the Syzygy tables.

For every game of DIR/games.pgn (as scripts/xboard_match.sh writes it, started from positions
with --openings) fathom gives the tables' verdict of the start for the side to move, and the
game's result for Garnock (the player whose name holds "Garnock") must be no worse than the
verdict gives it. A game that ends in an illegal move, a time forfeit, a crash or not at all
fails as well. Prints one line a game and a closing count; exit status 0 when every game passed.

    python3 scripts/tb_match_check.py [--tables DIR] MATCH_DIR
"""
import argparse
import os
import re
import subprocess
import sys

ABNORMAL = re.compile(r"illegal|forfeit|flag fell|time|crash|disconnect|unfinished|exit", re.I)


def games(text):
    """Each game's tags and its closing text (the moves and the result comment)."""
    for chunk in re.split(r"\n(?=\[Event )", text.strip()):
        tags = dict(re.findall(r'^\[(\w+) "(.*)"\]$', chunk, re.M))
        body = chunk.split("\n\n", 1)[1] if "\n\n" in chunk else ""
        yield tags, body


def verdict(fen, tables):
    out = subprocess.run(["/usr/games/fathom", f"--path={tables}", fen], capture_output=True, text=True).stdout
    at = out.find('[WDL "')
    return out[at + 6:out.find('"', at + 6)] if at >= 0 else ""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("match", help="the match directory (its games.pgn)")
    parser.add_argument("--tables", default=os.environ.get("GARNOCK_SYZYGY_DIR") or
                        os.path.join(here, "..", "..", "shared", "syzygy"))
    args = parser.parse_args()
    with open(os.path.join(args.match, "games.pgn")) as f:
        text = f.read()
    worth = {"Win": 1.0, "CursedWin": 0.5, "Draw": 0.5, "BlessedLoss": 0.5, "Loss": 0.0}
    passed = failed = 0
    for tags, body in games(text):
        fen, result = tags.get("FEN", ""), tags.get("Result", "*")
        white_is_garnock = "garnock" in tags.get("White", "").lower()
        v = verdict(fen, args.tables)
        if not fen or v not in worth or result not in ("1-0", "0-1", "1/2-1/2"):
            ok, why = False, f"no verdict or no result ({v or 'none'}, {result})"
        else:
            garnock_to_move = (fen.split()[1] == "w") == white_is_garnock
            owed = worth[v] if garnock_to_move else 1.0 - worth[v]
            got = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}[result]
            if not white_is_garnock:
                got = 1.0 - got
            closing = body.rsplit("{", 1)[-1] if "{" in body else ""
            ok = got >= owed and not ABNORMAL.search(closing)
            why = f"Garnock {got} where the tables give it {owed} ({v} for the side to move)"
            if ABNORMAL.search(closing):
                why += f"; ended: {{{closing.strip()}"
        print(f"{'ok' if ok else 'WORSE'}  {tags.get('White', '?')} - {tags.get('Black', '?')}  {fen}  {result}: {why}")
        passed += ok
        failed += not ok
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
