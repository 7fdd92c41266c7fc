// The program as a front end or a person sees it: scripted standard input, and the exact text
// that comes back on standard output and standard error.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "common/harness.h"

namespace {

// Builds the text the dtc command is expected to write, with the arguments in the order of the
// printed lines. Times are in milliseconds, so st 5 shows 5000, while the increment appears as it
// was typed: 12 stays 12. A value of -1 is what a field shows before a command sets it.
std::string dtc(const std::string& mode, int moves_ptc, int time_ptc, int increment, int fixed_time, int fixed_depth,
                int time_remaining, int moves_remaining) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "mode:            %s\nmoves_ptc:       %i\ntime_ptc:        %i\n"
                  "increment:       %i\nfixed_time:      %i\nfixed_depth:     %i\n"
                  "time_remaining:  %i\nmoves_remaining: %i\n",
                  mode.c_str(), moves_ptc, time_ptc, increment, fixed_time, fixed_depth, time_remaining,
                  moves_remaining);
    return text;
}

// This and the strings below are built at run time and used by the scripts table. Objects in one
// source file are initialized from top to bottom, so they must stay above the table; moved below
// it, they would be read before they exist.
const std::string DEFAULT_DTC = dtc("EXACT", -1, -1, -1, -1, -1, -1, -1);
const std::string START_FEN_LINE = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n";

// Compared character by character, so a command added to the help or a changed dot leader must be
// repeated here.
const std::string HELP_TEXT =
    "BLACK..........Set user to play black.\n"
    "DISP...........Print this position.\n"
    "DTC............Print time control settings.\n"
    "EVAL...........Print the static evaluation for this position.\n"
    "FEN............Print a FEN string for this position.\n"
    "FORCE..........Freeze the engine.\n"
    "GO.............Set the engine running.\n"
    "HELP...........Print a help message.\n"
    "?..............Interrupt the search and return to the command time.\n"
    "LEVEL..........Set time controls\n"
    "MOVE...........Make a move.\n"
    "MOVES..........Print a list of all legal moves.\n"
    "NEW............Start a new game.\n"
    "PLAYOTHER......Swap the sides played by the engine and the user.\n"
    "PLAYSELF.......Display play a computer vs. computer games.\n"
    "QUIT...........Quit Garnock.\n"
    "SD.............Set a fixed search depth limit.\n"
    "SETBOARD.......Set the board from a FEN string.\n"
    "ST.............Set a fixed time per move\n"
    "TIME...........Set time remaining on the clock.\n"
    "WHITE..........Set user to play white.\n";

// The order matters: done=0 comes first to ask the front end to wait, and done=1 last to say that
// the list is complete. With san=0 moves travel as e2e4, and with usermove=1 they follow that
// word, which is how the scripts below send them.
const std::string FEATURES =
    "feature done=0\n"
    "feature ping=1\n"
    "feature setboard=1\n"
    "feature playother=1\n"
    "feature san=0\n"
    "feature usermove=1\n"
    "feature time=1\n"
    "feature draw=1\n"
    "feature sigint=0\n"
    "feature sigterm=1\n"
    "feature reuse=1\n"
    "feature analyze=0\n"
    "feature myname=\"Garnock the Chess Engine! v. 508_RV\"\n"
    "feature colors=0\n"
    "feature ics=1\n"
    "feature name=1\n"
    "feature pause=1\n"
    "feature done=1\n";

const std::string GREETING =
    "tellicsnoalias set 1 Garnock the Chess Engine! v508_RV\n"
    "tellicsnoalias kibitz Garnock! v508_RV says hello!\n";

// The text has no line feed at its end, so that each use adds its own: one after disp, two in the
// file of pawn positions, where an empty line follows each display.
const std::string START_DISPLAY =
    "w KQkq - 0 1\n"
    "r n b q k b n r\n"
    "p p p p p p p p\n"
    ". . . . . . . .\n"
    ". . . . . . . .\n"
    ". . . . . . . .\n"
    ". . . . . . . .\n"
    "P P P P P P P P\n"
    "R N B Q K B N R";

// One run of the program: input is everything it reads, and out and err must match the two streams
// in full. Each script gets a process of its own, so no script depends on what another left
// behind. The name only labels a failure.
struct Script {
    const char* name;
    std::string input;
    std::string out;
    std::string err;
};

