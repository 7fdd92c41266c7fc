/*
 * Checks how the search prices exchanges and puts moves in order. Most tests build a position from
 * text, take the worker of a new engine and plant advice in its state: a table entry, killer
 * slots, history counts or the previous move. They then call `order_moves` or `key_moves` and
 * compare places or keys, while the killer and history tests drive `collect_fail_high`,
 * `update_history` and `age_ordering_tables` and read the tables back. Those tables keep what
 * earlier calls left, so the order of calls within a test matters. The `Divider` test covers the
 * arithmetic beneath the history share of a key.
 */
#include <random>

#include "common/search_fixture.h"
#include "eval/eval.h"

namespace {

TEST(ExchangeEvaluation, PricesCapturesByPlayingOutTheExchange) {
    struct Row {
        const char* fen;
        const char* move;
        Score see;
    };
    // Values are the balance for the side that captures, and either side may stop when going on
    // would lose. In the e2e5 row the rook wins 100; Rxe5 in reply would win 500 but lose 500 to
    // the rook on e1, so the reply gains nothing and 100 stands. Nxd5 against a guarded knight is
    // 325 - 325 = 0.
    const Row rows[] = {
        {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 975},         // pawn takes a loose queen
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 100 - 975},  // queen takes a guarded pawn
        {"3rk3/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1d2", 100},          // the rook may only take the king
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},         // en passant
        {"4k3/4r3/8/4p3/8/8/4R3/4R1K1 w - - 0 1", "e2e5", 100},     // the rook behind joins in
        {"4k3/8/2p5/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", 100 - 325},
        {"4k3/8/2p5/3n4/8/4N3/8/4K3 w - - 0 1", "e3d5", 0},
        {"4k3/8/8/3r4/8/8/8/3RK3 w - - 0 1", "d1d5", 500},
        {"4k3/8/8/3r4/2P5/8/8/3RK3 b - - 0 1", "d5d1", 0},  // the king takes back
        {"4k3/8/8/3r4/2P5/8/8/3R2K1 b - - 0 1", "d5d1", 500},
    };
    auto engine = make_engine();
    for (const Row& r : rows) {
        Board b = board_from(r.fen);
        Board copy = b;
        EXPECT_EQ(worker(*engine).see_inner(copy, find_move(b, r.move)), r.see) << r.fen << " " << r.move;
    }
}

