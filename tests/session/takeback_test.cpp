// Takebacks through the real program, with the traffic a front end sends for them: remove
// when the user is on move, force and undo when it steps back through the game. Whatever is
// taken back, the engine's next move must be legal on the front end's board.
#include <gtest/gtest.h>

#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "common/harness.h"
#include "common/positions.h"

namespace {

const std::string START_FEN_LINE = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n";
const std::string AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n";
const std::string REMOVE_REFUSED = "Error (fewer than two moves to take back): remove\n";
const std::string UNDO_REFUSED = "Error (no move to take back): undo\n";

struct Script {
    const char* name;
    std::string input;
    std::string out;
};

TEST(Takeback, AnswersEachScriptWithItsExactText) {
    const std::vector<Script> scripts = {
        {"nothing to take back at the start", "remove\nundo\nfen\n", REMOVE_REFUSED + UNDO_REFUSED + START_FEN_LINE},
        {"nothing to take back after new; the words are typed in any case", "new\nREMOVE\nUndo\nfen\n",
         "Error (fewer than two moves to take back): REMOVE\nError (no move to take back): Undo\n" + START_FEN_LINE},
        {"undo takes back one ply", "new\nforce\nusermove e2e4\nusermove e7e5\nundo\nfen\n", AFTER_E4},
        {"remove takes back two plies", "new\nforce\nusermove e2e4\nusermove e7e5\nusermove g1f3\nremove\nfen\n",
         AFTER_E4},
        {"remove with one ply behind changes nothing", "new\nforce\nusermove e2e4\nremove\nfen\n",
         REMOVE_REFUSED + AFTER_E4},
        {"a refused move leaves nothing to take back", "new\nforce\nusermove e2e5\nundo\nfen\n",
         "Illegal move: e2e5\n" + UNDO_REFUSED + START_FEN_LINE},
        {"setboard begins the history", "new\nforce\nusermove e2e4\nsetboard 8/8/8/8/8/8/8/K6k w - - 0 1\nundo\nfen\n",
         UNDO_REFUSED + "8/8/8/8/8/8/8/K6k w - - 0 1\n"},
        {"white and black begin the history", "new\nforce\nusermove e2e4\nwhite\nundo\nfen\n",
         UNDO_REFUSED + "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1\n"},
        {"the moves of apply are not taken back", "new\nforce\nusermove e2e4\napply e5\nundo\nfen\n",
         UNDO_REFUSED + "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2\n"},
        {"takebacks go back to the first position and no further",
         "new\nforce\nusermove d2d4\nusermove g8f6\nusermove c2c4\nremove\nundo\nundo\nfen\n",
         UNDO_REFUSED + START_FEN_LINE},
        {"a takeback does not touch the clocks",
         "new\nlevel 40 5 0\ntime 12345\nforce\nusermove e2e4\nusermove e7e5\nremove\ndtc\n",
         "mode:            CONVENTIONAL\nmoves_ptc:       40\ntime_ptc:        300000\n"
         "increment:       0\nfixed_time:      -1\nfixed_depth:     -1\n"
         "time_remaining:  123450\nmoves_remaining: 40\n"},
        {"a mate taken back is a game again",
         "new\nforce\nusermove f2f3\nusermove e7e5\nusermove g2g4\nusermove d8h4\nundo\nusermove d8g5\nfen\n",
         "0-1 {Black mates}\nrnb1kbnr/pppp1ppp/8/4p1q1/6P1/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3\n"},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.name);
        harness::Result r = harness::run_garnock(s.input, 30000);
        EXPECT_EQ(r.out, s.out);
        EXPECT_EQ(r.status, 0);
    }
}

// The front end's side of the game: its board and the positions before each move, so that
// it can take moves back as a front end does. Legal moves are worked out here rather than by
// the program.
struct Referee {
    Board board = start_board();
    std::vector<Board> before;

    bool play(const std::string& text) {
        const Move m = legal_move(board, text);
        if (m == NULL_MOVE) return false;
        before.push_back(board);
        board.apply(m);
        return true;
    }
    void take_back(int plies) {
        for (int i = 0; i < plies; i++) {
            board = before.back();
            before.pop_back();
        }
    }
};

