"""The 960 start positions of Chess960, numbered as Scharnagl numbers them (518 is the
standard start), for the Chess960 scripts beside this one."""

KNIGHTS = ["NN---", "N-N--", "N--N-", "N---N", "-NN--", "-N-N-", "-N--N", "--NN-", "--N-N", "---NN"]


def start_rank(n):
    """The first rank of Chess960 start position n (0..959), White's pieces, files a to h."""
    rank = [None] * 8
    n, b = divmod(n, 4)
    rank[2 * b + 1] = "B"  # the light-squared bishop on b, d, f or h
    n, b = divmod(n, 4)
    rank[2 * b] = "B"  # the dark-squared one on a, c, e or g
    n, q = divmod(n, 6)
    empty = [f for f in range(8) if rank[f] is None]
    rank[empty[q]] = "Q"
    empty = [f for f in range(8) if rank[f] is None]
    for f, mark in zip(empty, KNIGHTS[n]):
        if mark == "N":
            rank[f] = "N"
    empty = [f for f in range(8) if rank[f] is None]
    for f, piece in zip(empty, "RKR"):
        rank[f] = piece
    return "".join(rank)


def start_fen(n):
    white = start_rank(n)
    return f"{white.lower()}/pppppppp/8/8/8/8/PPPPPPPP/{white} w KQkq - 0 1"
