// The book as a front end sees it: the real program started with the book options, scripted
// standard input, and the exact text that comes back.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "book_files.h"
#include "common/harness.h"
#include "common/positions.h"

namespace {

using harness::Live_Garnock;
using harness::run_garnock;

const std::string BOOK = GARNOCK_TEST_DATA "/small_book.bin";
const std::string GREETING =
    "tellicsnoalias set 1 Garnock the Chess Engine! v508_RV\n"
    "tellicsnoalias kibitz Garnock! v508_RV says hello!\n";

std::string dtc_clock(int time_remaining, int moves_remaining) {
    return "mode:            CONVENTIONAL\nmoves_ptc:       40\ntime_ptc:        300000\n"
           "increment:       0\nfixed_time:      -1\nfixed_depth:     -1\n"
           "time_remaining:  " +
           std::to_string(time_remaining) + "\nmoves_remaining: " + std::to_string(moves_remaining) + "\n";
}

// The book's only move after 1. d4 comes back at once: no search runs (no position line, no
// iteration table on standard output, no time allotment on standard error), and the clock
// is charged one move.
TEST(BookSession, PlaysTheBookMoveAtOnceAndChargesTheClock) {
    Live_Garnock g(false, "", {"--book", BOOK});
    g.send("xboard\nnew\nlevel 40 5 0\nusermove d2d4\n");
    ASSERT_TRUE(g.wait_for("move e7e6\n", 30000)) << g.out;
    g.send("dtc\n");
    ASSERT_TRUE(g.wait_for("moves_remaining: ", 10000)) << g.out;
    harness::Result r = g.finish();
    size_t clock = r.out.find("time_remaining:  ") + 17;
    int left = std::stoi(r.out.substr(clock));
    EXPECT_LE(left, 300000);
    EXPECT_GE(left, 0);
    EXPECT_EQ(r.out, GREETING + "move e7e6\n" + dtc_clock(left, 39));
    EXPECT_EQ(r.err, "");
}

// After a takeback the book answers again from the restored position; a line sent while
// out of the book reaches the same book move once the game is back in it.
TEST(BookSession, AnswersFromTheBookAgainAfterATakeback) {
    Live_Garnock g(false, "", {"--book", BOOK});
    g.send("xboard\nnew\nsd 2\nusermove d2d4\n");
    ASSERT_TRUE(g.wait_for("move e7e6\n", 30000)) << g.out;
    size_t from = g.out.size();
    g.send("remove\nusermove d2d4\n");
    ASSERT_TRUE(g.wait_for("move e7e6\n", 30000, from)) << g.out.substr(from);
    from = g.out.size();
    g.send("usermove d1d3\n");  // out of the book: the engine searches
    ASSERT_TRUE(g.wait_for("move ", 30000, from)) << g.out.substr(from);
    ASSERT_TRUE(g.wait_for("\n", 10000, g.out.find("move ", from)));
    from = g.out.size();
    g.send("remove\nusermove c1d2\n");  // back into the book: 1. d4 e6 2. Bd2 c5
    ASSERT_TRUE(g.wait_for("move c7c5\n", 30000, from)) << g.out.substr(from);
    harness::Result r = g.finish();
    EXPECT_EQ(r.out.substr(from), "move c7c5\n");
}

// Out of the book, the engine searches as before: after 1. d4 e6 2. c4 the book has nothing.
TEST(BookSession, SearchesWhenThePositionIsNotInTheBook) {
    Live_Garnock g(false, "", {"--book", BOOK});
    g.send("xboard\nnew\nsd 2\nusermove d2d4\n");
    ASSERT_TRUE(g.wait_for("move e7e6\n", 30000)) << g.out;
    size_t from = g.out.size();
    g.send("usermove c2c4\n");
    ASSERT_TRUE(g.wait_for("move ", 30000, from)) << g.out;
    ASSERT_TRUE(g.wait_for("\n", 10000, g.out.find("move ", from)));
    harness::Result r = g.finish();
    std::string reply = r.out.substr(from);
    EXPECT_NE(reply.find("Principal Variation"), std::string::npos) << reply;
    EXPECT_NE(reply.find("\nmove "), std::string::npos) << reply;
}

// bk lists the moves with their shares as xboard wants them (every line begins with a blank,
// an empty line ends the reply), whether or not the engine is to move.
TEST(BookSession, BkListsTheBookMovesOfThePosition) {
    std::string script = "bk\nforce\nusermove d2d4\nbk\nusermove e7e6\nusermove a2a3\nbk\nquit\n";
    harness::Result r = run_garnock(script, 60000, "", {"--book", BOOK});
    EXPECT_EQ(r.out, " d4 67%\n e4 33%\n\n e6 100%\n\n no book moves\n\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// Runs the script, waits for the engine's move and the end of its line, then ends the input.
harness::Result until_move(const std::string& script, const std::vector<std::string>& args) {
    Live_Garnock g(false, "", args);
    g.send(script);
    EXPECT_TRUE(g.wait_for("move ", 30000)) << g.out;
    EXPECT_TRUE(g.wait_for("\n", 10000, g.out.find("move ")));
    return g.finish();
}

// Without a book, bk stays silent and nothing else changes: the same script gives the same
// replies whatever book options come without a book.
TEST(BookSession, WithoutABookTheRepliesStayAsTheyAre) {
    std::string script = "bk\nfen\nforce\nusermove e2e4\nbk\nfen\nnew\nsd 3\nusermove d2d4\n";
    harness::Result plain = until_move(script, {});
    EXPECT_EQ(plain.out.rfind("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"
                              "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n",
                              0),
              0u)
        << plain.out;
    EXPECT_NE(plain.out.find("Principal Variation"), std::string::npos);
    // The search's timing figures differ between runs; its lines and its move do not.
    auto without_times = [](const std::string& text) {
        std::string kept;
        for (const std::string& line : harness::lines_of(text))
            if (line.find("knps") == std::string::npos && line.rfind("  ", 0) != 0) kept += line + "\n";
        return kept;
    };
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--book-plies", "8"}, {"--book-seed", "4"}, {"--book-plies=2", "--book-seed=9"}}) {
        harness::Result r = until_move(script, args);
        EXPECT_EQ(without_times(r.out), without_times(plain.out)) << args[0];
        EXPECT_EQ(r.err, plain.err) << args[0];
    }
}

// A file that cannot serve as a book costs one line on standard error; the engine then plays
// on without a book.
TEST(BookSession, ABadBookFileIsReportedOnceAndTheEnginePlaysOn) {
    book_test::Scratch_Dir dir;
    std::ifstream good(BOOK, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(good)), {});
    ASSERT_EQ(bytes.size(), 47u * 16);
    struct Case {
        std::string name;
        std::string bytes;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"truncated.bin", bytes.substr(0, 100),
         "the file is 100 bytes long, not a whole number of 16-byte entries (truncated, or not a book)"},
        {"empty.bin", "", "the file is empty"},
        {"unsorted.bin", bytes.substr(16, 16) + bytes.substr(0, 16) + bytes.substr(32),
         "entry 2 is out of key order (not a book, or a damaged one)"},
        {"missing.bin", "", "cannot open the file"},
        {"", "", "it is a directory, not a file"},
    };
    for (const Case& c : cases) {
        std::string path = c.name.empty() ? dir.path : dir.path + "/" + c.name;
        if (c.name != "missing.bin" && !c.name.empty()) std::ofstream(path, std::ios::binary) << c.bytes;
        harness::Result r = until_move("bk\nsd 1\ngo\n", {"--book", path});
        EXPECT_EQ(r.err, "garnock: no opening book: \"" + path + "\": " + c.reason + "\n");
        EXPECT_EQ(r.out.rfind(" ", 0), std::string::npos) << "bk answered: " << r.out;
        EXPECT_NE(r.out.find("Principal Variation"), std::string::npos) << c.name;
        EXPECT_EQ(r.status, 0);
    }
}

