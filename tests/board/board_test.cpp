// The position: construction, placement, keys and sums, and apply.
#include <cstring>

#include "helpers.h"

namespace {

using board_test::expect_consistent;

// Numbers squares from a1 = 0 along the ranks, so "e3" gives 4 + 8 * 2 = 20 and "d4" gives 3 + 8 *
// 3 = 27. The name is not checked: it has to be a lowercase file letter followed by a rank digit.
int sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

// Compares raw memory, so a change to a field that no test names still shows. The tests use it on
// a board and a copy taken from it earlier.
bool same_bytes(const Board& a, const Board& b) { return std::memcmp(&a, &b, sizeof(Board)) == 0; }

// Applies the generated move named in coordinate form and answers apply's verdict.
bool play(Board& b, const std::string& calg) {
    Move m = find_move(b, calg);
    // ASSERT_NE cannot stand here, because it returns without a value and this function returns
    // bool. The failure is recorded and apply still runs.
    EXPECT_NE(m, NULL_MOVE) << calg << " is not generated in " << b.to_fen();
    return b.apply(m);
}

TEST(Board, EmptyBoard) {
    // The tests that default-construct a Board call this first, since they read the key and mask
    // tables directly.
    ensure_tables();
    Board b;
    // A default board has no pieces but holds all four castling rights: 0xCC has four bits set,
    // and the hash below carries all four castle keys.
    EXPECT_EQ(b.flags(), 0xCC);
    EXPECT_EQ(b.to_move, WHITE);
    EXPECT_EQ(b.en_passant, 0);
    EXPECT_EQ(b.occupied, 0u);
    EXPECT_EQ(b.half_move_clock, 0);
    EXPECT_EQ(b.full_move_number, 0);
    // The side key is mixed in while White is to move, and it goes into the pawn hash as well as
    // the full one.
    EXPECT_EQ(b.pawn_hash, side_key);
    EXPECT_EQ(b.hash, side_key ^ castle_keys[0] ^ castle_keys[1] ^ castle_keys[2] ^ castle_keys[3]);
    expect_consistent(b);
}

TEST(Board, StartPositionKeysAndSums) {
    Board b = start_board();
    // Literal keys pin the key tables themselves. If the tables changed, the incremental and
    // recomputed keys could still agree with each other, and this would be the check that fails.
    // The next line is the same number in decimal.
    EXPECT_EQ(b.hash, 0x6F84BA25BD2EF37Bull);
    EXPECT_EQ(b.hash, 8035752306386334587ull);
    EXPECT_EQ(b.pawn_hash, 0x97C4FCE56812DE20ull);
    // The king adds nothing to this sum; the en-passant test below expects 0 for a side left with
    // a bare king. Eight pawns at 100 and two rooks at 500 make 1800 of the 4075.
    EXPECT_EQ(b.material[WHITE], 4075);
    EXPECT_EQ(b.material[BLACK], 4075);
    EXPECT_EQ(b.full_move_number, 1);
    // Indexed by Kind, with pawns first and queen and king last.
    const int counts[6] = {8, 2, 2, 2, 1, 1};
    for (int c = 0; c < 2; c++) {
        for (int k = 0; k < 6; k++) EXPECT_EQ(b.piece_counts[c][k], counts[k]);
        for (int f = 0; f < 8; f++) EXPECT_EQ(b.pawn_file_counts[c][f], 1);
    }
    expect_consistent(b);
}

TEST(Board, PlacementKindsAndColours) {
    ensure_tables();
    Board b;
    const Kind kinds[6] = {PAWN, ROOK, KNIGHT, BISHOP, QUEEN, KING};
    for (int i = 0; i < 6; i++) {
        b.set_piece(kinds[i], WHITE, Coord(8 + i));
        // This overload takes rank and file counted from 0, so (6, i) is square 48 + i. White's
        // six pieces stand on a2 to f2 and Black's on a7 to f7.
        b.set_piece(kinds[i], BLACK, 6, i);
    }
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(b.get_kind(Coord(8 + i)), kinds[i]);
        EXPECT_EQ(b.get_kind(Coord(48 + i)), kinds[i]);
        // Kind boards hold both colours together; the colour boards checked below are what tell
        // the two sides apart.
        EXPECT_EQ(b.kind_to_board(kinds[i]), masks_0[8 + i] | masks_0[48 + i]);
    }
    EXPECT_EQ(b.get_kind(0), NULL_KIND);
    EXPECT_EQ(b.color_to_board(WHITE), 0x3F00ull);
    EXPECT_EQ(b.color_to_board(BLACK), 0x3Full << 48);
    expect_consistent(b);

