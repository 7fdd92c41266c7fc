// The UCI dialect through the real program, a session at a time compared as text: the
// handshake, positions read back through the debug report, moves in and out, refused positions,
// lines and option values, and a position line that holds a whole long game.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "common/harness.h"
#include "common/positions.h"
#include "program.h"

namespace {

using uci_test::bestmove_of;
using uci_test::normalize;

// The full answer to the command uci, down to uciok. It stands at the head of the expected text of
// every script below, because each of them sends uci first, so an option added, dropped, moved or
// given another default fails them all until this text follows. The ranges here are written out
// again in the refusal messages of the option scripts: a Hash maximum other than 2048, for
// instance, also changes the text expected for the value 2049.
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
    "option name UCI_ShowWDL type check default false\n"
    "option name UCI_Chess960 type check default false\n"
    "option name SyzygyPath type string default <empty>\n"
    "option name SyzygyProbeDepth type spin default 1 min 1 max 100\n"
    "option name Syzygy50MoveRule type check default true\n"
    "option name SyzygyProbeLimit type spin default 7 min 0 max 7\n"
    "uciok\n";

// One session with the program. The fields are filled in this order by the braces in the table
// below, so a new field belongs at the end or every row has to change.
struct Script {
    // Shown by the trace when a comparison fails. All scripts run inside a single test, so this
    // text is the one thing that tells which session went wrong.
    const char* name;
    // Everything the program is sent, each command ended by its own newline. Only one script sends
    // quit before its end; the others just stop after the last command, and the session still has
    // to finish by itself with status 0.
    std::string input;
    // What must come back, in the form normalize leaves. An info line with a variation is cut down
    // to its depth and moves, as in "info depth 1 pv e1c1", while the line of a side without moves
    // keeps its score, as in "info depth 0 score mate 0". All other text is compared as the
    // program wrote it, with replies in the order of the commands.
    std::string out;
};

// Two ways are used to see which position the program holds. With debug on, an accepted position
// comes back as a FEN; otherwise a search held to one move shows it: after the malformed FEN, d7d5
// can be played only if the position after d2d4, with Black to move, is still there. The Hash rows
// show the rounding: 24 MB gives 1048576 slots, which is 24 bytes each; at that size 1 MB has room
// for 43690 and gets 32768, the next power of two down.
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
     "setoption Hash value 3\nsetoption\nsetoption name\nsetoption name value 3\n"
     "setoption name Move Overhead value -1\n"
     "setoption name move overhead value 5001\nsetoption name Move Overhead value 3ms\n"
     "setoption name UCI_AnalyseMode value 1\n",
     HANDSHAKE + "info string option Hash unchanged: Hash takes a whole number of megabytes from 1 to 2048\n"
                 "info string option Hash unchanged: Hash takes a whole number of megabytes from 1 to 2048\n"
                 "info string option Hash unchanged: Hash takes a whole number of megabytes from 1 to 2048\n"
                 "info string option Hash unchanged: Hash takes a whole number of megabytes from 1 to 2048\n"
                 "info string option Ponder unchanged: Ponder takes true or false\n"
                 "info string unknown option: NoSuch\ninfo string setoption needs a name\n"
                 "info string setoption needs a name\n"
                 "info string setoption needs a name after \"name\"\n"
                 "info string setoption needs a name after \"name\"\n"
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