// Waits for the engine's next "move" line after `read` and answers its text ("" if none).
std::string next_engine_move(harness::Live_Garnock& g, size_t& read) {
    if (!g.wait_for("\nmove ", 60000, read == 0 ? 0 : read - 1)) return "";
    size_t at = g.out.find("\nmove ", read == 0 ? 0 : read - 1) + 1;
    if (!g.wait_for("\n", 5000, at)) return "";
    size_t end = g.out.find('\n', at);
    read = end + 1;
    return g.out.substr(at + 5, end - at - 5);
}

// The last line of the output before the pong, after `from`.
std::string line_before_pong(harness::Live_Garnock& g, const std::string& ping, size_t from) {
    EXPECT_TRUE(g.wait_for("pong " + ping + "\n", 60000, from)) << g.out.substr(from);
    std::string text = g.out.substr(from, g.out.find("pong " + ping + "\n", from) - from);
    std::vector<std::string> lines = harness::lines_of(text);
    return lines.empty() ? "" : lines.back();
}

TEST(Takeback, RemoveAfterTheEnginesReplyLetsTheGameGoOnFromTheFrontEndsBoard) {
    // The engine's board must follow the front end's: 1.d4 and the engine's reply to it.
    harness::Live_Garnock g;
    g.send("xboard\nprotover 2\nnew\nusermove e2e4\n");
    Referee ref;
    ASSERT_TRUE(ref.play("e2e4"));
    size_t read = 0;
    std::string reply = next_engine_move(g, read);
    ASSERT_TRUE(ref.play(reply)) << reply;
    g.send("remove\nusermove d2d4\n");
    ref.take_back(2);
    ASSERT_TRUE(ref.play("d2d4"));
    reply = next_engine_move(g, read);
    ASSERT_TRUE(ref.play(reply)) << reply << " in " << ref.board.to_fen();
    g.send("fen\nping 1\n");
    EXPECT_EQ(line_before_pong(g, "1", read), ref.board.to_fen());
    harness::Result r = g.finish();
    EXPECT_EQ(r.status, 0);
}

struct Stop_Case {
    const char* name;
    std::string setup;     // after "new", "level 40 5 0" and "time 30000"; ends with the engine thinking
    std::string takeback;  // sent while it thinks
    std::string fen;       // the board afterwards
};

// A takeback that arrives while the engine thinks stops the search; its move is never
// written, and its time is not charged to the clock.
TEST(Takeback, ArrivingDuringTheEnginesSearchStopsItWithoutAMove) {
    const std::vector<Stop_Case> cases = {
        {"undo of the user's move", "usermove e2e4\n", "undo\n", START_FEN_LINE},
        {"remove of the user's move and the engine's before it",
         "force\nusermove e2e4\nusermove e7e5\nusermove g1f3\ngo\n", "remove\nforce\n", AFTER_E4},
    };
    const std::string clock =
        "mode:            CONVENTIONAL\nmoves_ptc:       40\ntime_ptc:        300000\n"
        "increment:       0\nfixed_time:      -1\nfixed_depth:     -1\n"
        "time_remaining:  300000\nmoves_remaining: 40\n";
    for (const Stop_Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Live_Garnock g;
        // An allotment of more than six seconds: only the takeback can end the search soon.
        g.send("xboard\nnew\nlevel 40 5 0\ntime 30000\n" + c.setup);
        ASSERT_TRUE(g.wait_for("Principal Variation\n", 30000)) << g.out;
        g.send(c.takeback + "dtc\nfen\nping 1\n");
        ASSERT_TRUE(g.wait_for("pong 1\n", 30000)) << g.out;
        size_t pong = g.out.find("pong 1\n");
        std::string tail = g.out.substr(0, pong);
        EXPECT_EQ(tail.find("\nmove "), std::string::npos) << g.out;
        size_t dtc = tail.find("mode:");
        ASSERT_NE(dtc, std::string::npos) << g.out;
        EXPECT_EQ(tail.substr(dtc), clock + c.fen);
        harness::Result r = g.finish();
        EXPECT_EQ(r.status, 0);
    }
}