// The move is looked up while the king is still on record; after that White's bit leaves `kings`.
// The expected result is the full loss, although the pawn would win a queen worth 975.
TEST(ExchangeEvaluation, SideWithoutKingScoresTheLoss) {
    Board b = board_from("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    Move m = find_move(b, "e4d5");
    b.kings &= ~b.white;
    b.white &= ~b.kings;
    auto engine = make_engine();
    EXPECT_EQ(worker(*engine).see_inner(b, m), -INFINITE_SCORE);
}

// En passant is the telling case because three squares change: the pawn leaves e5, lands on d6,
// and the victim disappears from d5, which is not the destination.
TEST(ExchangeEvaluation, FastCaptureMovesOnlyTheBitboards) {
    Board b = board_from("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    Board before = b;
    Move m = find_move(b, "e5d6");
    apply_fast_capture(b, m);
    // Squares count from a1 = 0 along the ranks, so d5 is 4 * 8 + 3 = 35, e5 is 36 and d6 is 43.
    const bitboard d5 = masks_0[35], d6 = masks_0[43], e5 = masks_0[36];
    EXPECT_EQ(b.to_move, BLACK);
    EXPECT_TRUE(b.white & d6);
    EXPECT_FALSE(b.white & e5);
    EXPECT_FALSE(b.black & d5);
    EXPECT_FALSE(b.pawns & d5);
    EXPECT_TRUE(b.pawns & d6);
    EXPECT_EQ(b.occupied, (before.occupied & ~d5 & ~e5) | d6);
    // Each rotated occupancy is probed at a different square: the victim's, the destination and
    // the origin. A rotated board left out of step would give sliding pieces wrong attacks later
    // in the exchange.
    EXPECT_FALSE(b.occupied_45 & masks_45[35]);
    EXPECT_TRUE(b.occupied_90 & masks_90[43]);
    EXPECT_FALSE(b.occupied_135 & masks_135[36]);
    // Keys, sums and clocks are left alone.
    EXPECT_EQ(b.hash, before.hash);
    // Black's material still counts the pawn that was taken, so a board that has been through
    // `apply_fast_capture` is fit for playing out exchanges but not for evaluation or hashing.
    EXPECT_EQ(b.material[BLACK], before.material[BLACK]);
    EXPECT_EQ(b.en_passant, before.en_passant);
}

// Every ordering source at once: hash move, mate killers of this ply and two plies back, a
// winning capture, a queen promotion, an even capture, the four killer slots (one of them a
// losing capture) and the two castles.
TEST(MoveOrdering, KeysRankEverySourceOfAdvice) {
    Board b = board_from("4k3/1Pn3p1/p4n2/3n4/4P1N1/8/8/R3K2R w KQ - 0 1");
    auto engine = make_engine();
    // Ply 2 is the lowest ply at which the slots two plies back exist, here index 0.
    const int ply = 2;
    // `e` is a local copy, so the changes reach the table only through `write`. The key must be
    // this position's hash for the later probe to match, which the single hit counted at the end
    // confirms.
    TT_Entry e = table_of(*engine).entry(b);
    e.key = b.hash;
    e.type = TT_LOWER;
    e.move = find_move(b, "h1g1");
    table_of(*engine).write(b, e);
    worker(*engine).mate_killers[ply] = find_move(b, "e1d2");
    worker(*engine).mate_killers[ply - 2] = find_move(b, "e1e2");
    worker(*engine).killers[ply] = find_move(b, "a1a2");
    worker(*engine).killers[ply - 2] = find_move(b, "a1b1");
    worker(*engine).killers2[ply] = find_move(b, "h1h2");
    // a1a6 takes a pawn that the knight on c7 guards, 100 - 500 = -400, yet its killer slot still
    // lifts it above the castles.
    worker(*engine).killers2[ply - 2] = find_move(b, "a1a6");
    // The previous move ends on h5, where no capture of this position lands, so no capture here is
    // treated as a recapture. It comes from another board because it merely has to supply a
    // destination.
    worker(*engine).current_line[ply - 1] = find_move(board_from("4k3/8/8/8/8/8/8/4K2R w - - 0 1"), "h1h5");

    Move_Vector moves;
    b.gen_all(moves);
    int generated = moves.count;
    worker(*engine).order_moves(b, ply, moves);
    // Ordering may permute the list but must not drop or add a move.
    ASSERT_EQ(moves.count, generated);
    // e4d5 wins 325 - 100 = 225 and so comes before the queen promotion; g4f6 is 325 - 325 = 0 and
    // comes after it. Moves beyond these twelve places are not checked.
    const char* expected[] = {"h1g1", "e1d2", "e1e2", "e4d5", "b7b8q", "g4f6",
                              "a1a2", "a1b1", "h1h2", "a1a6", "e1g1",  "e1c1"};
    for (int i = 0; i < 12; i++) EXPECT_EQ(coord_text(moves[i]), expected[i]) << "place " << i;
    EXPECT_EQ(worker(*engine).tt_hits, 1u);
}

TEST(MoveOrdering, CaptureOnTheSquareJustMovedToIsARecapture) {
    // Rxd5 wins a rook (500) but as a recapture it only gets 50000 + 500, behind the queen
    // promotion's 75000.
    Board b = board_from("4k3/1P6/8/3r4/8/8/8/3RK3 w - - 0 1");
    auto engine = make_engine();
    // Black's rook arriving on d5 is stored at index 0, which is the previous move when ordering
    // at ply 1.
    worker(*engine).current_line[0] = find_move(board_from("3rk3/8/8/8/8/8/8/4K3 b - - 0 1"), "d8d5");
    Move_Vector moves;
    b.gen_all(moves);
    worker(*engine).order_moves(b, 1, moves);
    EXPECT_EQ(coord_text(moves[0]), "b7b8q");
    EXPECT_EQ(coord_text(moves[1]), "d1d5");
    moves.clear();
    b.gen_all(moves);
    // The entry at index 0 is still set, but ply 0 must not consult it. The capture is then ranked
    // as an ordinary winning one and moves ahead of the promotion.
    worker(*engine).order_moves(b, 0, moves);  // at the root there is no previous move
    EXPECT_EQ(coord_text(moves[0]), "d1d5");
}

// A node at ply p reads slot p and, from p = 2 on, slot p - 2. Slots ahead of the node, or an odd
// distance away and so belonging to the other side, must have no effect.
TEST(MoveOrdering, KillersTwoPliesBackCountFromPlyTwo) {
    struct Row {
        int ply;
        int slot;
        // A pointer to a member array lets one row name which of the worker's three killer tables
        // to fill.
        Move (Search_Worker::*table)[256];
        bool first;
    };
    const Row rows[] = {
        {0, 0, &Search_Worker::killers, true},       {0, 2, &Search_Worker::killers, false},
        {1, 1, &Search_Worker::killers, true},       {1, 3, &Search_Worker::killers, false},
        {2, 2, &Search_Worker::killers, true},       {2, 0, &Search_Worker::killers, true},
        {3, 1, &Search_Worker::killers, true},       {2, 1, &Search_Worker::killers, false},
        {0, 0, &Search_Worker::killers2, true},      {1, 3, &Search_Worker::killers2, false},
        {2, 0, &Search_Worker::killers2, true},      {0, 0, &Search_Worker::mate_killers, true},
        {1, 3, &Search_Worker::mate_killers, false}, {2, 0, &Search_Worker::mate_killers, true},
    };
    Board b = board_from(START_FEN);
    for (const Row& r : rows) {
        // A new engine per row leaves exactly one planted slot. The rows expecting false also rely
        // on a2a3 not coming first without advice.
        auto engine = make_engine();
        Move quiet = find_move(b, "a2a3");
        (worker(*engine).*r.table)[r.slot] = quiet;
        Move_Vector moves;
        b.gen_all(moves);
        worker(*engine).order_moves(b, r.ply, moves);
        EXPECT_EQ(moves[0] == quiet, r.first) << "ply " << r.ply << " slot " << r.slot;
    }
}

TEST(MoveOrdering, EqualKeysKeepGenerationOrder) {
    // Only kings and rooks far from the centre tables: several moves share a key.
    Board b = board_from("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    auto engine = make_engine();
    Move_Vector generated;
    b.gen_all(generated);
    // Copied before ordering, because `order_moves` rearranges the list in place.
    Move_Vector ordered = generated;
    worker(*engine).order_moves(b, 0, ordered);
    // Rook moves have zero table entries in both phases, so their relative order survives.
    std::vector<std::string> rook_generated, rook_ordered;
    // Just the rook moves are compared, as a subsequence: king moves have other keys and may land
    // anywhere among them.
    for (int i = 0; i < generated.count; i++)
        if (generated[i].get_kind() == ROOK && !generated[i].is_capture())
            rook_generated.push_back(coord_text(generated[i]));
    for (int i = 0; i < ordered.count; i++)
        if (ordered[i].get_kind() == ROOK && !ordered[i].is_capture()) rook_ordered.push_back(coord_text(ordered[i]));
    EXPECT_EQ(rook_ordered, rook_generated);
}

// The arguments of `collect_fail_high` are ply, move, score and remaining depth. The steps build
// on each other: a new quiet move takes the first slot and pushes the old one into `killers2`, so
// reordering the calls changes what later checks see.
TEST(Killers, CutoffMovesEnterTheirLists) {
    Board b = board_from("4k3/1P6/8/3r4/8/8/8/3RK3 w - - 0 1");
    Move quiet1 = find_move(b, "e1f1");
    Move quiet2 = find_move(b, "e1e2");
    Move capture = find_move(b, "d1d5");
    Move promo = find_move(b, "b7b8q");
    Move under = find_move(b, "b7b8n");
    auto engine = make_engine();

    worker(*engine).collect_fail_high(5, quiet1, 10, 0);  // no depth left: nothing
    EXPECT_FALSE(worker(*engine).killers[5] == quiet1);

    worker(*engine).collect_fail_high(5, quiet1, 10, 3);
    EXPECT_TRUE(worker(*engine).killers[5] == quiet1);
    worker(*engine).collect_fail_high(5, quiet1, 10, 3);  // already first: the lists stay distinct
    EXPECT_FALSE(worker(*engine).killers2[5] == quiet1);
    worker(*engine).collect_fail_high(5, quiet2, 10, 3);
    EXPECT_TRUE(worker(*engine).killers[5] == quiet2);
    EXPECT_TRUE(worker(*engine).killers2[5] == quiet1);

    // Captures and queen promotions have their own places in the ordering, so neither may push a
    // quiet move out of the killer slots.
    worker(*engine).collect_fail_high(5, capture, 10, 3);
    worker(*engine).collect_fail_high(5, promo, 10, 3);
    EXPECT_TRUE(worker(*engine).killers[5] == quiet2);
    worker(*engine).collect_fail_high(5, under, 10, 3);  // an under-promotion counts as quiet
    EXPECT_TRUE(worker(*engine).killers[5] == under);

    // A mate cutoff goes to the mate list only, unless it is already there.
    worker(*engine).collect_fail_high(6, quiet1, MATE - 3, 2);
    EXPECT_TRUE(worker(*engine).mate_killers[6] == quiet1);
    EXPECT_FALSE(worker(*engine).killers[6] == quiet1);
    // The same mate cutoff again finds the move already in `mate_killers`, and this time it enters
    // the ordinary list.
    worker(*engine).collect_fail_high(6, quiet1, MATE - 3, 2);
    EXPECT_TRUE(worker(*engine).killers[6] == quiet1);
}

TEST(History, DeeperNodesNeverEarnSmallerRewards) {
    Board b = board_from(START_FEN);
    Move m = find_move(b, "g1f3");
    uint64_t last = 0, last_mate = 0;
    auto engine = make_engine();
    // Depths run far beyond 63, where a plain 64-bit shift by the depth would be undefined. Up to
    // 30 the reward must be exactly 2^depth; above that it just may not shrink.
    for (int depth = 0; depth <= 300; depth++) {
        // Passing true clears the tables, so each reward is measured from zero instead of on top
        // of the previous one.
        worker(*engine).age_ordering_tables(true);
        worker(*engine).update_history(depth, depth, m, MATE - 1);
        uint64_t h = worker(*engine).history[m.from][m.to];
        uint64_t mh = worker(*engine).mate_history[m.from][m.to];
        if (depth <= 30) {
            EXPECT_EQ(h, uint64_t(1) << depth);
        }
        EXPECT_GE(h, last) << depth;
        EXPECT_GE(mh, last_mate) << depth;
        // With a single rewarded move in a cleared table, the recorded maximum must equal that
        // move's entry.
        EXPECT_EQ(worker(*engine).history_max, h);
        EXPECT_EQ(worker(*engine).mate_history_max, mh);
        last = h;
        last_mate = mh;
    }
}

TEST(History, RewardsSaturateInsteadOfWrapping) {
    Board b = board_from(START_FEN);
    Move m = find_move(b, "g1f3");
    auto engine = make_engine();
    // Depth 3 earns 2^3 = 8.
    worker(*engine).update_history(3, 0, m, 0);
    EXPECT_EQ(worker(*engine).history[m.from][m.to], 8u);
    EXPECT_EQ(worker(*engine).mate_history[m.from][m.to], 0u);  // no mate score, no mate reward

    uint64_t before = 0;
    bool saturated = false;
    // The bound keeps the loop finite. A depth-200 reward is at least 2^30, as the previous test
    // requires, so a ceiling of 2^54 is reached within 2^24 rewards, well below 2^26.
    for (long i = 0; i < (1L << 26) && !saturated; i++) {
        worker(*engine).update_history(200, 200, m, MATE - 10);
        uint64_t h = worker(*engine).history[m.from][m.to];
        ASSERT_GE(h, before) << "wrapped after " << i << " rewards";
        // Saturation shows as a reward that changes nothing. The first round cannot pass for it,
        // since `before` starts at 0 and the entry already holds 8.
        saturated = h == before;
        before = h;
    }
    EXPECT_TRUE(saturated);
    EXPECT_EQ(worker(*engine).history_max, before);
    // The ordering's scaled products stay meaningful on the saturated table.
    Move_Vector moves;
    b.gen_all(moves);
    worker(*engine).order_moves(b, 0, moves);
    EXPECT_TRUE(moves[0] == m);
}

// Ageing divides the counts by four and moves killers two plies towards the root, so a killer from
// ply 5 serves ply 3 once the game has gone two plies on. With the flag true everything is cleared
// instead.
TEST(History, SearchStartAgesOrClearsTheTables) {
    Board b = board_from(START_FEN);
    Move m = find_move(b, "g1f3");
    for (bool pondering : {false, true}) {
        auto engine = make_engine();
        worker(*engine).history[m.from][m.to] = 64;
        worker(*engine).history_max = 64;
        worker(*engine).mate_history[m.from][m.to] = 8;
        // 9 is no multiple of four, so this also fixes the rounding: 9 / 4 gives 2.
        worker(*engine).mate_history_max = 9;
        worker(*engine).killers[5] = m;
        worker(*engine).killers2[2] = m;
        worker(*engine).mate_killers[255] = m;
        worker(*engine).age_ordering_tables(pondering);
        if (pondering) {
            EXPECT_EQ(worker(*engine).history[m.from][m.to], 0u);
            EXPECT_EQ(worker(*engine).history_max, 0u);
            EXPECT_FALSE(worker(*engine).killers[3] == m);
            EXPECT_FALSE(worker(*engine).killers[5] == m);
        } else {
            EXPECT_EQ(worker(*engine).history[m.from][m.to], 16u);
            EXPECT_EQ(worker(*engine).history_max, 16u);
            EXPECT_EQ(worker(*engine).mate_history[m.from][m.to], 2u);
            EXPECT_EQ(worker(*engine).mate_history_max, 2u);
            EXPECT_TRUE(worker(*engine).killers[3] == m);
            EXPECT_TRUE(worker(*engine).killers2[0] == m);
            EXPECT_FALSE(worker(*engine).killers[5] == m);
            EXPECT_TRUE(worker(*engine).mate_killers[253] == m);
            // The last two slots have nothing to take over and must be emptied, or the move would
            // remain at its old ply as well.
            EXPECT_TRUE(worker(*engine).mate_killers[255] == NULL_MOVE);
        }
    }
}

}  // namespace

// The history scaling divides without a hardware division: every divisor a maximum can be
// (1 to 2^54) and every numerator 100 or 500 entries up to it can make.
TEST(Divider, MatchesPlainDivisionOverTheHistoryRange) {
    // The cap keeps the scaled products in range: 500 * 2^54 is about 9.007e18, just below 2^63,
    // about 9.223e18.
    const uint64_t cap = uint64_t(1) << 54;
    std::vector<uint64_t> divisors = {1, 2, 3, 5, 7, 100, 500, 8150, cap - 1, cap, (cap >> 1) + 1};
    // Powers of two and their neighbours are where a divisor's bit length changes. Starting at b =
    // 1 makes the smallest value 2 - 1 = 1, so no divisor is zero.
    for (int b = 1; b <= 54; b++)
        for (int64_t delta : {-1, 0, 1}) divisors.push_back((uint64_t(1) << b) + delta);
    std::mt19937_64 random(2023);
    for (int i = 0; i < 200; i++) divisors.push_back(1 + random() % cap);
    for (int i = 0; i < 200; i++) divisors.push_back(1 + random() % 100000);
    for (uint64_t d : divisors) {
        const Divider by(d);
        std::vector<uint64_t> numerators = {0, 1, 100 * d, 500 * d, (uint64_t(1) << 63) - 1};
        // Quotients step at exact multiples, so both sides of them are tried: for d = 7 and k =
        // 100, the numerators 699, 700 and 701 must give 99, 100 and 100.
        for (uint64_t k : {1, 2, 99, 100, 101, 499, 500})
            for (int64_t delta : {-1, 0, 1}) numerators.push_back(k * d + delta);
        for (int i = 0; i < 50; i++) {
            // An entry lies between 0 and the maximum inclusive, hence the modulus d + 1.
            const uint64_t entry = random() % (d + 1);
            numerators.push_back(100 * entry);
            numerators.push_back(500 * entry);
        }
        for (uint64_t n : numerators) ASSERT_EQ(by(n), n / d) << n << " / " << d;
    }
}

// A quiet move's key is its history share plus the piece-square gain, blended by the material
// on the board, worked out here the long way.
TEST(MoveOrdering, QuietKeysScaleHistoryAndBlendPieceSquares) {
    Board b = board_from("r3k2r/pp1n1ppp/2p1pn2/q7/1bBP4/2N1PN2/PP3PPP/R2QK2R w KQkq - 0 9");
    auto engine = make_engine();
    Search_Worker& w = worker(*engine);
    w.age_ordering_tables(true);
    Move_Vector moves;
    b.gen_all(moves);
    std::mt19937_64 random(7);
    // The values span the whole range, and none exceeds the maximum of 2^54 set below, as the
    // scaling requires.
    const uint64_t values[] = {1, 3, 1000003, uint64_t(1) << 54};
    for (int i = 0; i < moves.count; i++) {
        w.history[moves[i].from][moves[i].to] = values[random() % 4];
        if (i % 3 == 0) w.mate_history[moves[i].from][moves[i].to] = values[random() % 4];
    }
    w.history_max = w.mate_history_max = uint64_t(1) << 54;
    // One quiet history entry of zero covers the empty numerator.
    w.history[moves[0].from][moves[0].to] = 0;

    const int material = b.material[WHITE] + b.material[BLACK];
    // White's squares are mirrored by rank, so e2 (12) reads table index 52. Two full sides are
    // worth 2 * (8 * 100 + 4 * 325 + 2 * 500 + 975) = 8150; at that total the opening table counts
    // alone, and at 0 the endgame table does.
    auto blend = [&](const Move& m, int sq) {
        const int q = m.get_color() == WHITE ? sq ^ 56 : sq;
        const int opening = Eval::opening_piece_square_table[m.get_kind()][q];
        const int endgame = Eval::endgame_piece_square_table[m.get_kind()][q];
        return (material * opening + (8150 - material) * endgame) / 8150;
    };
    Sort_Key keys[256];
    w.key_moves(b, 0, moves, keys);
    int quiet = 0;
    for (int i = 0; i < moves.count; i++) {
        const Move& m = moves[i];
        // Captures, promotions and castling from e1 (4) to c1 (2) or g1 (6) are keyed by other
        // rules.
        if (m.is_capture() || m.get_promote() != NULL_KIND ||
            (m.get_kind() == KING && m.from == 4 && (m.to == 2 || m.to == 6)))
            continue;
        // The two shares are truncated separately before they are added. A full mate entry is
        // worth 500 and a full history entry 100, while 1000003 against 2^54 rounds down to 0.
        const uint64_t h =
            500 * w.mate_history[m.from][m.to] / w.mate_history_max + 100 * w.history[m.from][m.to] / w.history_max;
        // Each blend is divided before the subtraction; dividing the difference once could give a
        // key that is off by one.
        EXPECT_EQ(key_of(keys[i]), int32(h) + blend(m, m.to) - blend(m, m.from)) << coord_text(m);
        quiet++;
    }
    // Guards against a loop that skipped nearly everything and so proved nothing.
    EXPECT_GT(quiet, 20);
}
