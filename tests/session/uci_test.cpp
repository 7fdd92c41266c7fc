// The UCI dialect through the real program: scripted sessions compared as text, the same
// search as BENCH node for node, and the lines a running search answers, acts on or holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "harness.h"
#include "notation/notation.h"
#include "search/search.h"

namespace {

struct Tables {
    Tables() { init_tables(); }
};
const Tables tables;

const std::string HANDSHAKE =
    "id name Garnock 508_RV\n"
    "id author the Garnock authors\n"
    "option name Hash type spin default 24 min 1 max 2048\n"
    "option name Clear Hash type button\n"
    "option name Ponder type check default false\n"
    "option name OwnBook type check default true\n"
    "option name BookFile type string default <empty>\n"
    "option name Move Overhead type spin default 30 min 0 max 5000\n"
    "option name UCI_AnalyseMode type check default false\n"
    "option name MultiPV type spin default 1 min 1 max 256\n"
    "option name Threads type spin default 1 min 1 max 1024\n"
    "option name UCI_LimitStrength type check default false\n"
    "option name UCI_Elo type spin default 1950 min 1000 max 1950\n"
    "option name Skill Level type spin default 20 min 0 max 20\n"
    "option name SyzygyPath type string default <empty>\n"
    "option name SyzygyProbeDepth type spin default 1 min 1 max 100\n"
    "option name Syzygy50MoveRule type check default true\n"
    "option name SyzygyProbeLimit type spin default 7 min 0 max 7\n"
    "uciok\n";

const std::string START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Info lines keep their depth and variation; the score, counts and clock readings are the
// subject of the tests that compare them with BENCH and of the output's own tests.
std::string normalize(const std::string& out) {
    static const std::regex info("info depth ([0-9]+) seldepth [^\n]* pv([^\n]*)");
    return std::regex_replace(out, info, "info depth $1 pv$2");
}

struct Script {
    const char* name;
    std::string input;
    std::string out;
};

const std::vector<Script> scripts = {
    {"handshake", "uci\n", HANDSHAKE},
    {"the command word is matched without regard to case", "UCI\nisready\n", HANDSHAKE + "readyok\n"},
    {"isready before any search", "uci\nisready\nisready\n", HANDSHAKE + "readyok\nreadyok\n"},
    {"the console and xboard words no longer apply", "uci\nfen\nhelp\nxboard\nping 1\nusermove e2e4\n",
     HANDSHAKE + "info string unknown command: fen\ninfo string unknown command: help\n"
                 "info string unknown command: xboard\ninfo string unknown command: ping\n"
                 "info string unknown command: usermove\n"},
    {"unknown words before a command are passed over", "uci\njoho isready\n\n  \t \n",
     HANDSHAKE + "info string unknown command: joho\nreadyok\n"},
    {"stop, ponderhit and register without a search do nothing",
     "uci\nstop\nponderhit\nregister later\nregister name A B code 1\nisready\n", HANDSHAKE + "readyok\n"},
    {"quit ends the program", "uci\nquit\nisready\n", HANDSHAKE},
    {"blanks of every kind between words", "uci\n\t debug \t on  \r\nposition\tstartpos   moves  e2e4\r\n",
     HANDSHAKE + "info string position rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n"},

    // Positions, read back through the debug report.
    {"startpos", "uci\ndebug on\nposition startpos\n", HANDSHAKE + "info string position " + START_FEN + "\n"},
    {"startpos with moves", "uci\ndebug on\nposition startpos moves e2e4 e7e5 g1f3\n",
     HANDSHAKE + "info string position rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2\n"},
    {"fen without moves", "uci\ndebug on\nposition fen 8/8/3k4/8/3pP3/8/8/3K4 b - e3 0 1\n",
     HANDSHAKE + "info string position 8/8/3k4/8/3pP3/8/8/3K4 b - e3 0 1\n"},
    {"castling in, both sides and both wings",
     "uci\ndebug on\nposition fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8\n",
     HANDSHAKE + "info string position 2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2\n"},
    {"castling in, queen's wing for White",
     "uci\ndebug on\nposition fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1c1 e8g8\n",
     HANDSHAKE + "info string position r4rk1/8/8/8/8/8/8/2KR3R w - - 2 2\n"},
    {"en passant in", "uci\ndebug on\nposition startpos moves e2e4 a7a6 e4e5 d7d5 e5d6\n",
     HANDSHAKE + "info string position rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3\n"},
    {"promotions in, to a queen and to a knight",
     "uci\ndebug on\nposition fen 8/P6k/8/8/8/8/p7/K7 w - - 0 1 moves a7a8q\n"
     "position fen 8/P6k/8/8/8/8/p6K/8 w - - 0 1 moves a7a8n a2a1n\n",
     HANDSHAKE + "info string position Q7/7k/8/8/8/8/p7/K7 b - - 0 1\n"
                 "info string position N7/7k/8/8/8/8/7K/n7 w - - 0 2\n"},
    {"a promotion letter in upper case", "uci\ndebug on\nposition fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8R\n",
     HANDSHAKE + "info string position R7/7k/8/8/8/8/8/K7 b - - 0 1\n"},

    // Moves out: searchmoves holds the search to one move, which must come back as written.
    {"castling out", "uci\nposition fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1\ngo depth 1 searchmoves e1c1\n",
     HANDSHAKE + "info depth 1 pv e1c1\nbestmove e1c1\n"},
    {"en passant out", "uci\nposition startpos moves e2e4 a7a6 e4e5 d7d5\ngo depth 1 searchmoves e5d6\n",
     HANDSHAKE + "info depth 1 pv e5d6\nbestmove e5d6\n"},
    {"promotion out", "uci\nposition fen 8/P6k/8/8/8/8/8/K7 w - - 0 1\ngo depth 1 searchmoves a7a8n\n",
     HANDSHAKE + "info depth 1 pv a7a8n\nbestmove a7a8n\n"},
    {"searchmoves keeps only the legal moves it names", "uci\nposition startpos\ngo depth 1 searchmoves e2e5 h2h3 zz\n",
     HANDSHAKE + "info string searchmoves: not a legal move: e2e5\ninfo string searchmoves: not a legal move: zz\n"
                 "info depth 1 pv h2h3\nbestmove h2h3\n"},
    {"a mated side answers 0000", "uci\nposition fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1\ngo depth 3\n",
     HANDSHAKE + "info depth 0 score mate 0\nbestmove 0000\n"},
    {"a stalemated side answers 0000", "uci\nposition fen k7/8/1Q6/8/8/8/8/7K b - - 0 1\ngo movetime 100\n",
     HANDSHAKE + "info depth 0 score cp 0\nbestmove 0000\n"},

    // Bad positions: refused whole, the last good position stays.
    {"a malformed FEN",
     "uci\ndebug on\nposition startpos moves d2d4\nposition fen 8/8/x/8/8/8/8/K6k w - - 0 1\n"
     "go depth 1 searchmoves d7d5\n",
     HANDSHAKE + "info string position rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1\n"
                 "info string position refused, bad FEN: placement holds 'x'\n"
                 "info depth 1 pv d7d5\nbestmove d7d5\n"},
    {"FEN fields out of form",
     "uci\nposition fen\nposition fen 4k3/8/8/8/8/8/8/4K3 w -\nposition fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 x\n"
     "position fen 4k3/8/8/8/8/8/4K3 w - - 0 1\nposition fen 4k3/8/8/8/8/8/8/4K2 w - - 0 1\n"
     "position fen 4k3/8/8/8/8/8/8/4K3/ w - - 0 1\nposition fen 4k3/8/8/8/8/8/8/4K30 w - - 0 1\n"
     "position fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1\nposition fen 4k3/8/8/8/8/8/8/4K3 w KX - 0 1\n"
     "position fen 4k3/8/8/8/8/8/8/4K3 w KK - 0 1\nposition fen 4k3/8/8/8/8/8/8/4K3 w - a1 0 1\n"
     "position fen 4k3/8/8/8/8/8/8/4K3 w - e66 0 1\nposition fen 4k3/8/8/8/8/8/8/4K3 w - - a 1\n",
     HANDSHAKE +
         "info string position refused, bad FEN: a FEN has placement, side to move, castling and en-passant fields\n"
         "info string position refused, bad FEN: a FEN has placement, side to move, castling and en-passant fields\n"
         "info string position refused, bad FEN: more than six fields\n"
         "info string position refused, bad FEN: placement is not eight ranks of eight squares\n"
         "info string position refused, bad FEN: placement is not eight ranks of eight squares\n"
         "info string position refused, bad FEN: placement is not eight ranks of eight squares\n"
         "info string position refused, bad FEN: placement holds '0'\n"
         "info string position refused, bad FEN: side to move is x, not w or b\n"
         "info string position refused, bad FEN: castling field KX is not - or some of KQkq\n"
         "info string position refused, bad FEN: castling field KK is not - or some of KQkq\n"
         "info string position refused, bad FEN: en-passant field a1 is not - or a square of the third or sixth rank\n"
         "info string position refused, bad FEN: en-passant field e66 is not - or a square of the third or sixth rank\n"
         "info string position refused, bad FEN: move counters a 1 are not whole numbers\n"},
    {"missing move counters are 0 and 1",
     "uci\ndebug on\nposition fen 4k3/8/8/8/8/8/8/4K3 b - -\nposition fen 4k3/8/8/8/8/8/8/4K3 w - - 7\n",
     HANDSHAKE +
         "info string position 4k3/8/8/8/8/8/8/4K3 b - - 0 1\ninfo string position 4k3/8/8/8/8/8/8/4K3 w - - 7 1\n"},
    // Each of these once was searched as if it were a position of a game.
    {"positions that cannot arise in a game",
     "uci\ndebug on\nposition startpos moves e2e4\n"
     "position fen 8/8/8/8/8/8/8/K7 w - - 0 1\n"
     "position fen 4k3/8/8/8/8/8/8/K3K3 w - - 0 1\n"
     "position fen 4k3/8/8/8/8/8/PPPPPPPP/QQQQK3 w - - 0 1\n"
     "position fen P3k3/8/8/8/8/8/8/4K3 w - - 0 1\n"
     "position fen 4k3/8/8/8/8/8/8/p3K3 b - - 0 1\n"
     "position fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1\n"
     "position fen r3k2r/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1\n"
     "position fen r3k2r/8/8/8/8/8/8/R2K3R w Qkq - 0 1\n"
     "position fen 1r2k2r/8/8/8/8/8/8/R3K2R b q - 0 1\n"
     "position fen 4k3/8/8/3pP3/8/8/8/4K3 w - d3 0 1\n"
     "position fen 4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1\n"
     "position fen 4k3/3p4/8/3pP3/8/8/8/4K3 w - d6 0 1\n"
     "position fen 4k3/8/8/8/3Pp3/3B4/8/4K3 b - d3 0 1\n"
     "go depth 1 searchmoves e7e5\n",
     HANDSHAKE + "info string position rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n"
                 "info string position refused, impossible position: Black has no king\n"
                 "info string position refused, impossible position: White has 2 kings\n"
                 "info string position refused, impossible position: White has more pieces than promotions of its "
                 "pawns could give\n"
                 "info string position refused, impossible position: a pawn on the first or eighth rank\n"
                 "info string position refused, impossible position: a pawn on the first or eighth rank\n"
                 "info string position refused, impossible position: Black is in check with White to move\n"
                 "info string position refused, impossible position: castling right K without the king on e1 and the "
                 "rook on h1\n"
                 "info string position refused, impossible position: castling right Q without the king on e1 and the "
                 "rook on a1\n"
                 "info string position refused, impossible position: castling right q without the king on e8 and the "
                 "rook on a8\n"
                 "info string position refused, impossible position: en-passant square d3 is not on the sixth rank, "
                 "with White to move\n"
                 "info string position refused, impossible position: en-passant square d6 without a black pawn on d5 "
                 "that could just have moved two squares\n"
                 "info string position refused, impossible position: en-passant square d6 with d7 or d6 occupied\n"
                 "info string position refused, impossible position: en-passant square d3 with d2 or d3 occupied\n"
                 "info depth 1 pv e7e5\nbestmove e7e5\n"},
    {"positions of a game are taken",
     "uci\ndebug on\nposition fen 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1\nposition fen 4k3/8/8/8/8/8/8/4K2r w - - 0 1\n"
     "position fen 4k3/8/8/8/8/8/PPPPPP2/QQQ1K3 w - - 0 1\nposition fen r3k2r/8/8/8/8/8/8/R3K1R1 w Qkq - 0 1\n",
     HANDSHAKE + "info string position 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1\n"
                 "info string position 4k3/8/8/8/8/8/8/4K2r w - - 0 1\n"
                 "info string position 4k3/8/8/8/8/8/PPPPPP2/QQQ1K3 w - - 0 1\n"
                 "info string position r3k2r/8/8/8/8/8/8/R3K1R1 w Qkq - 0 1\n"},
    {"an illegal move keeps the position before the command",
     "uci\nposition startpos moves e2e4\nposition startpos moves e2e4 e7e5 e1e3 d7d5\n"
     "go depth 1 searchmoves e7e5\n",
     HANDSHAKE + "info string position refused, illegal move: e1e3\ninfo depth 1 pv e7e5\nbestmove e7e5\n"},
    {"moves that are not moves",
     "uci\nposition startpos moves e2e4e5\nposition startpos moves e7e5\nposition startpos moves e2\n"
     "position startpos moves e7e8k\nposition startpos moves 0000\n",
     HANDSHAKE + "info string position refused, illegal move: e2e4e5\n"
                 "info string position refused, illegal move: e7e5\n"
                 "info string position refused, illegal move: e2\n"
                 "info string position refused, illegal move: e7e8k\n"
                 "info string position refused, illegal move: 0000\n"},
    {"position without its form", "uci\nposition\nposition moves e2e4\nposition startpos e2e4\n",
     HANDSHAKE + "info string position refused: startpos or fen expected\n"
                 "info string position refused: startpos or fen expected\n"
                 "info string position refused: moves expected, not e2e4\n"},

    // Bad numbers in go are searched sanely.
    {"a depth below one searches one iteration", "uci\nposition startpos\ngo depth -5 searchmoves g1f3\n",
     HANDSHAKE + "info depth 1 pv g1f3\nbestmove g1f3\n"},
    {"a number that is not one is passed over",
     "uci\nposition startpos\ngo depth x1 depth 1 wtime -- searchmoves b1c3\n",
     HANDSHAKE + "info string go: depth needs a number\ninfo string go: wtime needs a number\n"
                 "info depth 1 pv b1c3\nbestmove b1c3\n"},
    {"unknown words in go", "uci\nposition startpos\ngo fast depth 1 searchmoves a2a3\n",
     HANDSHAKE + "info string go: unknown word: fast\ninfo depth 1 pv a2a3\nbestmove a2a3\n"},

    // Options.
    {"option values out of range or of the wrong kind",
     "uci\nsetoption name Hash value 0\nsetoption name Hash value 2049\nsetoption name Hash value abc\n"
     "setoption name Hash\nsetoption name Ponder value yes\nsetoption name NoSuch value 3\n"
     "setoption Hash value 3\nsetoption\nsetoption name Move Overhead value -1\n"
     "setoption name move overhead value 5001\nsetoption name Move Overhead value 3ms\n"
     "setoption name UCI_AnalyseMode value 1\n",
     HANDSHAKE + "info string option Hash unchanged: Hash takes a whole number of megabytes from 1 to 2048\n"
                 "info string option Hash unchanged: Hash takes a whole number of megabytes from 1 to 2048\n"
                 "info string option Hash unchanged: Hash takes a whole number of megabytes from 1 to 2048\n"
                 "info string option Hash unchanged: Hash takes a whole number of megabytes from 1 to 2048\n"
                 "info string option Ponder unchanged: Ponder takes true or false\n"
                 "info string unknown option: NoSuch\ninfo string setoption needs a name\n"
                 "info string setoption needs a name\n"
                 "info string option Move Overhead unchanged: Move Overhead takes a whole number of milliseconds from "
                 "0 to 5000\n"
                 "info string option Move Overhead unchanged: Move Overhead takes a whole number of milliseconds from "
                 "0 to 5000\n"
                 "info string option Move Overhead unchanged: Move Overhead takes a whole number of milliseconds from "
                 "0 to 5000\n"
                 "info string option UCI_AnalyseMode unchanged: UCI_AnalyseMode takes true or false\n"},
    {"good option values are taken quietly, names in any case",
     "uci\nsetoption name Ponder value true\nsetoption name ponder value FALSE\nsetoption name clear hash\n"
     "setoption name Clear Hash\nsetoption name HASH value 16\nsetoption name Move Overhead value 0\n"
     "setoption name Move Overhead value 5000\nsetoption name uci_analysemode value true\nisready\n",
     HANDSHAKE + "readyok\n"},
    {"Hash sizes the table in whole powers of two of slots",
     "uci\ndebug on\nsetoption name Hash value 1\nsetoption name Hash value 25\nsetoption name Hash value 48\n"
     "setoption name Hash value 24\n",
     HANDSHAKE + "info string Hash 1 MB: 32768 slots\ninfo string Hash 25 MB: 1048576 slots\n"
                 "info string Hash 48 MB: 2097152 slots\ninfo string Hash 24 MB: 1048576 slots\n"},
    {"a search after the table shrank",
     "uci\nsetoption name Hash value 1\nposition startpos\ngo depth 1 searchmoves d2d4\n",
     HANDSHAKE + "info depth 1 pv d2d4\nbestmove d2d4\n"},
    {"MultiPV takes a whole number of lines from 1 to 256",
     "uci\nsetoption name MultiPV value 0\nsetoption name MultiPV value 257\nsetoption name MultiPV value 2x\n"
     "setoption name MultiPV\nsetoption name multipv value 256\nsetoption name MultiPV value 1\nisready\n",
     HANDSHAKE + "info string option MultiPV unchanged: MultiPV takes a whole number from 1 to 256\n"
                 "info string option MultiPV unchanged: MultiPV takes a whole number from 1 to 256\n"
                 "info string option MultiPV unchanged: MultiPV takes a whole number from 1 to 256\n"
                 "info string option MultiPV unchanged: MultiPV takes a whole number from 1 to 256\n"
                 "readyok\n"},
    {"MultiPV ranks the moves searchmoves allows, no more lines than there are",
     "uci\nsetoption name MultiPV value 3\nposition fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1\n"
     "go depth 2 searchmoves d1d8 a2a3 h2h3\n",
     HANDSHAKE + "info string searchmoves: not a legal move: a2a3\n"
                 "info depth 1 pv d1d8\ninfo depth 1 pv h2h3\ninfo depth 2 pv d1d8\ninfo depth 2 pv h2h3 f7f6\n"
                 "bestmove d1d8\n"},
    {"the strength options refuse what lies outside their ranges",
     "uci\nsetoption name UCI_Elo value 999\nsetoption name UCI_Elo value 1951\nsetoption name UCI_Elo value 15OO\n"
     "setoption name UCI_Elo value 1000\nsetoption name uci_elo value 1950\n"
     "setoption name Skill Level value -1\nsetoption name Skill Level value 21\nsetoption name skill level value 0\n"
     "setoption name UCI_LimitStrength value 1\nsetoption name UCI_LimitStrength value TRUE\nisready\n",
     HANDSHAKE + "info string option UCI_Elo unchanged: UCI_Elo takes a whole number from 1000 to 1950\n"
                 "info string option UCI_Elo unchanged: UCI_Elo takes a whole number from 1000 to 1950\n"
                 "info string option UCI_Elo unchanged: UCI_Elo takes a whole number from 1000 to 1950\n"
                 "info string option Skill Level unchanged: Skill Level takes a whole number from 0 to 20\n"
                 "info string option Skill Level unchanged: Skill Level takes a whole number from 0 to 20\n"
                 "info string option UCI_LimitStrength unchanged: UCI_LimitStrength takes true or false\n"
                 "readyok\n"},
    {"a limited level plays a mate in one at once",
     "uci\nsetoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1000\n"
     "position fen 6k1/5ppp/8/8/8/1q6/5PPP/3R2K1 w - - 0 1\ngo wtime 60000 btime 60000\n",
     HANDSHAKE + "bestmove d1d8\n"},
    {"debug takes on or off", "uci\ndebug\ndebug maybe\ndebug off\nposition startpos\n",
     HANDSHAKE + "info string debug takes on or off\ninfo string debug takes on or off\n"},
};

TEST(Uci, AnswersEachScriptWithItsExactText) {
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.name);
        harness::Result r = harness::run_garnock(s.input, 60000);
        EXPECT_EQ(normalize(r.out), s.out);
        EXPECT_EQ(r.status, 0);
    }
}