// A book option without its value, or with a malformed number, is a usage error like any
// other bad argument: one line, status 2, and the engine does not start. Good options in
// either spelling start it with the book.
TEST(BookSession, BookOptionsAreCheckedWithTheOtherArguments) {
    const std::string usage =
        "usage: garnock [--help|--version] [--threads N] [--hash MB] [--elo N] [--syzygy PATH] [--book FILE "
        "[--book-plies N] [--book-seed N]] [--chess960]";
    struct Case {
        std::vector<std::string> args;
        std::string err;  // empty: the engine starts with the book
    };
    const std::vector<Case> cases = {
        {{"--book"}, "garnock: option '--book' needs a value; " + usage + "\n"},
        {{"--book", BOOK, "--book-plies", "many"},
         "garnock: option '--book-plies' needs a whole number, not 'many'; " + usage + "\n"},
        {{"--book-seed=-3", "--book=" + BOOK},
         "garnock: option '--book-seed' needs a whole number, not '-3'; " + usage + "\n"},
        {{"--book=" + BOOK, "--book-plies="},
         "garnock: option '--book-plies' needs a whole number, not ''; " + usage + "\n"},
        {{"--book-plies"}, "garnock: option '--book-plies' needs a value; " + usage + "\n"},
        {{"--books", BOOK}, "garnock: unknown option '--books'; " + usage + "\n"},
        {{"--book=" + BOOK, "--book-plies=4", "--book-seed", "8"}, ""},
        {{"--book-seed", "8", "--book", BOOK}, ""},
    };
    for (const Case& c : cases) {
        harness::Result r = run_garnock("bk\nquit\n", 60000, "", c.args);
        EXPECT_EQ(r.err, c.err) << c.args[0];
        EXPECT_EQ(r.out, c.err.empty() ? " d4 67%\n e4 33%\n\n" : "") << c.args[0];
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 2) << c.args[0];
    }
}