    for (int i = 0; i < 6; i++) b.clear_piece(kinds[i], WHITE, Coord(8 + i));
    expect_consistent(b);
    EXPECT_EQ(b.white, 0u);
    EXPECT_EQ(b.material[WHITE], 0);
}

TEST(Board, ClearPieceOnAnEmptySquareChangesNothing) {
    Board b = board_from(KIWIPETE);
    Board before = b;
    // The square is empty, so the clear must do nothing. Toggling the queen's key or lowering her
    // count and material without looking would corrupt the sums.
    b.clear_piece(QUEEN, WHITE, Coord(sq("d4")));
    EXPECT_TRUE(same_bytes(b, before));
}

TEST(Board, SideAndRightsKeys) {
    ensure_tables();
    Board b;
    hash_t h = b.hash;
    b.set_color(WHITE);
    // White is already to move, so setting the same colour again must not flip the side key.
    EXPECT_EQ(b.hash, h);
    b.set_color(BLACK);
    EXPECT_EQ(b.hash, h ^ side_key);
    // With Black to move the side key is out, and with no pawns on the board nothing else is left
    // in the pawn hash.
    EXPECT_EQ(b.pawn_hash, 0u);
    b.set_castle_right(2, false);
    b.set_castle_right(2, false);  // already gone: no second key flip
    EXPECT_EQ(b.hash, h ^ side_key ^ castle_keys[2]);
    EXPECT_FALSE(b.black_can_castle_queenside);
    Board before = b;
    // Rights are indexed 0 to 3. An index outside that range is ignored, with neither flags nor
    // keys touched.
    b.set_castle_right(4, false);
    b.set_castle_right(-1, true);
    EXPECT_TRUE(same_bytes(b, before));
    expect_consistent(b);
}

TEST(Board, EnPassantSquareFollowsDoubleSteps) {
    Board b = start_board();
    ASSERT_TRUE(play(b, "e2e4"));
    // The field holds the square passed over, not the pawn's own, and is set even though no black
    // pawn could capture there. Zero can mean "none" because a1 is never passed by a double step.
    EXPECT_EQ(b.en_passant, sq("e3"));
    EXPECT_EQ(b.half_move_clock, 0);
    EXPECT_EQ(b.full_move_number, 1);
    EXPECT_EQ(b.to_move, BLACK);
    expect_consistent(b);
    ASSERT_TRUE(play(b, "e7e5"));
    EXPECT_EQ(b.en_passant, sq("e6"));
    // The move number rises after Black's move, not after White's.
    EXPECT_EQ(b.full_move_number, 2);
    expect_consistent(b);
    ASSERT_TRUE(play(b, "g1f3"));
    EXPECT_EQ(b.en_passant, 0);
    EXPECT_EQ(b.half_move_clock, 1);
    expect_consistent(b);
    ASSERT_TRUE(play(b, "d7d6"));  // a single step leaves no square
    EXPECT_EQ(b.en_passant, 0);
    expect_consistent(b);
}