// --- the same search as BENCH -------------------------------------------------------------------

struct Iteration {
    int depth;
    std::string score;
    uint64_t nodes;  // of the whole search up to this iteration
    std::string pv;  // coordinate form
};

bool operator==(const Iteration& a, const Iteration& b) {
    return a.depth == b.depth && a.score == b.score && a.nodes == b.nodes && a.pv == b.pv;
}

std::ostream& operator<<(std::ostream& os, const Iteration& i) {
    return os << "depth " << i.depth << " score " << i.score << " nodes " << i.nodes << " pv " << i.pv;
}

// BENCH's lines: per-iteration node columns summed into running totals, SAN turned into
// coordinates on the position the line starts from.
std::vector<Iteration> bench_iterations(const std::string& fen, const std::string& out) {
    std::vector<Iteration> its;
    static const std::regex line("^ *([0-9]+) +(-?[0-9]+) +[0-9.]+ +([0-9]+) +([0-9]+)   (.*)$");
    uint64_t total = 0;
    for (const std::string& l : harness::lines_of(out)) {
        std::smatch m;
        if (!std::regex_match(l, m, line)) continue;
        total += std::stoull(m[3]) + std::stoull(m[4]);
        Board b = Board::from_fen(fen, false);
        std::string pv;
        for (const std::string& san : tokenize(m[5])) {
            Move mv = b.from_san(san);
            pv += (pv.empty() ? "" : " ") + b.to_calg(mv);
            b.apply(mv);
        }
        its.push_back({std::stoi(m[1]), "cp " + std::string(m[2]), total, pv});
    }
    return its;
}

