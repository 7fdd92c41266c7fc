// A strength level from the command line (--elo), in the console dialect and under xboard:
// legal moves, a mate in one taken, the same game again with a seed, and the xboard features
// as they always were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "common/harness.h"
#include "common/positions.h"
#include "notation/notation.h"

namespace {

// The engine's move, after the xboard lines that lead up to it, from a new program.
std::string engine_move(const std::vector<std::string>& args, const std::string& lines) {
    harness::Live_Garnock g(false, "", args);
    g.send("xboard\nprotover 2\n" + lines);
    EXPECT_TRUE(g.wait_for("\nmove ", 60000)) << g.out;
    g.send("quit\n");
    const std::string out = g.finish().out;
    const size_t at = out.find("\nmove ");
    if (at == std::string::npos) return "";
    return out.substr(at + 6, out.find('\n', at + 1) - at - 6);
}

const char* const ELOS[] = {"1000", "1250", "1500", "1750", "1949"};

// At every level the engine answers with a legal move, and with the mate when it has one.
TEST(EloOption, EveryLevelPlaysLegallyAndTakesAMateInOne) {
    struct Case {
        const char* fen;
        const char* mate;  // nullptr: any legal move
    } cases[] = {
        {START_FEN, nullptr},
        {KIWIPETE, nullptr},
        {"6k1/5ppp/8/8/8/1q6/5PPP/3R2K1 w - - 0 1", "d1d8"},
        {"3r2k1/5ppp/8/2Q5/8/8/5PPP/6K1 b - - 0 1", "d8d1"},
    };
    for (const char* elo : ELOS) {
        SCOPED_TRACE(elo);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.fen);
            const std::string move =
                engine_move({"--elo", elo}, "force\nsetboard " + std::string(c.fen) + "\nlevel 0 1 1\ngo\n");
            Board b = board_from(c.fen);
            EXPECT_NE(legal_move(b, move), NULL_MOVE) << move;
            if (c.mate) {
                EXPECT_EQ(move, c.mate);
            }
        }
    }
}

// With a seed the level plays the same game again in a new run.
TEST(EloOption, TheSameSeedPlaysTheSameGameAgain) {
    auto game_of = [](const std::string& seed) {
        harness::Live_Garnock g(false, "", {"--elo", "1000", "--book-seed", seed});
        g.send("xboard\nprotover 2\nnew\nlevel 0 1 1\ngo\n");
        std::string moves;
        size_t from = 0;
        for (const char* reply : {"a7a6", "b7b6", ""}) {
            EXPECT_TRUE(g.wait_for("\nmove ", 60000, from)) << g.out;
            const size_t at = g.out.find("\nmove ", from);
            if (at == std::string::npos) break;
            const size_t end = g.out.find('\n', at + 1);
            moves += g.out.substr(at + 6, end - at - 6) + " ";
            from = end;
            if (*reply) g.send(std::string("usermove ") + reply + "\n");
        }
        g.send("quit\n");
        g.finish();
        return moves;
    };
    const std::string first = game_of("5");
    EXPECT_EQ(first.size(), 15u) << first;
    EXPECT_EQ(game_of("5"), first);
}

// The level changes nothing that a front end sees but the moves: the feature list and the
// replies to the handshake are those of full strength.
TEST(EloOption, TheXboardHandshakeIsUnchanged) {
    const std::string lines = "xboard\nprotover 2\nping 7\n";
    harness::Result full = harness::run_garnock(lines, 30000);
    harness::Result weak = harness::run_garnock(lines, 30000, "", {"--elo", "1200"});
    EXPECT_EQ(weak.out, full.out);
    EXPECT_NE(full.out.find("feature "), std::string::npos);
    EXPECT_EQ(weak.status, 0);
}

}  // namespace