TEST(Board, EnPassantCaptureRemovesThePawnBeside) {
    // The victim stands one rank behind the target: White lands on d6 (43) and takes from d5 (35).
    // The second board checks the opposite direction, landing on d3 (19) and taking from d4 (27).
    Board b = board_from("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    ASSERT_TRUE(play(b, "e5d6"));
    EXPECT_EQ(b.get_kind(Coord(sq("d6"))), PAWN);
    EXPECT_TRUE(b.white & masks_0[sq("d6")]);
    EXPECT_EQ(b.get_kind(Coord(sq("d5"))), NULL_KIND);
    EXPECT_EQ(b.get_kind(Coord(sq("e5"))), NULL_KIND);
    EXPECT_EQ(b.material[BLACK], 0);
    // The capturing pawn changes file, so its count must move from the e-file to the d-file.
    EXPECT_EQ(b.pawn_file_counts[WHITE][3], 1);
    EXPECT_EQ(b.pawn_file_counts[WHITE][4], 0);
    expect_consistent(b);

    Board c = board_from("4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1");
    ASSERT_TRUE(play(c, "e4d3"));
    EXPECT_EQ(c.get_kind(Coord(sq("d4"))), NULL_KIND);
    EXPECT_EQ(c.material[WHITE], 0);
    expect_consistent(c);
}

TEST(Board, PromotionWithCaptureMovesMaterialAndCounts) {
    struct Row {
        const char* calg;
        Kind promoted;
    };
    const Row rows[] = {{"e7d8q", QUEEN}, {"e7d8r", ROOK}, {"e7d8b", BISHOP}, {"e7d8n", KNIGHT}};
    for (const Row& r : rows) {
        Board b = board_from("3r3k/4P3/8/8/8/8/8/K7 w - - 0 1");
        Score white = b.material[WHITE], black = b.material[BLACK];
        ASSERT_TRUE(play(b, r.calg)) << r.calg;
        // The pawn's 100 leaves as the new piece arrives. For the rook row White goes from 100 to
        // 100 + 500 - 100 = 500, while Black loses the captured rook and drops from 500 to 0.
        EXPECT_EQ(b.material[WHITE], white + value(r.promoted) - 100) << r.calg;
        EXPECT_EQ(b.material[BLACK], black - 500) << r.calg;
        EXPECT_EQ(b.get_kind(Coord(sq("d8"))), r.promoted);
        EXPECT_EQ(b.piece_counts[WHITE][PAWN], 0);
        EXPECT_EQ(b.piece_counts[WHITE][r.promoted], 1);
        EXPECT_EQ(b.piece_counts[BLACK][ROOK], 0);
        EXPECT_EQ(b.pawn_file_counts[WHITE][4], 0);
        EXPECT_EQ(b.half_move_clock, 0);
        expect_consistent(b, r.calg);
    }
}

TEST(Board, KingCaptureIsRefusedUntouched) {
    // Black to move but White's king stands in check: the capture is generated, never made
    Board b = board_from("4k3/8/8/8/8/8/4q3/4K3 b - - 7 30");
    Move m = find_move(b, "e2e1");
    ASSERT_EQ(m.get_capture(), KING);
    Board before = b;
    // The refusal has to come before any change is made, as the byte comparison below demands.
    EXPECT_FALSE(b.apply(m));
    EXPECT_TRUE(same_bytes(b, before));
}

TEST(Board, IllegalMoveIsReportedAndLegalOneAccepted) {
    // the e-file pin: the knight may not leave, the king may step aside
    Board b = board_from("4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1");
    Board copy = b;
    // Move generation does not filter out pinned pieces: the knight's move is found, and it is
    // apply that reports it illegal by answering false.
    EXPECT_FALSE(play(copy, "e2c3"));
    // Copied afresh so that the second move does not depend on what the refused one left behind.
    copy = b;
    EXPECT_TRUE(play(copy, "e1d1"));
}

TEST(Board, CastlingLegality) {
    struct Row {
        const char* fen;
        const char* calg;
        bool legal;
        const char* why;
    };
    const Row rows[] = {
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true, "nothing attacked"},
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true, "nothing attacked"},
        {"4k3/8/8/8/8/8/5r2/4K2R w K - 0 1", "e1g1", false, "f1 crossed under attack"},
        {"4k3/8/8/8/8/8/6r1/4K2R w K - 0 1", "e1g1", false, "g1 reached under attack"},
        {"4k3/4r3/8/8/8/8/8/4K2R w K - 0 1", "e1g1", false, "king in check"},
        {"4k3/8/8/8/8/8/1r6/R3K3 w Q - 0 1", "e1c1", true, "only b1 attacked"},
        {"4k3/8/8/8/8/8/3r4/R3K3 w Q - 0 1", "e1c1", false, "d1 crossed under attack"},
        {"4k3/8/8/8/8/8/2r5/R3K3 w Q - 0 1", "e1c1", false, "c1 reached under attack"},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8g8", true, "nothing attacked"},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8c8", true, "nothing attacked"},
        {"r3k2r/8/8/8/8/8/8/4KR2 b kq - 0 1", "e8g8", false, "f8 crossed under attack"},
        {"r3k2r/6N1/8/8/8/8/8/4K3 b kq - 0 1", "e8g8", false, "the knight on g7 checks e8"},
        {"r3k2r/8/7N/8/8/8/8/4K3 b kq - 0 1", "e8g8", false, "the knight on h6 covers g8 only"},
        {"r3k2r/8/7N/8/8/8/8/4K3 b kq - 0 1", "e8c8", true, "the knight on h6 is on the other wing"},
        {"r3k2r/8/8/8/8/8/8/1R2K3 b kq - 0 1", "e8c8", true, "only b8 attacked"},
        {"r3k2r/8/8/8/8/8/8/2R1K3 b kq - 0 1", "e8c8", false, "c8 reached under attack"},
        {"r3k2r/3P4/8/8/8/8/8/4K3 b kq - 0 1", "e8c8", false, "pawn on d7 covers c8 and e8"},
    };
    for (const Row& r : rows) {
        Board b = board_from(r.fen);
        // play also expects the castle to be generated, so even in the refused rows the verdict
        // comes from apply. Attacks count on the squares where the king stands, crosses and lands,
        // but not on the b-file square that the rook alone passes.
        EXPECT_EQ(play(b, r.calg), r.legal) << r.fen << " " << r.calg << ": " << r.why;
        // Runs after refused castles too, so keys and sums must agree whatever the verdict.
        expect_consistent(b, r.fen);
    }
}