// One info line that reports a root line, field by field.
struct Info {
    int depth = 0, seldepth = 0, multipv = 0, hashfull = -1;
    std::string score;  // "cp N" or "mate N"
    std::string bound;  // "", "lowerbound" or "upperbound"
    uint64_t nodes = 0;
    std::string pv;  // coordinate form
};

// The info line of a root line in the one layout the engine writes, else false.
bool parse_info(const std::string& l, Info& info) {
    static const std::regex line(
        "^info depth ([0-9]+) seldepth ([0-9]+) multipv ([0-9]+) score (cp -?[0-9]+|mate -?[0-9]+)"
        "( lowerbound| upperbound)? nodes ([0-9]+)( nps [0-9]+)? hashfull ([0-9]+) time [0-9]+( pv .*)?$");
    std::smatch m;
    if (!std::regex_match(l, m, line)) return false;
    info.depth = std::stoi(m[1]);
    info.seldepth = std::stoi(m[2]);
    info.multipv = std::stoi(m[3]);
    info.score = m[4];
    info.bound = m[5].matched ? std::string(m[5]).substr(1) : "";
    info.nodes = std::stoull(m[6]);
    info.hashfull = std::stoi(m[8]);
    info.pv = m[9].matched ? std::string(m[9]).substr(4) : "";
    return true;
}

