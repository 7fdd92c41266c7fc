// The engine at play, through the real program: its replies must be legal moves of the
// game's position, arriving input must stop its thinking, and games must play to their end.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "common/harness.h"
#include "common/positions.h"
#include "notation/notation.h"

namespace {

// Applies the move written as text when it is legal in b (worked out here rather than by the
// session); answers whether it was.
bool play(Board& b, const std::string& text) {
    const Move m = legal_move(b, text);
    if (m == NULL_MOVE) return false;
    b.apply(m);
    return true;
}

// The "move" lines of the output after position `from`.
std::vector<std::string> engine_moves(const std::string& out, size_t from = 0) {
    std::vector<std::string> moves;
    for (const std::string& line : harness::lines_of(out.substr(from)))
        if (line.rfind("move ", 0) == 0) moves.push_back(line.substr(5));
    return moves;
}

Board after(const std::vector<std::string>& moves) {
    Board b = start_board();
    for (const std::string& m : moves) EXPECT_TRUE(play(b, m)) << m;
    return b;
}

struct Reply_Case {
    const char* name;
    std::string script;
    std::string start_fen;                  // the game's first position
    std::vector<std::string> moves_before;  // and the moves the engine answers
};

TEST(Game, EngineAnswersWithOneLegalMoveForItsSide) {
    const std::vector<Reply_Case> cases = {
        {"new, then the user's first move", "xboard\nnew\nusermove e2e4\n", START_FEN, {"e2e4"}},
        {"go after force plays the side to move",
         "new\nforce\nusermove e2e4\nusermove e7e5\ngo\n",
         START_FEN,
         {"e2e4", "e7e5"}},
        {"go after new gives the engine White", "new\ngo\n", START_FEN, {}},
        // Playother leaves force mode with the engine on the side not to move.
        {"playother after setboard, then the user's move",
         "xboard\nforce\nsetboard 4k3/8/8/8/8/8/3PP3/4K3 w - - 0 1\nplayother\nusermove e2e4\n",
         "4k3/8/8/8/8/8/3PP3/4K3 w - - 0 1",
         {"e2e4"}},
        {"playother in the middle of a game",
         "new\nforce\nusermove e2e4\nplayother\nusermove e7e5\n",
         START_FEN,
         {"e2e4", "e7e5"}},
        {"go from a set-up position",
         "setboard 4k3/8/8/8/8/8/3PP3/4K3 b - - 0 1\ngo\n",
         "4k3/8/8/8/8/8/3PP3/4K3 b - - 0 1",
         {}},
    };
    for (const Reply_Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Live_Garnock g;
        g.send(c.script);
        ASSERT_TRUE(g.wait_for("move ", 30000)) << g.out;
        // Give a second reply, which must not come, the time to show itself.
        usleep(300000);
        harness::Result r = g.finish();
        std::vector<std::string> replies = engine_moves(r.out);
        ASSERT_EQ(replies.size(), 1u) << r.out;
        Board b = board_from(c.start_fen);
        for (const std::string& m : c.moves_before) ASSERT_TRUE(play(b, m));
        // The search reports the position it was given before it thinks.
        std::vector<std::string> lines = harness::lines_of(r.out);
        EXPECT_NE(std::find(lines.begin(), lines.end(), b.to_fen()), lines.end()) << r.out;
        EXPECT_TRUE(play(b, replies[0])) << replies[0] << " in " << b.to_fen();
        EXPECT_EQ(r.status, 0);
    }
}

TEST(Game, PingDuringASearchIsAnsweredAfterTheMove) {
    harness::Live_Garnock g;
    g.send("xboard\nst 30\nnew\nusermove e2e4\n");
    ASSERT_TRUE(g.wait_for("Principal Variation", 10000)) << g.out;
    g.send("ping 1\n");
    // The search would think for 30 seconds; the waiting line stops it at once.
    ASSERT_TRUE(g.wait_for("pong 1\n", 10000)) << g.out;
    size_t move_at = g.out.find("\nmove ");
    ASSERT_NE(move_at, std::string::npos) << g.out;
    EXPECT_LT(move_at, g.out.find("pong 1\n"));
    Board b = after({"e2e4"});
    EXPECT_TRUE(play(b, engine_moves(g.out)[0]));
    g.finish();
}

TEST(Game, EasyNeverThinksOnTheOpponentsTime) {
    harness::Live_Garnock g;
    g.send("easy\nnew\nusermove e2e4\n");
    ASSERT_TRUE(g.wait_for("move ", 30000));
    ASSERT_TRUE(g.wait_for("\n", 1000, g.out.find("move ")));
    size_t done = g.out.size();
    usleep(700000);
    harness::Result r = g.finish();
    EXPECT_EQ(r.out.substr(done), "");
}

TEST(Game, HardPondersOnTheExpectedReplyAndHitsWhenItComes) {
    harness::Live_Garnock g;
    g.send("hard\nnew\nusermove e2e4\n");
    ASSERT_TRUE(g.wait_for("move ", 30000));
    ASSERT_TRUE(g.wait_for("\n", 1000, g.out.find("move ")));
    size_t move_end = g.out.find('\n', g.out.find("move ")) + 1;
    std::string reply = engine_moves(g.out)[0];
    Board b = after({"e2e4"});
    ASSERT_TRUE(play(b, reply));

    // Unasked, the engine starts thinking on the position after the reply it expects.
    ASSERT_TRUE(g.wait_for("\n", 5000, move_end)) << g.out;
    std::string pondered = harness::lines_of(g.out.substr(move_end))[0];
    std::string expected;
    for (const Move& m : legal_moves(b)) {
        Board next = b;
        next.apply(m);
        if (next.to_fen() == pondered) expected = b.to_calg(m);
    }
    ASSERT_NE(expected, "") << "no legal reply leads to " << pondered;

    g.send("usermove " + expected + "\n");
    ASSERT_TRUE(g.wait_for("ponder hit: ", 10000, move_end)) << g.out.substr(move_end);
    ASSERT_TRUE(g.wait_for("move ", 10000, g.out.find("ponder hit: ")));
    ASSERT_TRUE(g.wait_for("\n", 1000, g.out.find("move ", g.out.find("ponder hit: "))));
    std::vector<std::string> replies = engine_moves(g.out, move_end);
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_TRUE(play(b, expected));
    EXPECT_TRUE(play(b, replies[0])) << replies[0];
    g.finish();
}

// A front end that goes away while the engine thinks on its time must not leave the engine
// pondering for ever: the end of input stops the ponder search and ends the program.
TEST(Game, EndOfInputWhilePonderingEndsTheProgram) {
    harness::Live_Garnock g;
    g.send("xboard\nhard\nst 1\nnew\nusermove e2e4\n");
    ASSERT_TRUE(g.wait_for("move ", 30000));
    size_t move_end = g.out.find('\n', g.out.find("move "));
    ASSERT_TRUE(g.wait_for("\n", 5000, move_end + 1)) << "no ponder search started";
    harness::Result r = g.finish(10000);
    EXPECT_EQ(r.status, 0) << r.out;
}

// The game's end as the session decides it, counted here independently.
struct Referee {
    Board board = start_board();
    std::map<hash_t, int> seen;