// The long line is 5000 characters, "ping " and 4995 x. The first piece read holds 4095 of them,
// which are the 5 of "ping " and 4090 x; the remaining 4995 - 4090 = 905 come back as an unknown
// command. A change to the size of the program's line buffer changes both numbers.
const std::string LONG_TAIL(905, 'x');
// The EPD differs from the game's own position after e4 e5: it has no en-passant square, where the
// FEN line below has e6, and it carries no move counters. If a refused epd command left its
// position behind, the next fen would show it.
const std::string E4_E5_EPD = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -";
const std::string E4_E5_FEN_LINE = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2\n";

// Threefold repetition counts positions reached by moves, not the one the game starts from. After
// eight knight moves the start position is on the board for the third time, yet fen follows with
// no draw; the ninth move, g1f3, brings its position up for the third time (moves 1, 5 and 9) and
// ends the game. The substr there cuts the four characters "0 1" and line feed to put the counters
// 8 and 5 in their place. Squares in the apply reports count from a1 = 0 along the ranks, so e2 is
// 12 and e4 is 28.
const std::vector<Script> scripts = {
    {"help", "help\n", HELP_TEXT, ""},
    {"help ignores its arguments, any case", "Help me please\n", HELP_TEXT, ""},
    {"protover", "protover 2\n", FEATURES, ""},
    {"ping", "ping 7\nPING 3\nPing;8\n", "pong 7\npong 3\npong 8\n", ""},
    {"unknown words keep their case", "news\nNeWs\nne\n",
     "Unrecognized command: news\nUnrecognized command: NeWs\nUnrecognized command: ne\n", ""},
    {"empty lines, blanks and semicolons do nothing", "\n   \n;;; ;\n\t\nping 1\n", "pong 1\n", ""},
    {"a carriage return before the line feed is white space", "ping 5\r\n\r\n", "pong 5\n", ""},
    {"a last line without its line feed still runs", "ping 9", "pong 9\n", ""},
    {"only the first word is a command", "new;go\nfen\n", START_FEN_LINE, ""},
    {"quit ends the program", "quit\nping 1\n", "", ""},
    {"end of input ends quietly", "", "", ""},
    {"a 5000-character line runs as two", "ping " + std::string(4995, 'x') + "\n",
     "pong " + std::string(4090, 'x') + "\nUnrecognized command: " + LONG_TAIL + "\n", ""},
    {"setboard and fen round trip", "setboard 8/8/8/8/8/8/8/K6k w - - 0 1\nfen\n", "8/8/8/8/8/8/8/K6k w - - 0 1\n", ""},
    {"disp", "disp\n", START_DISPLAY + "\n", ""},
    {"black and white set the side to move", "black\nfen\nwhite\nfen\n",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1\n" + START_FEN_LINE, ""},
    {"hash of the start position", "hash\n", "8035752306386334587\n", ""},
    {"dtc after start-up", "dtc\n", DEFAULT_DTC, ""},
    {"st takes seconds", "st 5\ndtc\n", dtc("EXACT", -1, -1, -1, 5000, -1, -1, -1), ""},
    {"time takes centiseconds", "time 12345\ndtc\n", dtc("EXACT", -1, -1, -1, -1, -1, 123450, -1), ""},
    {"sd", "sd 3\ndtc\n", dtc("EXACT", -1, -1, -1, -1, 3, -1, -1), ""},
    {"level with moves, minutes and increment", "level 40 5 0\ndtc\n",
     dtc("CONVENTIONAL", 40, 300000, 0, -1, -1, 300000, 40), ""},
    {"level with an increment is ics", "level 0 2:30 12\ndtc\n", dtc("ICS", 0, 150000, 12, -1, -1, 150000, -1), ""},
    {"level with seconds only", "level 40 :30 0\ndtc\n", dtc("CONVENTIONAL", 40, 30000, 0, -1, -1, 30000, 40), ""},
    {"level after st drops the fixed time, sd survives", "sd 4\nst 5\nlevel 40 5 0\ndtc\n",
     dtc("CONVENTIONAL", 40, 300000, 0, -1, 4, 300000, 40), ""},
    {"level with two arguments changes nothing", "level 40 5\ndtc\n", DEFAULT_DTC, ""},
    {"level with a move count that is not a number is refused", "level 4x 5 0\ndtc\n",
     "Error (bad number of moves): 4x\n" + DEFAULT_DTC, ""},
    {"level with huge numbers holds them at the int range", "level 1 99999999999 0\ndtc\n",
     dtc("CONVENTIONAL", 1, 2147483647, 0, -1, -1, 2147483647, 1), ""},
    {"st with a huge number of seconds", "st 99999999999\ndtc\n", dtc("EXACT", -1, -1, -1, 2147483647, -1, -1, -1), ""},
    {"commands missing their argument say so and change nothing",
     "perft\ndiv\nsd\nST\ntime\nping\nmove\nusermove\ndtc\nfen\n",
     "Error (missing argument): perft\nError (missing argument): div\n"
     "Error (missing argument): sd\nError (missing argument): ST\n"
     "Error (missing argument): time\nError (missing argument): ping\n"
     "Error (missing argument): move\nError (missing argument): usermove\n" +
         DEFAULT_DTC + START_FEN_LINE,
     ""},
    {"perft 0 writes nothing", "perft 0\nperft -3\n", "", ""},
    {"after force a user move gets no reply", "new\nforce\nusermove e2e4\nfen\n",
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n", ""},
    {"apply stops the engine", "new\napply e4\nfen\n", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n",
     "[Move from 12 => 28 WHITE PAWN NULL_KIND NULL_KIND 0]\n"},
    {"apply e4 e5 Nf3", "apply e4 e5 Nf3\nfen\n", "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2\n",
     "[Move from 12 => 28 WHITE PAWN NULL_KIND NULL_KIND 0]\n"
     "[Move from 52 => 36 BLACK PAWN NULL_KIND NULL_KIND 0]\n"
     "[Move from 6 => 21 WHITE KNIGHT NULL_KIND NULL_KIND 0]\n"},
    {"apply without arguments", "apply\nfen\n", START_FEN_LINE, ""},
    {"fool's mate is announced after the mating move",
     "new\nforce\nusermove f2f3\nusermove e7e5\nusermove g2g4\nusermove d8h4\ngo\nfen\n",
     "0-1 {Black mates}\nrnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3\n", ""},
    {"white mates", "setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1\nmove d1d8\n", "1-0 {White mates}\n", ""},
    {"a stalemate by a user move is a draw", "setboard k7/8/2K5/8/8/8/8/1Q6 w - - 0 1\nusermove b1b6\n",
     "1/2-1/2 {Draw}\n", ""},
    {"the hundredth quiet half-move is a draw", "setboard k7/8/8/8/8/8/8/K6R w - - 99 80\nusermove h1h2\n",
     "1/2-1/2 {Draw}\n", ""},
    {"a pawn move resets the fifty-move count", "setboard k7/8/8/8/8/8/P7/K6R w - - 99 80\nusermove a2a3\nfen\n",
     "k7/8/8/8/8/P7/8/K6R b - - 0 80\n", ""},
    {"threefold repetition by user moves is a draw",
     "new\nforce\nusermove g1f3\nusermove g8f6\nusermove f3g1\nusermove f6g8\n"
     "usermove g1f3\nusermove g8f6\nusermove f3g1\nusermove f6g8\nfen\nusermove g1f3\n",
     START_FEN_LINE.substr(0, START_FEN_LINE.size() - 4) + "8 5\n1/2-1/2 {Draw}\n", ""},
    {"illegal and unreadable user moves are refused",
     "usermove e2e5\nusermove zz\nusermove e7e5\nusermove e2\nmove e1g1\nusermove a1a1\n"
     "usermove e2e4q\nusermove e2e4e5\nusermove i2i4\nfen\n",
     "Illegal move: e2e5\nIllegal move: zz\nIllegal move: e7e5\nIllegal move: e2\nIllegal move: e1g1\n"
     "Illegal move: a1a1\nIllegal move: e2e4q\nIllegal move: e2e4e5\nIllegal move: i2i4\n" +
         START_FEN_LINE,
     ""},
    {"a move into check is refused", "setboard 4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1\nusermove e2c3\nfen\n",
     "Illegal move: e2c3\n4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1\n", ""},
    {"promotions need their piece", "setboard 8/4P3/8/8/8/8/k7/4K3 w - - 0 1\nusermove e7e8\nusermove e7e8n\nfen\n",
     "Illegal move: e7e8\n4N3/8/8/8/8/8/k7/4K3 b - - 0 1\n", ""},
    {"moves in generation order", "moves\n",
     "a3\na4\nb3\nb4\nc3\nc4\nd3\nd4\ne3\ne4\nf3\nf4\ng3\ng4\nh3\nh4\nNa3\nNc3\nNf3\nNh3\n", ""},
    {"moves marks the pinned piece's moves illegal", "setboard 4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1\nmoves\n",
     "Nc1 <illegal>\nNg1 <illegal>\nNc3 <illegal>\nNg3 <illegal>\nNd4 <illegal>\nNf4 <illegal>\n"
     "Kd1\nKf1\nKd2\nKf2\n",
     ""},
    {"attacks maps the side not to move", "attacks\n", "",
     ". . . . . . . . \n. . . . . . . . \nX X X X X X X X \n. . . . . . . . \n"
     ". . . . . . . . \n. . . . . . . . \n. . . . . . . . \n. . . . . . . . \n\n"},
    {"xboard greets the server", "xboard\n", GREETING, ""},
    {"accepted-and-ignored words",
     "accepted\nanalyze\nbk\ncomputer\ndraw\nedit\nhint\nics\nname x\n"
     "nopost\npause\npost\nrandom\nrating 1 2\nrejected\nresult 1-0\nresume\nvariant\notim 5\n"
     "?\nqmark\nhard\neasy\ngenpsq\ngenmstats\nfen\n",
     START_FEN_LINE, ""},
    // Bad text ends its command only: one error line, the position unchanged, the loop going on.
    {"a bad piece letter", "setboard 8/8/x/8/8/8/8/K6k w - - 0 1\nfen\nping 1\n",
     "Error (Failure in to_kind): setboard 8/8/x/8/8/8/8/K6k w - - 0 1\n" + START_FEN_LINE + "pong 1\n", ""},
    {"a position without both kings", "setboard 8/8/8/8/8/8/8/K7 w - - 0 1\nfen\n",
     "Error (Bad position: each side needs a king): setboard 8/8/8/8/8/8/8/K7 w - - 0 1\n" + START_FEN_LINE, ""},
    {"setboard without a position", "setboard\nfen\n",
     "Error (Bad position: each side needs a king): setboard\n" + START_FEN_LINE, ""},
    {"the error line drops the blanks and carriage return that end the line",
     "setboard 8/8/8/8/8/8/8/K7 w - - 0 1 \r\n",
     "Error (Bad position: each side needs a king): setboard 8/8/8/8/8/8/8/K7 w - - 0 1\n", ""},
    // A game in progress outlives each of them: the position, the clock (which a best-move
    // check before the bad EPD opcode would have reset) and the moves a takeback needs.
    {"a game survives bad text",
     "new\nforce\nusermove e2e4\nusermove e7e5\nst 7\n"
     "setboard 8/8/x/8/8/8/8/K6k w - - 0 1\nfen\n"
     "apply Nf3 Nc6 Nxz9\nfen\n"
     "epd " +
         E4_E5_EPD +
         " bm Nf3 D10 5\nfen\n"
         "setboard 8/8/8/8/8/8/8/K7 w - - 0 1\nfen\n"
         "dtc\nremove\nfen\nquit\nping 1\n",
     "Error (Failure in to_kind): setboard 8/8/x/8/8/8/8/K6k w - - 0 1\n" + E4_E5_FEN_LINE +
         "Error (from_san: failed parsing Nxz9): apply Nf3 Nc6 Nxz9\n" + E4_E5_FEN_LINE +
         "Error (Bad format in D<digit> opcode): epd " + E4_E5_EPD + " bm Nf3 D10 5\n" + E4_E5_FEN_LINE +
         "Error (Bad position: each side needs a king): setboard 8/8/8/8/8/8/8/K7 w - - 0 1\n" + E4_E5_FEN_LINE +
         dtc("EXACT", -1, -1, -1, 7000, -1, -1, -1) + START_FEN_LINE,
     "Error parsing a SAN string: Nxz9\nw KQkq - 2 3\n"
     "r . b q k b n r\np p p p . p p p\n. . n . . . . .\n. . . . p . . .\n"
     ". . . . P . . .\n. . . . . N . .\nP P P P . P P P\nR N B Q K B . R\n"},
    // The SAN reader's own report stays on standard error; the error line goes to the front end.
    {"a bad SAN move", "apply Nxf3\nfen\n", "Error (from_san: failed parsing Nxf3): apply Nxf3\n" + START_FEN_LINE,
     "Error parsing a SAN string: Nxf3\n" + START_DISPLAY + "\n"},
};

TEST(Program, AnswersEachScriptWithItsExactText) {
    // In the script where a game survives bad text, apply fails at its third move, and the two
    // good moves before it must go as well: fen still shows the position after e4 e5, and no move
    // report reaches standard error. The display there comes from the position in which Nxz9 was
    // read, two half-moves further on. The remove at the end takes back both half-moves, one for
    // each side, which works only if the history is whole.
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.name);
        harness::Result r = harness::run_garnock(s.input, 30000);
        EXPECT_EQ(r.out, s.out);
        EXPECT_EQ(r.err, s.err);
        // Holds for scripts that end without quit and for those that drew error lines: neither the
        // end of input nor a refused command changes the exit status.
        EXPECT_EQ(r.status, 0);
    }
}