// A score as one number to compare: mates beyond every centipawn score, a shorter mate
// better than a longer one.
int score_value(const std::string& score) {
    const int n = std::stoi(score.substr(score.find(' ') + 1));
    if (score.rfind("mate ", 0) != 0) return n;
    return n > 0 ? 100000 - n : -100000 - n;
}

std::vector<Info> infos_of(const std::string& out) {
    std::vector<Info> infos;
    for (const std::string& l : harness::lines_of(out)) {
        Info info;
        if (parse_info(l, info)) infos.push_back(info);
    }
    return infos;
}

// The lines that end each iteration: the first line's, exact (a bound is a report from
// within an iteration), and the last of its depth: a search slowed past its first second (a
// sanitizer build) also reports new best moves within the iteration.
std::vector<Iteration> uci_iterations(const std::string& out) {
    std::vector<Iteration> its;
    for (const Info& i : infos_of(out)) {
        if (i.multipv != 1 || !i.bound.empty() || i.score.rfind("cp ", 0) != 0) continue;
        if (!its.empty() && its.back().depth == i.depth) its.pop_back();
        its.push_back({i.depth, i.score, i.nodes, i.pv});
    }
    return its;
}

// A search must not be cut short by the end of input, so each process is fed a line at a time
// and its input stays open until the search has ended.
std::string run_until(const std::vector<std::string>& lines, const std::string& marker) {
    harness::Live_Garnock g;
    for (const std::string& l : lines) g.send(l + "\n");
    EXPECT_TRUE(g.wait_for(marker, 300000)) << g.out;
    g.send("quit\n");
    return g.finish().out;
}

TEST(Uci, GoDepthSearchesExactlyAsBench) {
    const char* positions[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    };
    for (const char* fen : positions) {
        SCOPED_TRACE(fen);
        std::vector<Iteration> bench =
            bench_iterations(fen, run_until({std::string("setboard ") + fen, "bench 6"}, "knps.\n"));
        std::vector<Iteration> uci =
            uci_iterations(run_until({"uci", std::string("position fen ") + fen, "go depth 6"}, "bestmove"));
        ASSERT_EQ(bench.size(), 6u);
        EXPECT_EQ(uci, bench);
    }
}

// A search with MultiPV set back to one is the search it always was, node for node.
TEST(Uci, MultiPvOfOneSearchesExactlyAsBench) {
    const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    std::vector<Iteration> bench =
        bench_iterations(fen, run_until({std::string("setboard ") + fen, "bench 6"}, "knps.\n"));
    std::vector<Iteration> uci =
        uci_iterations(run_until({"uci", "setoption name MultiPV value 3", "setoption name MultiPV value 1",
                                  std::string("position fen ") + fen, "go depth 6"},
                                 "bestmove"));
    ASSERT_EQ(bench.size(), 6u);
    EXPECT_EQ(uci, bench);
}

// With UCI_LimitStrength off and Skill Level 20 the search is the one it always was, node for
// node, whatever UCI_Elo says; so is a level at the top of the scale.
TEST(Uci, FullStrengthSearchesExactlyAsBench) {
    const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    std::vector<Iteration> bench =
        bench_iterations(fen, run_until({std::string("setboard ") + fen, "bench 6"}, "knps.\n"));
    ASSERT_EQ(bench.size(), 6u);
    const std::vector<std::vector<std::string>> settings = {
        {"setoption name UCI_Elo value 1200"},
        {"setoption name Skill Level value 3", "setoption name Skill Level value 20"},
        {"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1500",
         "setoption name UCI_LimitStrength value false"},
        {"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1950"},
    };
    for (const auto& set : settings) {
        SCOPED_TRACE(set.back());
        std::vector<std::string> lines = {"uci"};
        lines.insert(lines.end(), set.begin(), set.end());
        lines.push_back(std::string("position fen ") + fen);
        lines.push_back("go depth 6");
        EXPECT_EQ(uci_iterations(run_until(lines, "bestmove")), bench);
    }
}

