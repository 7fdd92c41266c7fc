// Strength levels through the real program: at every level a game's go ends with a legal
// bestmove within the level's nodes and a mate in one is taken, and a fixed seed plays the
// same game again.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "common/harness.h"
#include "common/positions.h"
#include "program.h"
#include "search/search.h"

namespace {

using uci_test::after_bestmove;
using uci_test::bestmove_of;
using uci_test::Info;
using uci_test::infos_of;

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
        START_FEN,
        KIWIPETE,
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

// A level searches more lines than it shows, to choose among them: the front end sees the lines
// it asked for at every depth, the level's own choice first, so that the last line 1 is the move
// it plays. At the lowest levels that choice is often not the best line.
TEST(Uci, ALevelShowsTheLinesAskedForWithItsChoiceFirst) {
    // positions whose first iterations fit the lowest level's nodes
    const char* positions[] = {START_FEN, ROOK_ENDGAME,
                               "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"};
    int below_second = 0;  // runs whose line 1 scores below their line 2
    for (int skill : {0, 5, 10, 15}) {
        for (int multipv : {1, 2}) {
            for (const char* fen : positions) {
                for (const char* seed : {"1", "2"}) {
                    SCOPED_TRACE(std::string(fen) + " skill " + std::to_string(skill) + " multipv " +
                                 std::to_string(multipv) + " seed " + seed);
                    harness::Live_Garnock g(false, "", {"--book-seed", seed});
                    g.send("uci\nsetoption name Skill Level value " + std::to_string(skill) +
                           "\nsetoption name MultiPV value " + std::to_string(multipv) + "\nposition fen " + fen +
                           "\ngo wtime 60000 btime 60000\n");
                    ASSERT_TRUE(g.wait_for("bestmove", 60000)) << g.out;
                    g.send("quit\n");
                    const harness::Result r = g.finish();
                    const std::string best = bestmove_of(r.out, fen);
                    const std::vector<Info> infos = infos_of(r.out);
                    ASSERT_FALSE(infos.empty()) << r.out;
                    int depth = 0, shown = 0;
                    std::vector<Info> last;
                    for (const Info& i : infos) {
                        if (i.depth != depth) {
                            if (depth > 0) {
                                EXPECT_EQ(shown, multipv) << "depth " << depth;
                            }
                            depth = i.depth;
                            shown = 0;
                            last.clear();
                        }
                        EXPECT_EQ(i.multipv, ++shown) << "depth " << depth;
                        EXPECT_EQ(i.bound, "");
                        last.push_back(i);
                    }
                    EXPECT_EQ(shown, multipv) << "depth " << depth;
                    EXPECT_EQ(last.front().pv.substr(0, best.size()), best) << "the last line 1 is the move played";
                    if (last.size() > 1 && uci_test::score_value(last[0].score) < uci_test::score_value(last[1].score))
                        below_second++;
                }
            }
        }
    }
    EXPECT_GT(below_second, 0) << "no level ever showed a choice below the best";
}

// A level played with a fixed seed (--book-seed) plays the same game again in a new run; at
// the lowest level other seeds choose differently.
TEST(Uci, TheSameSeedPlaysTheSameGameAgain) {
    auto game_of = [](const std::string& seed) {
        harness::Live_Garnock g(false, "", {"--book-seed", seed});
        g.send("uci\nsetoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1000\n");
        std::string played;
        Board b = start_board();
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