TEST(Board, CastlingMovesKingAndRook) {
    struct Row {
        const char* fen;
        const char* calg;
        const char* after;
    };
    // The expected FENs cover the counters as well: the clock goes from 3 to 4, and the move
    // number reaches 10 only when Black castles. The last row starts with an en-passant square,
    // which castling must clear.
    const Row rows[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 3 9", "e1g1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 4 9"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 3 9", "e1c1", "r3k2r/8/8/8/8/8/8/2KR3R b kq - 4 9"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 3 9", "e8g8", "r4rk1/8/8/8/8/8/8/R3K2R w KQ - 4 10"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq e3 3 9", "e8c8", "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 4 10"},
    };
    for (const Row& r : rows) {
        Board b = board_from(r.fen);
        ASSERT_TRUE(play(b, r.calg)) << r.calg;
        EXPECT_EQ(b.to_fen(), r.after);
        expect_consistent(b, r.calg);
    }
    Board b = board_from(rows[0].fen);
    play(b, "e1g1");
    EXPECT_TRUE(b.white_castled_kingside);
    EXPECT_FALSE(b.white_castled_queenside);
    play(b, "e8c8");
    EXPECT_TRUE(b.black_castled_queenside);
    EXPECT_FALSE(b.black_castled_kingside);
    // All four rights are gone by now, so the two bits left in 0x21 are the two castles made.
    EXPECT_EQ(b.flags(), 0x21);
}