// --- searches and the lines that arrive during them -----------------------------------------------

std::vector<Move> legal_moves(const Board& b) {
    Move_Vector moves;
    b.gen_all(moves);
    std::vector<Move> legal;
    for (int i = 0; i < moves.count; i++) {
        Board c = b;
        if (c.apply(moves[i])) legal.push_back(moves[i]);
    }
    return legal;
}

// The legal move of b written as text, else NULL_MOVE.
Move legal_move(const Board& b, const std::string& text) {
    for (const Move& m : legal_moves(b))
        if (b.to_calg(m) == text) return m;
    return NULL_MOVE;
}

bool legal_in(const std::string& fen, const std::string& text) {
    return legal_move(Board::from_fen(fen, false), text) != NULL_MOVE;
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// The move of the one bestmove line, after checking that there is exactly one and that its
// ponder move, if any, answers it legally.
std::string bestmove_of(const std::string& out, const std::string& fen) {
    std::smatch m;
    static const std::regex line(
        "(^|\n)bestmove ([a-h][1-8][a-h][1-8][qrbn]?)( ponder ([a-h][1-8][a-h][1-8][qrbn]?))?\n");
    EXPECT_EQ(count_of(out, "bestmove"), 1) << out;
    if (!std::regex_search(out, m, line)) {
        ADD_FAILURE() << "no bestmove line in\n" << out;
        return "";
    }
    EXPECT_TRUE(legal_in(fen, m[2])) << m[2] << " in " << fen;
    if (m[4].matched) {
        Board b = Board::from_fen(fen, false);
        b.apply(legal_move(b, m[2]));
        EXPECT_TRUE(legal_in(b.to_fen(), m[4])) << "ponder " << m[4];
    }
    return m[2];
}

const std::string AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2";

// A fresh program's output for the lines that lead up to one go, once its bestmove has come
// (a failure when it does not come in time).
harness::Result after_bestmove(const std::string& lines, int timeout_ms) {
    harness::Live_Garnock g;
    g.send(lines);
    EXPECT_TRUE(g.wait_for("bestmove", timeout_ms)) << g.out;
    g.send("quit\n");
    harness::Result r = g.finish();
    EXPECT_EQ(r.status, 0);
    return r;
}

TEST(Uci, MovetimeEndsWithALegalBestmove) {
    harness::Live_Garnock g;
    g.send("uci\nposition startpos moves e2e4 e7e5\ngo movetime 500\n");
    ASSERT_TRUE(g.wait_for("bestmove", 60000)) << g.out;
    g.send("quit\n");
    harness::Result r = g.finish();
    bestmove_of(r.out, AFTER_E4_E5);
    EXPECT_NE(r.out.find("info depth 1 "), std::string::npos);
    EXPECT_EQ(r.status, 0);
}

TEST(Uci, ClockSearchesEndWithALegalBestmove) {
    const char* gos[] = {
        "go wtime 2000 btime 2000 winc 100 binc 100",
        "go wtime 3000 btime 1 movestogo 5",
        "go wtime 0 btime 0",
        "go wtime -500 btime -500 winc -3",
        "go wtime 99999999999999999999 btime 5 movestogo 99999999999999999999 movetime 300",
        "go nodes 0",
        "go nodes 20000",
        "go movetime -100",
    };
    for (const char* go : gos) {
        SCOPED_TRACE(go);
        bestmove_of(after_bestmove(std::string("uci\nposition startpos moves e2e4 e7e5\n") + go + "\n", 120000).out,
                    AFTER_E4_E5);
    }
}

// A side whose clock go leaves out has no time left: such a search once ran until stop.
TEST(Uci, AClockLeftOutIsEmptyNotUnlimited) {
    const char* gos[] = {
        "go wtime 100 winc 0",
        "go wtime 100000 winc 100000 movestogo 3",
        "go movestogo 5",
        "go binc 2000",
    };
    for (const char* go : gos) {
        SCOPED_TRACE(go);
        bestmove_of(after_bestmove(std::string("uci\nposition startpos moves e2e4\n") + go + "\n", 30000).out,
                    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    }
}

// The clock's plan goes out as an info string with debug on, and nowhere else: standard error
// once had three lines for every go with movestogo. Move Overhead is held back from the clock.
TEST(Uci, TheClockIsReportedOnlyWhenDebugging) {
    harness::Live_Garnock g;
    g.send("uci\nposition startpos\ngo wtime 1000 btime 1000 winc 10 binc 10 movestogo 20\n");
    ASSERT_TRUE(g.wait_for("bestmove", 30000)) << g.out;
    EXPECT_EQ(g.out.find("info string"), std::string::npos) << g.out;
    size_t from = g.out.size();
    g.send("debug on\nposition startpos\ngo wtime 1000 btime 1000 winc 10 binc 10 movestogo 20\n");
    ASSERT_TRUE(g.wait_for("bestmove", 30000, from)) << g.out;
    from = g.out.size();
    g.send("setoption name Move Overhead value 100\nposition startpos moves e2e4\ngo wtime 1000 btime 2000\n");
    ASSERT_TRUE(g.wait_for("bestmove", 30000, from)) << g.out;
    g.send("quit\n");
    harness::Result r = g.finish();
    EXPECT_NE(r.out.find("info string position " + START_FEN +
                         "\n"
                         "info string time for this move: allotment 55 ms, limit 222 ms (clock 1000 ms, "
                         "increment 10 ms, 20 moves to go, overhead 30 ms)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("info string time for this move: allotment 76 ms, limit 304 ms (clock 2000 ms, "
                         "increment 0 ms, overhead 100 ms)\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.err, "");
}

// A forced move is answered after one iteration, however much time the clock has: it once
// took the whole allotment.
TEST(Uci, AForcedMoveIsPlayedAtOnce) {
    const std::string fen = "7k/8/8/8/8/8/6q1/7K w - - 0 1";
    harness::Result r =
        after_bestmove("uci\ndebug on\nposition fen " + fen + "\ngo wtime 600000 btime 600000\n", 30000);
    EXPECT_EQ(bestmove_of(r.out, fen), "h1g2");
    EXPECT_EQ(count_of(r.out, "info depth"), 1) << r.out;
    EXPECT_NE(r.out.find("info string time for this move: allotment 0 ms, limit 95995 ms (clock 600000 ms, "
                         "increment 0 ms, overhead 30 ms, one legal move)\n"),
              std::string::npos)
        << r.out;
}

// The node budget holds the whole search: no iteration reports more nodes than it allows.
TEST(Uci, NodesLimitHoldsTheWholeSearch) {
    for (int budget : {1, 500, 5000, 40000}) {
        SCOPED_TRACE(budget);
        harness::Result r = after_bestmove("uci\nposition startpos\ngo nodes " + std::to_string(budget) + "\n", 120000);
        bestmove_of(r.out, START_FEN);
        for (const Iteration& it : uci_iterations(r.out)) EXPECT_LE(it.nodes, uint64_t(budget)) << it;
    }
}

// Four threads: every kind of search ends with exactly one legal bestmove, within the moves
// it may choose from.
TEST(Uci, FourThreadsEndEverySearchWithOneLegalBestmove) {
    struct Case {
        const char* go;
        std::vector<std::string> allowed;  // empty: any legal move
    } cases[] = {
        {"go depth 9", {}},
        {"go movetime 300", {}},
        {"go nodes 200000", {}},
        {"go wtime 3000 btime 3000 winc 50 binc 50", {}},
        {"go depth 7 searchmoves d2d4 g1f3", {"d2d4", "g1f3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        harness::Result r = after_bestmove(
            std::string("uci\nsetoption name Threads value 4\nposition startpos moves e2e4 e7e5\n") + c.go + "\n",
            120000);
        std::string best = bestmove_of(r.out, AFTER_E4_E5);
        if (!c.allowed.empty()) {
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), best), c.allowed.end()) << best;
        }
        EXPECT_EQ(r.err, "");
    }
    // A mate is found and played on four threads as on one.
    const std::string fen = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
    harness::Result r =
        after_bestmove("uci\nsetoption name Threads value 4\nposition fen " + fen + "\ngo mate 1\n", 120000);
    EXPECT_EQ(bestmove_of(r.out, fen), "d1d8");
}

// An infinite search from the start position, asked isready once it has reported `depth`:
// the answer comes while it goes on (a deeper report follows, and no bestmove), and stop then
// ends it with its bestmove.
void isready_then_stop(harness::Live_Garnock& g, int depth) {
    g.send("position startpos\ngo infinite\n");
    ASSERT_TRUE(g.wait_for("info depth " + std::to_string(depth) + " ", 60000)) << g.out;
    size_t before = g.out.size();
    g.send("isready\n");
    ASSERT_TRUE(g.wait_for("readyok\n", 60000, before)) << g.out;
    size_t answered = g.out.find("readyok\n", before);
    ASSERT_TRUE(g.wait_for("info depth ", 120000, answered)) << g.out;
    EXPECT_EQ(g.out.find("bestmove"), std::string::npos);
    g.send("stop\n");
    ASSERT_TRUE(g.wait_for("bestmove", 60000)) << g.out;
}

// On four threads isready is answered while the search goes on, and stop ends it with one
// bestmove; the info lines count the nodes of all threads, and the node budget holds them
// together, give or take what the helpers search before they report.
TEST(Uci, FourThreadsAnswerIsreadyAndStopAndKeepTheBudget) {
    harness::Live_Garnock g;
    g.send("uci\nsetoption name Threads value 4\nisready\n");
    ASSERT_TRUE(g.wait_for("readyok\n", 30000));
    isready_then_stop(g, 6);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    size_t first = g.out.size();
    const uint64_t budget = 400000;
    g.send("position startpos\ngo nodes " + std::to_string(budget) + "\n");
    ASSERT_TRUE(g.wait_for("bestmove", 120000, first)) << g.out;
    g.send("quit\n");
    harness::Result r = g.finish();
    EXPECT_EQ(count_of(r.out, "bestmove"), 2) << r.out;
    std::vector<Iteration> budgeted = uci_iterations(r.out.substr(first));
    ASSERT_FALSE(budgeted.empty());
    for (const Iteration& it : budgeted) EXPECT_LE(it.nodes, 2 * budget) << it;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// A mate limit stops the search at the iteration that finds a mate that short.
TEST(Uci, MateLimitStopsAtTheMate) {
    struct Case {
        const char* fen;
        const char* go;
        const char* mate;
        const char* best;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go mate 1", "mate 1", "d1d8"},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go mate 3", "mate 1", "d1d8"},
        {"3r2k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "go mate 2", "mate 1", "d8d1"},
        {"3r2k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "go mate 1 searchmoves d8d1", "mate 1", "d8d1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        harness::Live_Garnock g;
        g.send(std::string("uci\nposition fen ") + c.fen + "\n" + c.go + "\n");
        ASSERT_TRUE(g.wait_for("bestmove", 120000)) << g.out;
        g.send("quit\n");
        harness::Result r = g.finish();
        EXPECT_EQ(bestmove_of(r.out, c.fen), c.best);
        std::vector<std::string> lines = harness::lines_of(r.out);
        ASSERT_GE(lines.size(), 2u);
        // The last info line is the iteration that found the mate.
        EXPECT_NE(lines[lines.size() - 2].find(std::string(" score ") + c.mate + " "), std::string::npos) << r.out;
    }
}

// isready is answered while the search runs, and the search goes on: a deeper iteration is
// reported after the answer, and the bestmove comes only after stop.
TEST(Uci, IsreadyDuringASearchIsAnsweredWithoutStoppingIt) {
    harness::Live_Garnock g;
    g.send("uci\nisready\n");
    ASSERT_TRUE(g.wait_for("readyok\n", 30000));
    isready_then_stop(g, 4);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    g.send("quit\n");
    harness::Result r = g.finish();
    bestmove_of(r.out, START_FEN);
    EXPECT_EQ(r.status, 0);
}

// In infinite and ponder mode the bestmove waits for its release even when the search has
// ended by itself (here at its depth limit); what comes meanwhile is answered.
TEST(Uci, InfiniteAndPonderSearchesWaitForTheirRelease) {
    struct Case {
        const char* go;
        const char* release;
    } cases[] = {
        {"go infinite depth 2", "stop"},
        {"go ponder depth 2", "stop"},
        {"go ponder depth 2 wtime 1000 btime 1000", "ponderhit"},
        {"go infinite mate 1", "stop"},
    };
    const std::string answered = "isready\ndebug off\nwhatever\nisready\n";
    const std::string fen = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        harness::Live_Garnock g;
        g.send("uci\nposition fen " + fen + "\n" + c.go + "\n");
        ASSERT_TRUE(g.wait_for("info depth ", 60000)) << g.out;
        size_t asked = g.out.size();
        // A ponderhit means nothing to an infinite search.
        bool infinite = std::string(c.go).find("infinite") != std::string::npos;
        g.send(answered + (infinite ? "ponderhit\nisready\n" : ""));
        ASSERT_TRUE(g.wait_for("info string unknown command: whatever\nreadyok\n", 60000, asked)) << g.out;
        if (infinite) {
            ASSERT_TRUE(g.wait_for("whatever\nreadyok\nreadyok\n", 60000, asked)) << g.out;
        }
        EXPECT_EQ(g.out.find("bestmove"), std::string::npos) << "released before " << c.release;
        g.send(std::string(c.release) + "\n");
        ASSERT_TRUE(g.wait_for("bestmove", 60000)) << g.out;
        g.send("quit\n");
        harness::Result r = g.finish();
        EXPECT_EQ(bestmove_of(r.out, fen), "d1d8");
    }
}

// A ponder search runs without a clock until ponderhit; from then on the clock given with go
// applies, so the search ends by itself with a bestmove.
TEST(Uci, PonderhitHandsThePonderSearchToTheClock) {
    harness::Live_Garnock g;
    g.send("uci\nposition startpos moves e2e4 e7e5\ngo ponder wtime 3000 btime 3000\n");
    ASSERT_TRUE(g.wait_for("info depth 3 ", 60000)) << g.out;
    g.send("isready\n");
    ASSERT_TRUE(g.wait_for("readyok\n", 60000)) << g.out;
    EXPECT_EQ(g.out.find("bestmove"), std::string::npos);
    g.send("ponderhit\n");
    ASSERT_TRUE(g.wait_for("bestmove", 120000)) << g.out;
    g.send("quit\n");
    harness::Result r = g.finish();
    bestmove_of(r.out, AFTER_E4_E5);
}

// A position, go, option or quit arriving during a search stops it (with its bestmove) and is
// then carried out; the end of input ends the search and the program.
TEST(Uci, LinesThatStopASearchAreCarriedOutAfterItsBestmove) {
    struct Case {
        const char* name;
        std::string lines;
        int bestmoves;
        std::string last;  // what the output ends with
    } cases[] = {
        {"position and go", "position startpos moves e2e4\ngo depth 1 searchmoves c7c5\n", 2,
         "info depth 1 pv c7c5\nbestmove c7c5\n"},
        {"go alone", "go depth 1 searchmoves a2a4\n", 2, "info depth 1 pv a2a4\nbestmove a2a4\n"},
        {"setoption", "setoption name Hash value 0\n", 1,
         "info string option Hash unchanged: Hash takes a whole number of megabytes from 1 to 2048\n"},
        {"ucinewgame", "ucinewgame\nisready\n", 1, "readyok\n"},
        {"quit", "quit\n", 1, ""},
        {"the end of input", "", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Live_Garnock g;
        g.send("uci\nposition startpos\ngo infinite\n");
        ASSERT_TRUE(g.wait_for("info depth 4 ", 60000)) << g.out;
        g.send(c.lines);
        harness::Result r = g.finish(120000);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 0);
        static const std::regex ponder(" ponder [a-h1-8qrbn]+");
        std::string out = std::regex_replace(normalize(r.out), ponder, "");
        EXPECT_EQ(count_of(out, "bestmove"), c.bestmoves) << out;
        size_t first = out.find("bestmove ");
        ASSERT_NE(first, std::string::npos);
        EXPECT_TRUE(legal_in(START_FEN, out.substr(first + 9, 4))) << out;
        if (!c.last.empty())
            EXPECT_EQ(out.substr(out.size() - std::min(out.size(), c.last.size())), c.last) << out;
        else
            EXPECT_EQ(out.substr(out.size() - std::min<size_t>(out.size(), 1)), "\n");
    }
}

// A game of random legal moves from the start that never runs into a position without one:
// its moves in coordinate form, and the position it ends in.
std::string random_game(int plies, unsigned seed, Board& end) {
    std::mt19937 rng(seed);
    Board b = Board::start_position();
    std::string moves;
    for (int ply = 0; ply < plies; ply++) {
        std::vector<Move> legal = legal_moves(b);
        std::shuffle(legal.begin(), legal.end(), rng);
        auto next = std::find_if(legal.begin(), legal.end(), [&](const Move& m) {
            Board child = b;
            child.apply(m);
            return !legal_moves(child).empty();
        });
        EXPECT_NE(next, legal.end()) << "the random game ran into a dead end at ply " << ply;
        if (next == legal.end()) break;
        moves += " " + b.to_calg(*next);
        b.apply(*next);
    }
    end = b;
    return moves;
}

// A whole game on one line, far beyond the 4,095 characters of a console line, is read whole:
// it once came in pieces, the position was refused and the next go answered for the old one.
TEST(Uci, APositionLineOfAThousandPliesIsPlayedWhole) {
    Board end;
    const std::string moves = random_game(1000, 20, end);
    const std::string line = "position startpos moves" + moves + "\n";
    ASSERT_GT(line.size(), 4500u);
    harness::Live_Garnock g;
    g.send("uci\ndebug on\n" + line + "go depth 3\n");
    ASSERT_TRUE(g.wait_for("bestmove", 120000)) << g.out.substr(0, 2000);
    g.send("isready" + std::string(10000, ' ') + "\nquit\n");
    harness::Result r = g.finish();
    EXPECT_NE(r.out.find("info string position " + end.to_fen() + "\n"), std::string::npos) << r.out.substr(0, 2000);
    EXPECT_EQ(r.out.find("refused"), std::string::npos);
    EXPECT_EQ(r.out.find("unknown command"), std::string::npos);
    bestmove_of(r.out, end.to_fen());
    EXPECT_EQ(r.out.substr(r.out.size() - 8), "readyok\n");
    EXPECT_EQ(r.status, 0);
}

// The info lines of a search: one per completed iteration, deepening by one, with the clock,
// the counts of the whole search and a legal variation.
TEST(Uci, InfoLinesReportEveryIteration) {
    harness::Live_Garnock g;
    g.send("uci\nposition fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1\ngo depth 5\n");
    ASSERT_TRUE(g.wait_for("bestmove", 120000)) << g.out;
    g.send("quit\n");
    harness::Result r = g.finish();
    static const std::regex line(
        "info depth ([0-9]+) seldepth ([0-9]+) multipv 1 score (cp -?[0-9]+|mate -?[1-9][0-9]*) nodes ([0-9]+)( nps "
        "[0-9]+)? "
        "hashfull ([0-9]+) time ([0-9]+) pv( [a-h][1-8][a-h][1-8][qrbn]?)+");
    int depth = 0;
    uint64_t nodes = 0;
    bool mate_seen = false;
    for (const std::string& l : harness::lines_of(r.out)) {
        if (l.rfind("info depth", 0) != 0) continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, line)) << l;
        EXPECT_EQ(std::stoi(m[1]), ++depth);
        EXPECT_GE(std::stoi(m[2]), depth) << l;
        EXPECT_LE(std::stoi(m[6]), 1000) << l;
        EXPECT_GE(std::stoull(m[4]), nodes);
        nodes = std::stoull(m[4]);
        // A mate once found is reported by every later iteration too.
        if (mate_seen) {
            EXPECT_EQ(m[3], "mate 1") << l;
        }
        mate_seen = mate_seen || m[3] == "mate 1";
        Board b = Board::from_fen(std::string("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"), false);
        for (const std::string& mv : tokenize(l.substr(l.find(" pv ") + 4))) {
            Move legal = legal_move(b, mv);
            ASSERT_NE(legal, NULL_MOVE) << mv << " in " << l;
            b.apply(legal);
        }
    }
    EXPECT_EQ(depth, 5);
    EXPECT_TRUE(mate_seen);
}

// MultiPV 3: every iteration ends with three lines, ranked 1 to 3, with three different first
// moves, their scores best first, each variation legal; the bestmove is the first line's.
TEST(Uci, MultiPvOfThreeRanksThreeLinesAnIteration) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1PN1PN2/PB2BPPP/2RQ1RK1 w - - 0 11",
        "2r3k1/1q3ppp/p3p3/1p1nP3/3P4/P2Q1N2/1P3PPP/2R3K1 w - - 0 25",
        "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
        "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
        "r1b1kb1r/pp3ppp/2n1pn2/q1pp4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQkq - 0 7",
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
        "3r2k1/8/8/8/8/8/5PPP/6K1 b - - 0 1",
        "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
        "8/5k2/8/8/8/8/1R6/4K3 w - - 0 1",
        "4k3/1Pn3p1/p4n2/3n4/4P1N1/8/8/R3K2R w KQ - 0 1",
        "3q3k/3r4/3r4/8/3p4/2B1N3/3R4/3RQ1K1 w - - 0 1",
        "8/8/1p1k4/p1p5/P1P5/1P1K4/8/8 w - - 0 1",
        "r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 b - - 0 8",
    };
    const int depth = 6;
    harness::Live_Garnock g;
    g.send("uci\nsetoption name MultiPV value 3\n");
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        const size_t from = g.out.size();
        g.send(std::string("position fen ") + fen + "\ngo depth " + std::to_string(depth) + "\n");
        ASSERT_TRUE(g.wait_for("bestmove", 120000, from)) << g.out.substr(from);
        const std::string out = g.out.substr(from);
        EXPECT_EQ(out.find("info string"), std::string::npos) << out;
        // Each iteration ends with its three lines together, the first of them the last
        // exact first line of its depth (a longer search may show lines before that).
        std::vector<Info> infos = infos_of(out);
        for (int d = 1; d <= depth; d++) {
            SCOPED_TRACE("depth " + std::to_string(d));
            size_t first = infos.size();
            for (size_t i = 0; i < infos.size(); i++)
                if (infos[i].depth == d && infos[i].multipv == 1 && infos[i].bound.empty()) first = i;
            ASSERT_LE(first + 3, infos.size());
            std::vector<std::string> firsts;
            for (size_t k = 0; k < 3; k++) {
                const Info& line = infos[first + k];
                EXPECT_EQ(line.depth, d);
                EXPECT_EQ(line.multipv, int(k) + 1);
                EXPECT_EQ(line.bound, "");
                EXPECT_GE(line.seldepth, d);
                EXPECT_GE(line.hashfull, 0);
                EXPECT_LE(line.hashfull, 1000);
                Board b = Board::from_fen(std::string(fen), false);
                std::vector<std::string> moves = tokenize(line.pv);
                ASSERT_FALSE(moves.empty());
                for (const std::string& mv : moves) {
                    Move legal = legal_move(b, mv);
                    ASSERT_NE(legal, NULL_MOVE) << mv << " in " << line.pv;
                    b.apply(legal);
                }
                EXPECT_EQ(std::count(firsts.begin(), firsts.end(), moves[0]), 0) << moves[0];
                firsts.push_back(moves[0]);
                if (k > 0) {
                    EXPECT_LE(score_value(line.score), score_value(infos[first + k - 1].score)) << line.score;
                }
            }
            if (d == depth) {
                EXPECT_EQ(bestmove_of(out, fen), firsts[0]);
            }
        }
    }
    g.send("quit\n");
    EXPECT_EQ(g.finish().status, 0);
}