    // Chess960: castles in and out as the king taking its own rook, X-FEN out.
    {"Chess960 castles in, from Shredder-FEN",
     "uci\nsetoption name UCI_Chess960 value true\ndebug on\n"
     "position fen 1r2k2r/8/8/8/8/8/8/1R2K2R w BHbh - 0 1 moves e1b1 e8h8\n",
     HANDSHAKE + "info string position 1r3rk1/8/8/8/8/8/8/2KR3R w - - 2 2\n"},
    {"Chess960 castles out",
     "uci\nsetoption name UCI_Chess960 value true\nposition fen 1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1\n"
     "go depth 1 searchmoves e1b1\nposition fen 4k3/8/8/8/8/8/8/RK5R w KQ - 0 1\ngo depth 1 searchmoves b1h1\n",
     HANDSHAKE + "info depth 1 pv e1b1\nbestmove e1b1\ninfo depth 1 pv b1h1\nbestmove b1h1\n"},
    {"the standard start under Chess960 castles as the king taking its rook",
     "uci\nsetoption name UCI_Chess960 value true\ndebug on\n"
     "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1\n"
     "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1\n",
     HANDSHAKE + "info string position r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4\n"
                 "info string position refused, illegal move: e1g1\n"},
    {"without the option a Chess960 FEN is refused as in standard chess, and so after turning it off",
     "uci\ndebug on\nposition fen 1r2k1r1/8/8/8/8/8/8/1R2K1R1 w BGbg - 0 1\n"
     "position fen 1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1\n"
     "setoption name UCI_Chess960 value true\nsetoption name UCI_Chess960 value false\n"
     "position fen 1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1\n"
     "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1h1\n",
     HANDSHAKE + "info string position refused, bad FEN: castling field BGbg is not - or some of KQkq\n"
                 "info string position refused, impossible position: castling right K without the king on e1 and the "
                 "rook on h1\n"
                 "info string position refused, impossible position: castling right K without the king on e1 and the "
                 "rook on h1\n"
                 "info string position refused, illegal move: e1h1\n"},
    {"Chess960 castling fields that fit no rook are refused, the last good position stays",
     "uci\nsetoption name UCI_Chess960 value true\ndebug on\nposition fen 4k3/8/8/8/8/8/8/RK5R w KQ - 0 1\n"
     "position fen 4k3/8/8/8/8/8/8/R3K3 w K - 0 1\nposition fen 4k3/8/8/8/8/8/8/RR2K3 w AB - 0 1\n"
     "position fen 4k3/8/8/8/8/8/8/R3K2R w KQI - 0 1\nposition fen 4k3/8/8/8/8/8/8/R3K2R w KC - 0 1\n"
     "go depth 1 searchmoves b1a1\n",
     HANDSHAKE + "info string position 4k3/8/8/8/8/8/8/RK5R w KQ - 0 1\n"
                 "info string position refused, bad FEN: castling field K: K names no white rook on the king's rank "
                 "towards the h-file\n"
                 "info string position refused, bad FEN: castling field AB: the white king on e1 is not between its "
                 "rooks on a1 and b1\n"
                 "info string position refused, bad FEN: castling field KQI is not - or some of KQkq and the rooks' "
                 "files A-H, a-h\n"
                 "info string position refused, bad FEN: castling field KC: C names no white rook on c1\n"
                 "info depth 1 pv b1a1\nbestmove b1a1\n"},
};

// Takes the table row by row and compares whole outputs, not fragments, so an extra line, a
// missing one or two in the wrong order fails just as a wrong word does.
TEST(Uci, AnswersEachScriptWithItsExactText) {
    // The checks in the loop are EXPECTs, which let the loop go on after a failure, so one run
    // lists every script that differs.
    for (const Script& s : scripts) {
        // The trace lasts until the end of this pass of the loop, so a failure is reported under
        // its own script's name and not under an earlier one.
        SCOPED_TRACE(s.name);
        // Every script has a run of its own. Options, debug mode and the position set by one row
        // are therefore not there for the next, and rows can be added, removed or reordered
        // freely, but each has to send uci and turn debug on for itself.
        harness::Result r = harness::run_garnock(s.input, 60000);
        // The raw info lines carry node counts, times and speeds that vary with the machine or
        // with any change to the search, so the output is normalized before it is compared. The
        // expected text is not passed through normalize and has to be written in that reduced form
        // already.
        EXPECT_EQ(normalize(r.out), s.out);
        // A program that wrote all the right text and then crashed on its way out would pass the
        // comparison above; the exit status catches that, both after quit and where the input
        // simply ends.
        EXPECT_EQ(r.status, 0);
    }
}

// A game of random legal moves from the start that never runs into a position without one:
// its moves in coordinate form, and the position it ends in.
std::string random_game(int plies, unsigned seed, Board& end) {
    // A fixed seed gives the same game on every run with the same library, so a failure can be
    // repeated. The standard fixes the numbers mt19937 yields but not how std::shuffle uses them,
    // so another standard library may play another game; callers should rely on the returned moves
    // and end position, not on a particular game.
    std::mt19937 rng(seed);
    Board b = start_board();
    // Each move is added with a blank in front, as in " e2e4 e7e5", so the text can follow the
    // word moves directly. With no plies it stays empty.
    std::string moves;
    for (int ply = 0; ply < plies; ply++) {
        // This list is not empty on any pass: the starting position has 20 moves, and a later
        // position is reached only by a move that was seen to leave a reply.
        std::vector<Move> legal = legal_moves(b);
        // Shuffling first and then taking the first move that passes the test below gives every
        // acceptable move the same chance, without having to collect the acceptable ones.
        std::shuffle(legal.begin(), legal.end(), rng);
        // Looks for a move after which the other side can still play. A mating or stalemating move
        // is passed over for the next in the shuffled order, since it would end the game before
        // the wanted length. Draws by repetition or by the fifty-move count are not looked at, so
        // the game may run on past them.
        auto next = std::find_if(legal.begin(), legal.end(), [&](const Move& m) {
            // The move is tried on a copy, because b has to stay the position before the move for
            // the remaining candidates and for writing the chosen move down.
            Board child = b;
            child.apply(m);
            // No reply means checkmate or stalemate; both stop the game, so there is no need to
            // tell them apart.
            return !legal_moves(child).empty();
        });
        // This happens if every legal move mates or stalemates. An ASSERT cannot be used here: on
        // failure it returns without a value, which does not compile in a function that returns a
        // string. So the failure is recorded and the next line leaves the loop.
        EXPECT_NE(next, legal.end()) << "the random game ran into a dead end at ply " << ply;
        // Leaves before next is dereferenced, which would be undefined at the end of the list. The
        // game is then shorter than asked for, but its moves and end position still agree.
        if (next == legal.end()) break;
        // The text has to be made before the move is applied, since to_calg works on the position
        // the move is played from. Swapping this line with the next would have it read a board
        // where the piece has already moved.
        moves += " " + b.to_calg(*next);
        b.apply(*next);
    }
    // Set once, after the loop, so whatever the caller's board held before is replaced, also when
    // the loop stopped early or ran no plies at all.
    end = b;
    // Playing these moves from the start position leads to the board just stored in end; the test
    // below depends on that match.
    return moves;
}