    void record() { seen[board.hash]++; }
    std::string result() const {
        if (board.half_move_clock == 100) return "1/2-1/2 {Draw}";
        auto it = seen.find(board.hash);
        if (it != seen.end() && it->second == 3) return "1/2-1/2 {Draw}";
        if (board.count_legal_moves() > 0) return "";
        if (board.in_check(board.to_move)) return board.to_move == WHITE ? "0-1 {Black mates}" : "1-0 {White mates}";
        return "1/2-1/2 {Draw}";
    }
};

struct Match_Case {
    unsigned seed;
    bool engine_white;
    std::string setup;                   // sent after "new"
    std::string before_move;             // sent before every user move, as a front end sends its clock
    std::vector<std::string> args = {};  // the program's command line
};

TEST(Game, WholeGamesAgainstARandomMoverEndWithTheRightResult) {
    const std::vector<Match_Case> cases = {
        {1, false, "", ""},
        {2, true, "", ""},
        // A nearly empty clock in a conventional time control: every move is cut short.
        {3, false, "level 40 1 0\n", "time 10\notim 6000\n"},
        // Four threads, thinking and pondering: the helpers search on the main thread's root
        // and stop with it.
        {4, true, "hard\n", "", {"--threads", "4"}},
        {5, false, "level 40 1 0\n", "time 3000\notim 3000\n", {"--threads", "4"}},
    };
    for (const Match_Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        std::mt19937 random(c.seed);
        harness::Live_Garnock g(false, "", c.args);
        g.send("xboard\nprotover 2\nnew\n" + c.setup);
        Referee ref;
        size_t read = 0;
        bool engine_turn = c.engine_white;
        if (c.engine_white) g.send("go\n");
        std::string result;
        for (int ply = 0; ply < 1200 && result.empty(); ply++) {
            if (engine_turn) {
                ASSERT_TRUE(g.wait_for("move ", 30000, read)) << ref.board.to_fen();
                size_t at = g.out.find("move ", read);
                ASSERT_TRUE(g.wait_for("\n", 5000, at));
                std::string text = g.out.substr(at + 5, g.out.find('\n', at) - at - 5);
                read = g.out.find('\n', at) + 1;
                ASSERT_TRUE(play(ref.board, text)) << text << " in " << ref.board.to_fen();
            } else {
                std::vector<Move> moves = legal_moves(ref.board);
                ASSERT_FALSE(moves.empty());
                std::string text = ref.board.to_calg(moves[random() % moves.size()]);
                g.send(c.before_move + "usermove " + text + "\n");
                ASSERT_TRUE(play(ref.board, text));
            }
            ref.record();
            result = ref.result();
            engine_turn = !engine_turn;
        }
        ASSERT_NE(result, "") << "the game did not end";
        ASSERT_TRUE(g.wait_for(result + "\n", 10000, read)) << g.out.substr(read);
        // Nothing follows the result: the engine stops after the game.
        g.send("ping 99\n");
        ASSERT_TRUE(g.wait_for("pong 99\n", 10000, read));
        harness::Result r = g.finish();
        std::string tail = r.out.substr(read);
        EXPECT_EQ(tail.substr(tail.find(result)), result + "\npong 99\n");
        EXPECT_EQ(engine_moves(r.out, read).size(), 0u);
        EXPECT_EQ(r.status, 0);
    }
}

}  // namespace