// --- strength levels ------------------------------------------------------------------------

// The options that set a level, one row per level across the range.
std::vector<std::vector<std::string>> level_settings() {
    std::vector<std::vector<std::string>> rows;
    for (int elo : {1000, 1300, 1600, 1900, 1949})
        rows.push_back(
            {"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value " + std::to_string(elo)});
    for (int skill : {0, 10, 19}) rows.push_back({"setoption name Skill Level value " + std::to_string(skill)});
    return rows;
}

Strength_Level level_of(const std::vector<std::string>& set) {
    const std::string& last = set.back();
    const int n = std::stoi(last.substr(last.rfind(' ') + 1));
    return last.find("UCI_Elo") != std::string::npos ? Strength_Level::of_elo(n) : Strength_Level::of_skill(n);
}

// At every level a game's go ends with a legal bestmove within the level's nodes, and a mate
// in one is played.
TEST(Uci, EveryLevelPlaysALegalMoveAndTakesAMateInOne) {
    const char* positions[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    };
    const struct {
        const char* fen;
        const char* mate;
    } mates[] = {
        {"6k1/5ppp/8/8/8/1q6/5PPP/3R2K1 w - - 0 1", "d1d8"},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5f7"},
    };
    for (const auto& set : level_settings()) {
        SCOPED_TRACE(set.back());
        const Strength_Level level = level_of(set);
        ASSERT_TRUE(level.limited());
        for (const char* fen : positions) {
            std::string lines = "uci\n";
            for (const std::string& l : set) lines += l + "\n";
            harness::Result r = after_bestmove(
                lines + "position fen " + fen + "\ngo wtime 60000 btime 60000 winc 1000 binc 1000\n", 120000);
            bestmove_of(r.out, fen);
            for (const Info& i : infos_of(r.out)) EXPECT_LE(i.nodes, level.node_budget()) << i.depth;
        }
        for (const auto& m : mates) {
            std::string lines = "uci\n";
            for (const std::string& l : set) lines += l + "\n";
            harness::Result r =
                after_bestmove(lines + "position fen " + m.fen + "\ngo wtime 60000 btime 60000\n", 60000);
            EXPECT_EQ(bestmove_of(r.out, m.fen), m.mate);
        }
    }
}

