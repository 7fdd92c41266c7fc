// The EPD command through the real program: perft and best-move checks with their verdict
// lines, and the malformed lines, which are refused whole with an error line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "board/board.h"
#include "common/harness.h"
#include "common/positions.h"
#include "notation/notation.h"
#include "session/session.h"
#include "tools/tools.h"

namespace {

const std::string START4 = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
const std::string MATE_IN_ONE = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -";

struct Epd_Case {
    const char* name;
    std::string line;
    std::string out;
    std::string error;  // the message of the line's error reply, which replaces its output
};

TEST(Epd, PerftChecksAndMalformedLines) {
    const std::string failed = "Position " + START4 + " fails at depth ";
    const std::vector<Epd_Case> cases = {
        {"passing checks", "epd " + START4 + " D1 20; D2 400; D0 1", "PASS 20\nPASS 400\nPASS 1\n", ""},
        {"a failing check goes on with the next", "epd " + START4 + " D1 21; D2 400",
         "FAIL 20\n" + failed + "1.\nPASS 400\n", ""},
        {"the operand counts modulo 2^32", "epd " + START4 + " D1 4294967316", "PASS 20\n", ""},
        {"move counters are not part of the position", "epd 8/8/8/8/8/8/8/K6k w - - D1 3", "PASS 3\n", ""},
        {"an unknown opcode ends the line", "epd " + START4 + " D1 20; id \"x\"; D1 21", "PASS 20\n", ""},
        {"no operations", "epd " + START4, "", ""},
        {"a three-character D opcode", "epd " + START4 + " D10 5", "", "Bad format in D<digit> opcode"},
        {"a D opcode without a digit", "epd " + START4 + " DX 5", "", "Bad format in D<digit> opcode"},
        {"an operand that is not a number", "epd " + START4 + " D2 4x", "", "Bad operand in D<digit> opcode"},
        {"a D opcode without operand", "epd " + START4 + " D1", "", "Bad operand in D<digit> opcode"},
        {"a bad operation after good ones runs none of them", "epd " + START4 + " D1 20; D10 5", "",
         "Bad format in D<digit> opcode"},
        {"a bad operation after an unknown opcode is never read", "epd " + START4 + " D1 20; id x; D10 5", "PASS 20\n",
         ""},
        {"fewer than four position fields", "epd 8/8/8/8/8/8/8/K6k w -", "", "EPD: a line needs four position fields"},
        {"bm without its move", "epd " + START4 + " bm", "", "Missing operand in bm opcode"},
        {"a position without both kings", "epd 8/8/8/8/8/8/8/K7 w - - D1 3", "",
         "Bad position: each side needs a king"},
    };
    for (const Epd_Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Result r = harness::run_garnock(c.line + "\nping 1\n");
        std::string out = c.error.empty() ? c.out : "Error (" + c.error + "): " + c.line + "\n";
        EXPECT_EQ(r.out, out + "pong 1\n");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

struct Best_Move_Case {
    const char* name;
    std::string operations;
    std::string san;      // the expected move as the runner writes it
    std::string verdict;  // "PASS: " or "FAIL: "
    std::string after;    // output of the operations after the best-move check
};

TEST(Epd, BestMoveCheckReportsTheSearchVerdict) {
    Board mate = board_from(MATE_IN_ONE, true);
    const std::string moves = std::to_string(mate.count_legal_moves());
    const std::vector<Best_Move_Case> cases = {
        {"the mating move", "bm Rd8", "Rd8#", "PASS: ", ""},
        {"a move the search does not choose", "bm Kf1", "Kf1", "FAIL: ", ""},
        {"then a perft check", "bm Rd8# D1 " + moves, "Rd8#", "PASS: ", "PASS " + moves + "\n"},
    };
    for (const Best_Move_Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Result r = harness::run_garnock("epd " + MATE_IN_ONE + " " + c.operations + "\n");
        std::vector<std::string> lines = harness::lines_of(r.out);
        ASSERT_GT(lines.size(), 3u) << r.out;
        EXPECT_EQ(lines[0], "Trying " + MATE_IN_ONE + " bm " + c.san);
        // The search in between reports the position without move counters.
        EXPECT_EQ(lines[1], MATE_IN_ONE + " 0 0");
        std::string verdict = c.verdict + MATE_IN_ONE + " bm " + c.san + "\n\n" + c.after;
        ASSERT_GE(r.out.size(), verdict.size());
        EXPECT_EQ(r.out.substr(r.out.size() - verdict.size()), verdict);
        EXPECT_EQ(r.err, "");
    }
}

TEST(Epd, BestMoveCheckOfAMatedPositionFailsWithoutEndingTheProgram) {
    // "O-O" is taken without looking at the moves, so the check reaches a position with none.
    const std::string mated = "4k3/8/8/1b6/8/8/4q3/4K2R w K -";
    harness::Result r = harness::run_garnock("epd " + mated + " bm O-O\nping 1\n");
    std::vector<std::string> lines = harness::lines_of(r.out);
    ASSERT_GT(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0], "Trying " + mated + " bm O-O");
    std::string tail = "FAIL: " + mated + " bm O-O\n\npong 1\n";
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    EXPECT_EQ(r.status, 0);
}

TEST(Epd, BestMoveSearchIgnoresWaitingInputAndLeavesTheEngineStopped) {
    const std::string middlegame = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
    // The lines after the EPD line are waiting while it searches; only its second ends it.
    harness::Live_Garnock g;
    g.send("new\nepd " + middlegame + " bm Nxf7\nusermove e2e4\ndtc\nping 1\n");
    ASSERT_TRUE(g.wait_for("pong 1\n", 30000)) << g.out;
    harness::Result r = g.finish();
    // That the waiting lines do not stop the search shows in BestMoveSearchNeverCountsWaitingInput,
    // on any machine; a node count reached within the second would not under load.
    EXPECT_NE(r.out.find(": " + middlegame + " bm Nxf7\n\n"), std::string::npos) << r.out;
    std::string tail = "fixed_time:      1000\n";
    EXPECT_NE(r.out.find("mode:            EXACT\n"), std::string::npos);
    EXPECT_NE(r.out.find(tail), std::string::npos);
    // NEW set the engine running, the check leaves it stopped: no reply to the user's move.
    EXPECT_EQ(r.out.find("\nmove "), std::string::npos);
}

// The session's interruption check as the search sees it, with a record of every call.
struct Watching_Link : Session_Link {
    Session_Link* session = nullptr;
    int checks = 0;
    int input_counted = 0;  // checks at which a waiting line would have stopped the search

    bool ponder() const override { return session->ponder(); }
    Search_Listener& listener() override { return session->listener(); }
    uint64_t check_interval() const override { return session->check_interval(); }
    void check_interrupt(Search_Engine& engine) override {
        checks++;
        if (poll_input && Session::line_waiting()) input_counted++;
        session->check_interrupt(engine);
    }
};

TEST(Epd, BestMoveSearchNeverCountsWaitingInput) {
    ensure_tables();
    Session::init();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "ping 1\n", 7), 7);
    Session::in = fdopen(fds[0], "r");
    Watching_Link link;
    link.session = Session::engine->link();
    Session::engine->set_link(&link);
    testing::internal::CaptureStdout();
    run_epd(tokenize("epd r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - bm Nxf7"));
    testing::internal::GetCapturedStdout();
    Session::engine->set_link(link.session);
    // Only its deadline ends the search, and the deadline is seen only at a check.
    EXPECT_GT(link.checks, 0);
    EXPECT_EQ(link.input_counted, 0);
    EXPECT_TRUE(poll_input);
    EXPECT_TRUE(Session::line_waiting()) << "the waiting line must still be there to read";
    std::fclose(Session::in);
    close(fds[1]);
    Session::in = stdin;
}

}  // namespace