// The engine plays White's first move from the book while the ply limit allows it, and the
// seed fixes which of the book's moves it picks.
std::string first_move(const std::vector<std::string>& args) {
    Live_Garnock g(false, "", args);
    g.send("xboard\nnew\nsd 2\ngo\n");
    EXPECT_TRUE(g.wait_for("move ", 30000)) << g.out;
    size_t at = g.out.find("move ");
    EXPECT_TRUE(g.wait_for("\n", 10000, at));
    harness::Result r = g.finish();
    if (r.out.find("Principal Variation") != std::string::npos) return "searched";
    return r.out.substr(at + 5, r.out.find('\n', at) - at - 5);
}

TEST(BookSession, TheSeedAndThePlyLimitDecideTheBookMove) {
    std::set<std::string> seen;
    for (int seed = 1; seed <= 12; seed++) {
        std::vector<std::string> args = {"--book", BOOK, "--book-seed", std::to_string(seed)};
        std::string move = first_move(args);
        EXPECT_TRUE(move == "d2d4" || move == "e2e4") << move;
        EXPECT_EQ(first_move(args), move) << "seed " << seed;
        seen.insert(move);
    }
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_NE(first_move({"--book", BOOK, "--book-plies", "1"}), "searched");
    EXPECT_EQ(first_move({"--book", BOOK, "--book-plies", "0"}), "searched");
}

}  // namespace