// A level played with a fixed seed (--book-seed) plays the same game again in a new run; at
// the lowest level other seeds choose differently.
TEST(Uci, TheSameSeedPlaysTheSameGameAgain) {
    auto game_of = [](const std::string& seed) {
        harness::Live_Garnock g(false, "", {"--book-seed", seed});
        g.send("uci\nsetoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1000\n");
        std::string played;
        Board b = Board::start_position();
        for (int ply = 0; ply < 8; ply++) {
            const size_t from = g.out.size();
            g.send("position startpos" + (played.empty() ? "" : " moves" + played) + "\ngo wtime 60000 btime 60000\n");
            EXPECT_TRUE(g.wait_for("\nbestmove", 60000, from == 0 ? 0 : from - 1)) << g.out;
            const std::string move = bestmove_of(g.out.substr(from), b.to_fen());
            if (move.empty()) break;
            b.apply(legal_move(b, move));
            played += " " + move;
        }
        g.send("quit\n");
        EXPECT_EQ(g.finish().status, 0);
        return played;
    };
    const std::string first = game_of("17");
    EXPECT_EQ(game_of("17"), first);
    std::set<std::string> games = {first};
    for (const char* seed : {"1", "2", "3"}) games.insert(game_of(seed));
    EXPECT_GE(games.size(), 2u);
}

}  // namespace