// A whole game on one line, far beyond the 4,095 characters of a console line, is read whole:
// it once came in pieces, the position was refused and the next go answered for the old one.
TEST(Uci, APositionLineOfAThousandPliesIsPlayedWhole) {
    // Filled by random_game and used as the reference: the position the program reports has to be
    // this one.
    Board end;
    // The first number is the length in plies, the second the seed. A thousand plies are needed
    // for the length of the line, not for the chess in them.
    const std::string moves = random_game(1000, 20, end);
    // No blank is written after moves because the game's text begins with one. The opening words
    // take 23 characters and each move at least 5 with its blank, so 1000 plies make 5023 or more
    // before the newline; promotions add one letter each.
    const std::string line = "position startpos moves" + moves + "\n";
    // Makes sure the line really is longer than a console line before anything is concluded from
    // it. A game cut short by a dead end could fall below that, and the test would then pass
    // without testing what it is for: with moves of four letters it takes at least 896 plies to
    // get over 4500.
    ASSERT_GT(line.size(), 4500u);
    // The live form keeps the input open while the output is awaited. The search below needs that,
    // since the end of input could cut it short.
    harness::Live_Garnock g;
    // Debug has to be on before the position line arrives, or the program would not report the
    // position checked below. The go in the same batch shows that the command after the long line
    // is still read as a command of its own.
    g.send("uci\ndebug on\n" + line + "go depth 3\n");
    // Waits for the search to answer before quit is sent, so quit cannot interrupt it. ASSERT ends
    // the test here, since the later checks need a complete answer, and the message shows only the
    // first 2000 characters of the output.
    ASSERT_TRUE(g.wait_for("bestmove", 120000)) << g.out.substr(0, 2000);
    // A second overlong line, this time a short command followed by 10000 blanks. It has to count
    // as one isready with nothing after it; quit then follows as a separate line.
    g.send("isready" + std::string(10000, ' ') + "\nquit\n");
    harness::Result r = g.finish();
    // Compares the whole FEN, so castling rights, en-passant square and counters have to agree as
    // well as the pieces. The newline is part of the text sought because a FEN ends in the move
    // number, 501 after 1000 plies: without it a longer number beginning with the same digits
    // would match too.
    EXPECT_NE(r.out.find("info string position " + end.to_fen() + "\n"), std::string::npos) << r.out.substr(0, 2000);
    // Together with the next check this rules out a line read in pieces. A cut in the middle of a
    // move leaves a fragment that is no legal move, and the position would be refused for it.
    EXPECT_EQ(r.out.find("refused"), std::string::npos);
    // The rest of a cut line would be taken as a new command and start with a move, which is no
    // command word and would be reported as unknown.
    EXPECT_EQ(r.out.find("unknown command"), std::string::npos);
    // The answer is read against the position the game ends in, the one go was sent for, and not
    // against the start. No particular move is expected, so the value returned is not used.
    bestmove_of(r.out, end.to_fen());
    // The text readyok and its newline are 8 characters, so this checks that the reply to the
    // padded isready is the very last output and that the blanks brought nothing after it. The
    // substr cannot start before the beginning of the output: bestmove alone, awaited above,
    // already has 8 characters.
    EXPECT_EQ(r.out.substr(r.out.size() - 8), "readyok\n");
    // The session ended through quit, after two overlong lines, and must still close normally.
    EXPECT_EQ(r.status, 0);
}

}  // namespace