TEST(Board, CastlingRightsLost) {
    struct Row {
        const char* fen;
        const char* calg;
        const char* rights;
    };
    // A right is lost when its king or rook moves and also when its rook is captured at home. One
    // move can do both: a1a8 takes White's Q and Black's q, leaving "Kk".
    const Row rows[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2", "kq"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", "kq"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1b1", "Kkq"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h5", "Qkq"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", "Kk"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h8", "Qq"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8d7", "KQ"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8h1", "Qq"},
        {"r3k2r/5N2/8/8/8/8/8/4K3 w kq - 0 1", "f7h8", "q"},
        {"r3k2r/6K1/8/8/8/8/8/8 w kq - 0 1", "g7h8", "q"},
        {"r3k2r/8/8/8/8/8/8/4K3 w - - 0 1", "e1d1", "-"},
        {"4k3/8/8/8/8/8/1b6/R3K3 b Q - 0 1", "b2a1", "-"},
    };
    for (const Row& r : rows) {
        Board b = board_from(r.fen);
        ASSERT_TRUE(play(b, r.calg)) << r.fen << " " << r.calg;
        // Splitting the FEN puts the castling rights in field 2, after placement and side to move.
        string_vector fields = tokenize(b.to_fen());
        EXPECT_EQ(fields[2], r.rights) << r.fen << " " << r.calg;
        expect_consistent(b, r.calg);
    }
}

TEST(Board, HashStaysRightAlongRandomGames) {
    const char* starts[] = {
        START_FEN,
        KIWIPETE,
        ROOK_ENDGAME,
        PROMOTIONS_IN_CHECK,
        PROMOTION_BY_CAPTURE,
        "8/PPPk4/8/8/8/8/4Kppp/8 w - - 0 1",
    };
    // The fixed seed makes the games repeatable. One generator serves all the starts, so adding or
    // reordering them changes the games that follow.
    std::mt19937 rng(2024);
    for (const char* start : starts) {
        for (int game = 0; game < 40; game++) {
            board_test::random_walk(board_from(start), rng, 120, start);
            // A fatal assertion inside the helper returns from the helper alone, so the loop has
            // to stop itself after the first failure.
            if (HasFailure()) return;
        }
    }
}

TEST(Board, EnPassantSquareWithoutAVictimTakesNothing) {
    // a FEN may name an en-passant square whose "passed" pawn is not there
    struct Row {
        const char* fen;
        const char* calg;
    };
    const Row rows[] = {
        {"4k3/8/8/3nP3/8/8/8/4K3 w - d6 0 1", "e5d6"},  // a knight stands where the pawn should
        {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", "e5d6"},   // nothing there at all
        {"4k3/8/8/8/3Bp3/8/8/4K3 b - d3 0 1", "e4d3"},
    };
    for (const Row& r : rows) {
        Board b = board_from(r.fen);
        Board before = b;
        Move m = find_move(b, r.calg);
        // The move is flagged from the FEN's square alone, so apply has to look for the victim
        // before removing a pawn.
        ASSERT_TRUE(m.en_passant) << r.fen;
        b.apply(m);
        expect_consistent(b, r.fen);
        // The side is read from the earlier copy, since apply passes the turn. The opponent's
        // material must stay as it was: in the first row the knight on d5 is not taken.
        EXPECT_EQ(b.material[invert(before.to_move)], before.material[invert(before.to_move)]) << r.fen;
    }
}

TEST(Board, KinglessPositionsStayConsistent) {
    Board b = board_from("8/8/8/8/8/8/4P3/8 w - - 0 1");
    EXPECT_FALSE(b.has_both_kings());
    // A side without a king is reported as not in check, which lets apply accept moves on such
    // boards.
    EXPECT_FALSE(b.in_check(WHITE));
    EXPECT_FALSE(b.in_check(BLACK));
    EXPECT_TRUE(play(b, "e2e4"));
    expect_consistent(b);
    // One king of either colour is not enough.
    EXPECT_FALSE(board_from("8/8/8/8/8/8/8/K7 w - - 0 1").has_both_kings());
    EXPECT_FALSE(board_from("k7/8/8/8/8/8/8/8 w - - 0 1").has_both_kings());
    EXPECT_TRUE(board_from("k7/8/8/8/8/8/8/K7 w - - 0 1").has_both_kings());
}

}  // namespace
