// Chess960 move-path counts against an independent engine's: every start position to depth 4
// and 100 positions of random play to depth 5, as scripts/chess960_perft_reference.py had
// Stockfish count them into tests/data/chess960_perft.txt. The file is split into shards
// that the test runner counts side by side.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/boards.h"
#include "notation/notation.h"

namespace {

struct Count {
    std::string fen;
    int depth;
    uint64_t nodes;
};

std::vector<Count> reference() {
    std::ifstream in(GARNOCK_TEST_DATA "/chess960_perft.txt");
    std::vector<Count> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t a = line.find(';'), b = line.find(';', a + 1);
        rows.push_back({line.substr(0, a), std::stoi(line.substr(a + 1, b - a - 1)), std::stoull(line.substr(b + 1))});
    }
    return rows;
}

constexpr int SHARDS = 12;

class Chess960Perft : public testing::TestWithParam<int> {};

TEST_P(Chess960Perft, CountsAsTheReferenceDoes) {
    const std::vector<Count> rows = reference();
    ASSERT_EQ(rows.size(), 1060u) << "the reference file is incomplete";
    for (size_t i = size_t(GetParam()); i < rows.size(); i += SHARDS) {
        const Board b = board_960(rows[i].fen);
        EXPECT_EQ(b.perft(rows[i].depth), rows[i].nodes) << rows[i].fen << " depth " << rows[i].depth;
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, Chess960Perft, testing::Range(0, SHARDS));

// What the reference holds: the 960 start positions, each once and numbered as this suite
// numbers them, and played positions whose rights take every one of their sixteen states.
TEST(Chess960Reference, CoversEveryStartAndEveryStateOfTheRights) {
    const std::vector<Count> rows = reference();
    ASSERT_EQ(rows.size(), 1060u);
    for (int n = 0; n < 960; n++) {
        EXPECT_EQ(rows[size_t(n)].fen, chess960_start_fen(n));
        EXPECT_EQ(rows[size_t(n)].depth, 4);
    }
    EXPECT_EQ(rows[518].fen, START_FEN);
    std::set<int> states;
    int beside_the_king = 0, on_b_or_g = 0;
    for (size_t i = 960; i < rows.size(); i++) {
        EXPECT_EQ(rows[i].depth, 5);
        const Board b = board_960(rows[i].fen);
        int state = 0;
        for (int r = 0; r < 4; r++) {
            if (!b.castle_right(r)) continue;
            state |= 1 << r;
            const Coord king = lowest_square(b.kings & b.color_to_board(r < 2 ? WHITE : BLACK));
            beside_the_king += std::abs(int(b.castle_rooks[r]) - int(king)) == 1;
            on_b_or_g += (king & 7) == 1 || (king & 7) == 6;
        }
        states.insert(state);
        // every played position reads back as it was written, in Shredder-FEN or X-FEN
        EXPECT_EQ(board_960(b.to_fen()).hash, b.hash) << rows[i].fen;
    }
    EXPECT_EQ(states.size(), 16u);
    EXPECT_GE(beside_the_king, 18);
    EXPECT_GE(on_b_or_g, 18);
}

}  // namespace
