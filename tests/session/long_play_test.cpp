// Play that runs long or past its natural end, through the real program: self-play to a
// result, games that go on after a threefold repetition or past a thousand positions, and a
// search under a front end's traffic that runs as long as it is allowed to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "common/harness.h"
#include "common/positions.h"

namespace {

// The displays that PLAYSELF writes, each followed by an empty line.
std::vector<std::string> displays(const std::string& out) {
    std::vector<std::string> shown;
    std::vector<std::string> lines = harness::lines_of(out);
    for (size_t i = 0; i + 8 < lines.size(); i++) {
        if (lines[i].size() < 2 || (lines[i].rfind("w ", 0) != 0 && lines[i].rfind("b ", 0) != 0)) continue;
        std::string text = lines[i];
        for (size_t r = 1; r <= 8; r++) text += "\n" + lines[i + r];
        shown.push_back(text);
        i += 8;
    }
    return shown;
}

std::string result_of(const Board& b) {
    // Self-play records no positions, so only the board itself ends the game.
    if (b.half_move_clock == 100) return "1/2-1/2 {Draw}";
    if (b.count_legal_moves() > 0) return "";
    if (b.in_check(b.to_move)) return b.to_move == WHITE ? "0-1 {Black mates}" : "1-0 {White mates}";
    return "1/2-1/2 {Draw}";
}

TEST(SelfPlay, WholeGameOfLegalMovesEndsWithItsResult) {
    // A depth limit survives the fixed time that PLAYSELF sets, which keeps the games short.
    for (int depth : {1, 2, 3}) {
        SCOPED_TRACE("sd " + std::to_string(depth));
        harness::Result r = harness::run_garnock("sd " + std::to_string(depth) + "\nplayself\nping 1\n", 120000);
        ASSERT_FALSE(r.timed_out);
        std::vector<std::string> shown = displays(r.out);
        ASSERT_GE(shown.size(), 2u) << r.out;
        Board b = start_board();
        ASSERT_EQ(shown[0], b.to_string());
        for (size_t i = 1; i < shown.size(); i++) {
            ASSERT_EQ(result_of(b), "") << "the game went on after its end at " << b.to_fen();
            bool found = false;
            for (const Move& m : legal_moves(b)) {
                Board next = b;
                next.apply(m);
                if (next.to_string() == shown[i]) {
                    b = next;
                    found = true;
                    break;
                }
            }
            ASSERT_TRUE(found) << "no legal move leads from " << b.to_fen() << " to\n" << shown[i];
        }
        std::string result = result_of(b);
        ASSERT_NE(result, "") << b.to_fen();
        std::string tail = result + "\npong 1\n";
        ASSERT_GE(r.out.size(), tail.size());
        EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
        EXPECT_EQ(r.out.find("move "), std::string::npos);
        EXPECT_EQ(r.status, 0);
    }
}

// The engine's reply to "go" in a live session, checked as a legal move of b.
void expect_engine_moves(harness::Live_Garnock& g, const Board& b, size_t from) {
    ASSERT_TRUE(g.wait_for("move ", 30000, from)) << g.out.substr(from);
    size_t at = g.out.find("move ", from);
    ASSERT_TRUE(g.wait_for("\n", 5000, at));
    std::string text = g.out.substr(at + 5, g.out.find('\n', at) - at - 5);
    bool legal = false;
    for (const Move& m : legal_moves(b)) legal = legal || b.to_calg(m) == text;
    EXPECT_TRUE(legal) << text << " in " << b.to_fen();
}

TEST(LongPlay, GameGoesOnAfterAThreefoldRepetition) {
    // The knights go out and back five times: the start position occurs six times.
    std::string shuffle;
    for (int i = 0; i < 5; i++) shuffle += "usermove g1f3\nusermove g8f6\nusermove f3g1\nusermove f6g8\n";
    harness::Live_Garnock g;
    g.send("new\nst 1\nforce\n" + shuffle + "ping 1\n");
    ASSERT_TRUE(g.wait_for("pong 1\n", 10000)) << g.out;
    // Each position seen a third time or more is announced as a draw.
    size_t draws = 0;
    for (size_t at = g.out.find("1/2-1/2 {Draw}\n"); at != std::string::npos;
         at = g.out.find("1/2-1/2 {Draw}\n", at + 1))
        draws++;
    EXPECT_EQ(draws, 12u) << g.out;
    size_t from = g.out.size();
    g.send("usermove e2e4\ngo\n");
    Board b = start_board();
    b.apply(b.from_calg("e2e4"));
    expect_engine_moves(g, b, from);
    harness::Result r = g.finish();
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(LongPlay, PositionsPastAThousandStayInTheGame) {
    // Random games one after another without NEW: SETBOARD keeps the recorded positions, so
    // the repetition table ends up holding well over a thousand of them.
    std::mt19937 random(7);
    std::string script = "new\nst 1\nforce\n";
    const std::string start = START_FEN;
    int recorded = 0;
    while (recorded < 1500) {
        script += "setboard " + start + "\n";
        Board b = start_board();
        for (int ply = 0; ply < 300; ply++) {
            std::vector<Move> moves = legal_moves(b);
            if (moves.empty() || b.half_move_clock >= 99) break;
            Move m = moves[random() % moves.size()];
            script += "usermove " + b.to_calg(m) + "\n";
            b.apply(m);
            recorded++;
        }
    }
    harness::Live_Garnock g;
    g.send(script + "ping 1\n");
    ASSERT_TRUE(g.wait_for("pong 1\n", 60000)) << g.out.substr(0, 2000);
    EXPECT_EQ(g.out.find("Illegal move"), std::string::npos);
    size_t from = g.out.size();
    const std::string fen = TWO_KNIGHTS;
    g.send("setboard " + fen + "\ngo\n");
    expect_engine_moves(g, board_from(fen), from);
    harness::Result r = g.finish();
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// The lines a front end sends with its move (its clock, the opponent's clock, the move) are
// all read before the engine thinks, so none of them may stop the search: that would end it
// at its first check, 65,536 nodes into an iteration. A depth limit under a far deadline
// makes this show in the node counts alone, however fast or loaded the machine is; how
// closely a fixed time per move is kept is measured, not tested (scripts/time_use.py).
TEST(FixedTime, LinesThatComeWithTheMoveDoNotStopTheSearch) {
    const int depth = 8;
    harness::Live_Garnock g;
    g.send("xboard\nprotover 2\nnew\nst 1000\nsd " + std::to_string(depth) + "\n");
    Board b = start_board();
    std::mt19937 random(3);
    size_t read = 0;
    for (int move = 0; move < 3; move++) {
        std::vector<Move> moves = legal_moves(b);
        ASSERT_FALSE(moves.empty());
        Move m = moves[random() % moves.size()];
        std::string text = b.to_calg(m);
        b.apply(m);
        g.send("time 30000\notim 30000\nusermove " + text + "\n");
        ASSERT_TRUE(g.wait_for("\nmove ", 120000, read)) << g.out.substr(read);
        size_t at = g.out.find("\nmove ", read) + 1;
        ASSERT_TRUE(g.wait_for("\n", 5000, at));
        std::string reply = g.out.substr(at + 5, g.out.find('\n', at) - at - 5);
        SCOPED_TRACE(text + " " + reply);
        int deepest = 0;
        unsigned long most = 0;
        for (const std::string& line : harness::lines_of(g.out.substr(read, at - read))) {
            int ply = 0, score = 0, centis = 0;
            unsigned long nodes = 0;
            if (std::sscanf(line.c_str(), "%d %d %d %lu", &ply, &score, &centis, &nodes) == 4) {
                deepest = std::max(deepest, ply);
                most = std::max(most, nodes);
            }
        }
        read = g.out.find('\n', at) + 1;
        EXPECT_EQ(deepest, depth) << "the search stopped before its depth limit";
        // Otherwise a stop at the first check would not have shown.
        EXPECT_GT(most, 65536u) << "the position is too small to show the fault";
        bool applied = false;
        for (const Move& r : legal_moves(b))
            if (!applied && b.to_calg(r) == reply) applied = b.apply(r);
        ASSERT_TRUE(applied) << reply << " in " << b.to_fen();
        if (result_of(b) != "") break;
    }
    g.finish();
}

}  // namespace
