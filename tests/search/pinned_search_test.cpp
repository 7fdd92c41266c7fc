// Pins what the search computes: fixed-depth searches from a reset engine, whose best move,
// score and node count (full-width plus quiescence, over all iterations) must stay exactly as
// recorded. Any change to pruning, extensions, ordering, the exchange evaluation, the static
// evaluation or the tables' behaviour moves at least one of these figures; work meant only to
// make the engine faster must leave every one of them alone.
#include <algorithm>
#include <iostream>
#include <sstream>

#include "common/search_fixture.h"
#include "eval/eval.h"

namespace {

struct Pinned {
    const char* fen;
    int depth;
    const char* best;
    Score score;
    uint64_t nodes;
};

// The pawn cache outlives searches and its entries depend on more than the pawns, so a group
// starts from the state the program starts in; within the group the order is fixed.
void clear_pawn_cache() {
    std::fill(std::begin(pawn_hash_table.entries), std::end(pawn_hash_table.entries), Pawn_Hash_Entry{});
}

void expect_pinned(const std::vector<Pinned>& rows, uint64_t total) {
    ensure_tables();
    clear_pawn_cache();
    auto engine = make_engine();
    Quiet quiet;
    uint64_t sum = 0;
    std::ostringstream actual;  // the rows as they came out, ready to compare by eye
    for (const Pinned& r : rows) {
        SCOPED_TRACE(r.fen);
        Board b = board_from(r.fen);
        engine->reset();
        engine->set_fixed_time(1 << 30);
        Move_Vector pv;
        Score s = engine->compute_pv(b, r.depth, pv);
        uint64_t n = 0;
        for (int d = 1; d <= r.depth; d++) n += stats_of(*engine).nodes_at_depth[d];
        sum += n;
        std::string best = pv.count ? coord_text(pv[0]) : "-";
        actual << "{\"" << r.fen << "\", " << r.depth << ", \"" << best << "\", " << s << ", " << n << "},\n";
        EXPECT_EQ(best, r.best);
        EXPECT_EQ(s, r.score);
        EXPECT_EQ(n, r.nodes);
    }
    EXPECT_EQ(sum, total) << actual.str();
}

TEST(PinnedSearch, Middlegames) {
    expect_pinned(
        {
            {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8", 8, "f1e2", 152, 627442},
            {"r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 w - - 0 13", 7, "d2b3", -5, 369438},
            {"rnbqkb1r/pp2pppp/3p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R b KQkq - 2 5", 8, "e7e5", -75, 648125},
            {"2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1PN1PN2/PB2BPPP/2RQ1RK1 w - - 0 11", 6, "c4d5", 29, 231521},
            {"2r3k1/1q3ppp/p3p3/1p1nP3/3P4/P2Q1N2/1P3PPP/2R3K1 w - - 0 25", 9, "c1c5", 138, 308802},
        },
        2185328);
}

TEST(PinnedSearch, Tactics) {
    expect_pinned(
        {
            {KIWIPETE, 5, "d5e6", 12, 215044},
            {PROMOTION_BY_CAPTURE, 8, "d7c8r", 547, 307994},
            {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 6, "h5f7", 19999, 329},
            {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 8, "g3g6", 19997, 47665},
            {"r1b1kb1r/3q1ppp/pBp1pn2/8/Np3P2/5B2/PPP3PP/R2Q1RK1 w kq - 0 1", 9, "f3c6", 434, 261196},
            {"5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1", 9, "e3g3", 350, 433667},
            {"r5k1/5ppp/2n5/8/8/2N5/5PPP/R5K1 w - - 0 1", 10, "a1a8", 19997, 3029},
        },
        1268924);
}

TEST(PinnedSearch, Endgames) {
    expect_pinned(
        {
            {ROOK_ENDGAME, 10, "b4f4", 10, 453125},
            {"8/pp3kpp/2p5/8/2P5/1P3K2/P5PP/8 w - - 0 30", 10, "f3f4", 33, 482297},
            {"8/5pk1/6p1/8/3B4/5PP1/5K2/8 w - - 0 1", 9, "g3g4", 499, 310942},
            // close to the fifty-move limit, where the table's answers are not trusted
            {"8/5pk1/6p1/8/3B4/5PP1/5K2/8 w - - 95 80", 9, "g3g4", 499, 308664},
            {"8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1", 12, "e3f4", 0, 15974},
            {"8/8/8/3k4/8/3K4/3P4/8 w - - 0 1", 12, "d3c3", 10081, 28948},
        },
        1599950);
}

}  // namespace