namespace {

// Sends one line and waits for the bestmove it brings; answers what came after `from`.
std::string go_and_wait(Live_Garnock& g, const std::string& lines) {
    size_t from = g.out.size();
    g.send(lines);
    EXPECT_TRUE(g.wait_for("bestmove ", 30000, from)) << g.out.substr(from);
    EXPECT_TRUE(g.wait_for("\n", 10000, g.out.find("bestmove ", from)));
    return g.out.substr(from);
}

bool searched(const std::string& reply) { return reply.find("info depth") != std::string::npos; }

// The book's move after 1. d4, played at once with no search; a move to ponder on may follow,
// from what earlier searches left in the table, when it is legal there.
testing::AssertionResult book_reply(const std::string& reply, const std::string& before = "") {
    const std::string head = before + "bestmove e7e6";
    if (reply == head + "\n") return testing::AssertionSuccess();
    if (reply.rfind(head + " ponder ", 0) == 0 && reply.back() == '\n') {
        Board after = board_from(START_FEN);
        for (const char* m : {"d2d4", "e7e6"}) after.apply(find_move(after, m));
        const std::string ponder = reply.substr(head.size() + 8, reply.size() - head.size() - 9);
        for (const Move& m : legal_moves(after))
            if (after.to_calg(m) == ponder) return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "not the book's move at once: " << reply;
}

// Under UCI the book is set by BookFile and switched by OwnBook. A game's go (a clock and no
// limit of its own) takes the book move at once; an analysis is searched: a depth, a node
// count, a time per move, a mate, some moves only, or analysis mode (an analysis once got the
// book move and no search).
TEST(BookUci, OwnBookAndBookFileDecideTheBookMove) {
    Live_Garnock g(false, "", {"--book", BOOK});
    g.send("uci\n");
    ASSERT_TRUE(g.wait_for("uciok\n", 30000)) << g.out;
    EXPECT_NE(g.out.find("option name OwnBook type check default true\n"), std::string::npos);
    EXPECT_NE(g.out.find("option name BookFile type string default " + BOOK + "\n"), std::string::npos) << g.out;

    const std::string after_d4 = "position startpos moves d2d4\n";
    const std::string game = after_d4 + "go wtime 1000 btime 1000\n";
    EXPECT_TRUE(book_reply(go_and_wait(g, after_d4 + "go wtime 60000 btime 60000 winc 100 binc 100\n")));
    EXPECT_TRUE(book_reply(go_and_wait(g, after_d4 + "go btime 1000\n")));
    for (const char* analysis :
         {"go depth 3", "go nodes 3000", "go movetime 30", "go depth 2 mate 1", "go wtime 1000 btime 1000 depth 2"}) {
        std::string reply = go_and_wait(g, after_d4 + analysis + "\n");
        EXPECT_TRUE(searched(reply)) << analysis << ": " << reply;
    }
    std::string restricted = go_and_wait(g, after_d4 + "go depth 1 searchmoves e7e5\n");
    EXPECT_TRUE(searched(restricted)) << restricted;
    EXPECT_NE(restricted.find("bestmove e7e5"), std::string::npos) << restricted;

    EXPECT_TRUE(searched(go_and_wait(g, "setoption name UCI_AnalyseMode value true\n" + game)));
    EXPECT_TRUE(book_reply(go_and_wait(g, "setoption name UCI_AnalyseMode value false\n" + game)));
    EXPECT_TRUE(searched(go_and_wait(g, "setoption name OwnBook value false\n" + game)));
    EXPECT_TRUE(book_reply(go_and_wait(g, "setoption name OwnBook value true\n" + game)));

    // A file that is no book leaves the book in place, and says why.
    std::string missing = "/nonexistent/garnock-book.bin";
    EXPECT_TRUE(book_reply(
        go_and_wait(g, "setoption name BookFile value " + missing + "\n" + game),
        "info string option BookFile unchanged: no opening book: \"" + missing + "\": cannot open the file\n"));
    EXPECT_TRUE(searched(go_and_wait(g, "setoption name BookFile value <empty>\n" + game)));
    EXPECT_TRUE(book_reply(go_and_wait(g, "setoption name BookFile value " + BOOK + "\n" + game)));
    harness::Result r = g.finish();
    EXPECT_EQ(r.err, "");
}

// Without --book, the GUI's BookFile is the only way in; until it is set, go searches.
TEST(BookUci, BookFileLoadsABookWhenTheCommandLineGaveNone) {
    Live_Garnock g;
    g.send("uci\n");
    ASSERT_TRUE(g.wait_for("uciok\n", 30000)) << g.out;
    EXPECT_NE(g.out.find("option name BookFile type string default <empty>\n"), std::string::npos);
    const std::string game = "position startpos moves d2d4\ngo wtime 1000 btime 1000\n";
    EXPECT_TRUE(searched(go_and_wait(g, game)));
    EXPECT_TRUE(book_reply(go_and_wait(g, "setoption name BookFile value " + BOOK + "\n" + game)));
}

}  // namespace