// The reader refuses placements that would put pieces off the board or twice on a square;
// whatever its words, the refusal is one error line, never a crash, and the game goes on.
TEST(Program, MalformedPositionsAreRefusedWithAnErrorLine) {
    // The message is what must stand between the brackets of the error line. A rank overflows in
    // two ways, by a digit (9) and by nine piece letters, and both must give the same words.
    const struct {
        const char* fen;
        const char* message;
    } cases[] = {
        {"9/8/8/8/8/8/8/K6k w - - 0 1", "Bad FEN: rank 8 has more than eight squares"},
        {"8/8/8/8/8/8/8/8/K6k w - - 0 1", "Bad FEN: more than eight ranks"},
        {"KKKKKKKKK/8/8/8/8/8/8/7k w - - 0 1", "Bad FEN: rank 8 has more than eight squares"},
        {"8/8/8/8/8/8/8/K6k w - z9 0 1", "Bad FEN: en-passant field \"z9\" is not a square"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        // Kept in one string because the error line repeats the command exactly as it was sent.
        const std::string line = std::string("setboard ") + c.fen;
        // The move e2e4 comes first so that the position kept is not the start position. A refusal
        // that reset the board would otherwise look the same as one that left it alone.
        harness::Result r = harness::run_garnock("new\nforce\nusermove e2e4\n" + line + "\nfen\nquit\n");
        EXPECT_EQ(r.out, "Error (" + std::string(c.message) + "): " + line + "\n" +
                             "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

TEST(Program, PerftWritesOneTimedLinePerDepth) {
    harness::Result r = harness::run_garnock("perft 3\n");
    std::vector<std::string> lines = harness::lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    // The counts are right-aligned in nine columns, so the blanks are part of the expected text.
    // The numbers are the known leaf counts of the start position at depths 1 to 3.
    const char* counts[] = {"       20", "      400", "     8902"};
    for (int i = 0; i < 3; i++) {
        std::string head = "perft (" + std::to_string(i + 1) + ") = " + counts[i] + ", ";
        EXPECT_EQ(lines[i].substr(0, head.size()), head);
        // The time differs from run to run, so only its shape is checked: at least two columns
        // before the point and two digits after it, as in " 0.01 seconds" or "12.34 seconds".
        EXPECT_TRUE(std::regex_match(lines[i].substr(head.size()), std::regex("( [0-9]|[0-9]{2,})\\.[0-9]{2} seconds")))
            << lines[i];
    }
    EXPECT_EQ(r.err, "");
}

TEST(Program, DumpPgnReadsAllPgnGameByGame) {
    // mkdtemp writes the unique name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/garnock_dumppgn_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/all.pgn";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(
        "[Event \"First\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n\n"
        "[Event \"Second\"]\n[Result \"1/2-1/2\"]\n\n1. d4 d5 1/2-1/2\n",
        f);
    std::fclose(f);
    // The command takes no file name, so the run is given the directory in which all.pgn was just
    // written.
    harness::Result r = harness::run_garnock("dumppgn\n", 30000, dir);
    // Each "Reading" line is followed by the Event tag of the game read before it.
    EXPECT_EQ(r.out,
              "Reading a game...\nFinished a game.\n\n"
              "Reading a game...\nFirstFinished a game.\n\n"
              "Reading a game...\nSecondNull game.\n");
    EXPECT_EQ(r.status, 0);
    // rmdir removes only an empty directory, so the file has to go first.
    std::remove(path.c_str());
    rmdir(dir);
}

// No file can be made in /proc, not even by root: the dump is refused before it plays a move.
TEST(Program, DumpPawnsWhereItCannotWriteIsRefused) {
    harness::Result r = harness::run_garnock("dumppawns\nfen\n", 30000, "/proc");
    EXPECT_EQ(r.out, "Error (Cannot open pawn_struct for writing): dumppawns\n" + START_FEN_LINE);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(Program, DumpPgnWithoutAFileReadsNoGame) {
    char dir[] = "/tmp/garnock_nopgn_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    harness::Result r = harness::run_garnock("dumppgn\nping 2\n", 30000, dir);
    // A missing file ends the command in the same way as running out of games does, and ping shows
    // that the session reads on.
    EXPECT_EQ(r.out, "Reading a game...\nNull game.\npong 2\n");
    EXPECT_NE(r.err, "");  // the reader says which file it could not open
    EXPECT_EQ(r.status, 0);
    rmdir(dir);
}

TEST(Program, GenpsqOnAnEmptyFileWritesTheWholeFrame) {
    char dir[] = "/tmp/garnock_genpsq_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/empty.pgn";
    // Opening for writing and closing at once leaves a file of length zero, so the command has a
    // file to open but no game to count.
    std::fclose(std::fopen(path.c_str(), "w"));
    harness::Result r = harness::run_garnock("genpsq " + path + "\n");
    std::vector<std::string> lines = harness::lines_of(r.out);
    ASSERT_FALSE(lines.empty());
    // The output is a C++ array definition. Only its first and last lines are fixed here; the
    // values between them are left unchecked.
    EXPECT_EQ(lines.front(), "const int Eval::piece_square_table[6][64] =");
    EXPECT_EQ(lines.back(), "};");
    std::remove(path.c_str());
    rmdir(dir);
}

TEST(Program, DumpPawnsWritesOneLineOfPawnsPerPosition) {
    char dir[] = "/tmp/garnock_dumppawns_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // A live session is needed because run_garnock waits for the program to end, and this command
    // does not end by itself.
    harness::Live_Garnock g(false, dir);
    g.send("dumppawns\n");
    // The command never returns: let it play a few positions, then stop it.
    ASSERT_TRUE(g.wait_for(START_DISPLAY + "\n\n", 20000));
    // The program is stopped from outside, so its exit status says nothing and is not checked.
    harness::Result r = g.kill_now();
    EXPECT_EQ(r.out.substr(0, START_DISPLAY.size() + 2), START_DISPLAY + "\n\n");

    std::string path = std::string(dir) + "/pawn_struct";
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[1024];
    // Only the first line is read, since the kill may cut the file off in the middle of a later
    // one. A line is 128 entries of two characters and a line feed, 257 in all, so the buffer
    // holds it whole.
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    std::fclose(f);
    std::string expected;
    // White's 64 squares come first, then Black's, counted from a1 = 0. White's pawns stand on 8
    // to 15, the second rank, and Black's on 48 to 55, the seventh.
    for (int sq = 0; sq < 64; sq++) expected += sq >= 8 && sq < 16 ? "1 " : "0 ";
    for (int sq = 0; sq < 64; sq++) expected += sq >= 48 && sq < 56 ? "1 " : "0 ";
    EXPECT_EQ(std::string(line), expected + "\n");
    std::remove(path.c_str());
    rmdir(dir);
}

}  // namespace

namespace {

// A reader of the replies that has gone away must not end the program by a signal: the
// writes fail, and the program ends as usual at the end of its input.
TEST(Program, RepliesToAClosedReaderDoNotEndTheProgram) {
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child takes the pipes as its standard input and output and then closes the original
    // descriptors. If it kept in[1], it would hold the writing end of its own input open and never
    // see that input end.
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        execl(GARNOCK_BIN, GARNOCK_BIN, (char*)nullptr);
        // Reached only when execl fails. _exit leaves without running the exit handlers or
        // flushing the buffers copied from the test process, and 127 then fails the status check
        // below.
        _exit(127);
    }
    // With out[0] closed here and in the child, the reply pipe has no reader left. This is done
    // before the script is sent, so even the first reply meets a closed pipe; by default such a
    // write raises SIGPIPE, which ends a process.
    close(in[0]);
    close(out[1]);
    close(out[0]);  // nobody reads the replies
    const std::string script = "help\nprotover 2\nperft 3\n";
    ASSERT_EQ(write(in[1], script.data(), script.size()), ssize_t(script.size()));
    // The script has no quit, so closing the last writing end is what ends the input. Without it
    // waitpid would wait for ever.
    close(in[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    // A death by signal has no exit status, so -1 stands in for it and the comparison fails.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

}  // namespace