TEST(Takeback, PonderingDoesNotRestartOnAPositionTakenBack) {
    harness::Live_Garnock g;
    g.send("xboard\nhard\nnew\nusermove e2e4\n");
    size_t read = 0;
    std::string reply = next_engine_move(g, read);
    ASSERT_NE(reply, "");
    // The ponder search starts with the position it thinks on.
    ASSERT_TRUE(g.wait_for("Principal Variation\n", 10000, read)) << "no ponder search started";
    g.send("remove\nfen\nping 1\n");
    EXPECT_EQ(line_before_pong(g, "1", read), START_FEN_LINE.substr(0, START_FEN_LINE.size() - 1));
    ASSERT_TRUE(g.wait_for("pong 1\n", 1000, read));
    size_t done = g.out.find("pong 1\n", read) + 7;
    // Nothing to ponder on: the expected reply belonged to the position taken back.
    usleep(700000);
    harness::Result r = g.finish();
    EXPECT_EQ(r.out.substr(done), "");
    EXPECT_EQ(r.out.find("\nmove ", read), std::string::npos);
}

TEST(Takeback, ThreefoldRepetitionTakenBackLetsTheEnginePlayOn) {
    harness::Live_Garnock g;
    std::string shuffle = "usermove g1f3\nusermove g8f6\nusermove f3g1\nusermove f6g8\n";
    g.send("xboard\nnew\nforce\n" + shuffle + shuffle + "usermove g1f3\nping 1\n");
    ASSERT_TRUE(g.wait_for("1/2-1/2 {Draw}\npong 1\n", 30000)) << g.out;
    size_t read = g.out.size();
    g.send("undo\ngo\n");
    Referee ref;
    std::string reply = next_engine_move(g, read);
    EXPECT_TRUE(ref.play(reply)) << "no legal first move in: " << g.out.substr(read);
    g.finish();
}

// Ten takebacks in one game, in the forms a front end sends them, each followed by the
// engine's move, which must be legal on the front end's board.
TEST(Takeback, TenTakebacksInOneGameEachFollowedByALegalEngineMove) {
    enum Kind { REMOVE, UNDO_THE_REPLY, UNDO_BOTH_THEN_PLAYOTHER };
    const Kind order[10] = {REMOVE, UNDO_THE_REPLY,          UNDO_BOTH_THEN_PLAYOTHER, REMOVE,
                            REMOVE, UNDO_THE_REPLY,          UNDO_BOTH_THEN_PLAYOTHER, UNDO_THE_REPLY,
                            REMOVE, UNDO_BOTH_THEN_PLAYOTHER};
    std::mt19937 random(11);
    harness::Live_Garnock g;
    g.send("xboard\nprotover 2\nnew\nsd 3\n");
    Referee ref;
    size_t read = 0;
    int takebacks = 0, ping = 0;
    auto user_move = [&]() {
        std::vector<Move> moves = legal_moves(ref.board);
        ASSERT_FALSE(moves.empty()) << ref.board.to_fen();
        std::string text = ref.board.to_calg(moves[random() % moves.size()]);
        ASSERT_TRUE(ref.play(text));
        g.send("time 30000\notim 30000\nusermove " + text + "\n");
    };
    auto engine_move = [&]() {
        std::string reply = next_engine_move(g, read);
        ASSERT_TRUE(ref.play(reply)) << "'" << reply << "' in " << ref.board.to_fen();
    };
    for (int exchange = 0; takebacks < 10; exchange++) {
        ASSERT_LT(exchange, 60) << "the game ran out of moves";
        user_move();
        engine_move();
        if (exchange % 2 == 0 || ref.before.size() < 4) continue;
        SCOPED_TRACE("takeback " + std::to_string(takebacks + 1));
        switch (order[takebacks++]) {
        case REMOVE:  // the user on move takes back his move and the reply
            g.send("remove\n");
            ref.take_back(2);
            user_move();
            break;
        case UNDO_THE_REPLY:  // stepping back in force mode, then the engine plays again
            g.send("force\nundo\ngo\n");
            ref.take_back(1);
            break;
        case UNDO_BOTH_THEN_PLAYOTHER:  // two steps back, then the engine takes its side again
            g.send("force\nundo\nundo\nplayother\n");
            ref.take_back(2);
            user_move();
            break;
        }
        engine_move();
        // The engine's board is the front end's.
        std::string p = std::to_string(++ping);
        g.send("force\nfen\nping " + p + "\n");
        ASSERT_EQ(line_before_pong(g, p, read), ref.board.to_fen());
        read = g.out.find("pong " + p + "\n", read) + p.size() + 6;
        g.send("playother\n");
    }
    harness::Result r = g.finish();
    EXPECT_EQ(r.out.find("Illegal move"), std::string::npos);
    EXPECT_EQ(r.out.find("Error"), std::string::npos);
    EXPECT_EQ(r.status, 0);
}

}  // namespace
