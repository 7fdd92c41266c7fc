"""A Garnock (or any engine) process driven line by line, for the measuring scripts beside this
one: lines written to its standard input, its output read up to a line that matches."""
import subprocess
import sys


class Engine_Process:
    def __init__(self, binary, args=()):
        self.binary = binary
        self.p = subprocess.Popen([binary, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def send(self, text):
        self.p.stdin.write(text + "\n")
        self.p.stdin.flush()

    def until(self, test):
        """The lines up to and with the first for which test holds; a string tests how a line starts."""
        if isinstance(test, str):
            head = test
            test = lambda line: line.startswith(head)  # noqa: E731
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                sys.exit(f"{self.binary} ended before the line it was waited for")
            line = line.rstrip("\n")
            lines.append(line)
            if test(line):
                return lines

    def close(self):
        self.send("quit")
        self.p.wait()


def uci_engine(binary, *setup):
    """An engine switched to UCI, with the setup lines sent after its uciok."""
    e = Engine_Process(binary)
    e.send("uci")
    e.until("uciok")
    for line in setup:
        e.send(line)
    return e
