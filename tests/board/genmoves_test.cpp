// Move generation order and contents, and the attack questions.
#include <algorithm>
#include <cstring>

#include "helpers.h"

namespace {

using board_test::calg_list;
using board_test::expect_consistent;

// Holds move generation to exact lists, order included, and checks the attack queries against
// hand-worked positions and properties. Moves are compared as text: all_moves fills a Move_Vector
// from a board, and calg_list turns it into strings in list order. Generated lists may hold moves
// that leave the king in check; legal_moves and apply are what sort those out. The property tests
// share the boards that sample_positions gathers from seeded random games, while the other tests
// walk tables of FEN rows or check single boards.
typedef std::vector<std::string> Names;

// Maps a two-character name to 0..63, files first: a1 is 0, h1 is 7, e4 is 4 + 8 * 3 = 28. Nothing
// is range-checked, so callers must pass a lower-case file and a rank from 1 to 8.
int sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

bitboard squares(std::initializer_list<const char*> names) {
    bitboard b = 0;
    // The one is widened to bitboard before the shift because square indexes run up to 63, beyond
    // the width of an int. OR makes a repeated name harmless.
    for (const char* n : names) b |= bitboard(1) << sq(n);
    return b;
}

// Keeps generation order and includes moves that apply would refuse, so it must not be read as a
// list of legal moves.
Names all_moves(const Board& b) { return calg_list(b, Move_Vector(b)); }

// Matches the whole string, promotion letter included: "e7e8" does not find "e7e8q".
bool has(const Names& list, const std::string& m) { return std::find(list.begin(), list.end(), m) != list.end(); }

// Positions met along random games, to run the generator properties over.
std::vector<Board> sample_positions() {
    const char* starts[] = {
        START_FEN, KIWIPETE, PROMOTIONS_IN_CHECK, ROOK_ENDGAME, "8/PPPk4/8/8/8/8/4Kppp/8 w - - 0 1",
    };
    std::vector<Board> out;
    // The C++ standard fixes the output of mt19937 for a given seed, so a failing position turns
    // up again on the next run.
    std::mt19937 rng(99);
    for (const char* s : starts) {
        for (int game = 0; game < 12; game++) {
            Board b = board_from(s);
            // Five starts, twelve games each and at most 80 positions a game bound the sample at
            // 4800 boards; games that end early make it smaller.
            for (int ply = 0; ply < 80; ply++) {
                // The board is stored before the test for an empty move list, so final mates and
                // stalemates are part of the sample too.
                out.push_back(b);
                std::vector<Move> legal = legal_moves(b);
                if (legal.empty()) break;
                b.apply(legal[rng() % legal.size()]);
            }
        }
    }
    return out;
}

// Comparing vectors with == pins the order as well as the contents. Pawns come before knights,
// origins rise from a2 to h2, and each piece's targets rise: a2a3 goes to square 16, a2a4 to 24.
TEST(Generate, StartPositionOrder) {
    Board b = start_board();
    const Names expected = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
                            "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
    EXPECT_EQ(all_moves(b), expected);
    Board black = board_from("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    // targets from the lowest square up: the double step comes first for Black
    const Names black_expected = {"a7a5", "a7a6", "b7b5", "b7b6", "c7c5", "c7c6", "d7d5", "d7d6", "e7e5", "e7e6",
                                  "f7f5", "f7f6", "g7g5", "g7g6", "h7h5", "h7h6", "b8a6", "b8c6", "g8f6", "g8h6"};
    EXPECT_EQ(all_moves(black), black_expected);
}

// Rooks precede knights and bishops here because kinds follow their enumeration, not their value.
// Castling closes the list, after the ordinary king moves, although g1 is a lower square than d2.
TEST(Generate, KindsInOrderPawnRookKnightBishopQueenKingCastling) {
    Board b = board_from("4k3/8/8/8/8/8/P7/RNBQK2R w KQ - 0 1");
    const Names expected = {
        "a2a3", "a2a4",                                                          // pawn
        "h1f1", "h1g1", "h1h2", "h1h3", "h1h4", "h1h5", "h1h6", "h1h7", "h1h8",  // rooks (a1 boxed in)
        "b1d2", "b1a3", "b1c3",                                                  // knight
        "c1b2", "c1d2", "c1a3", "c1e3", "c1f4", "c1g5", "c1h6",                  // bishop
        "d1c2", "d1d2", "d1e2", "d1b3", "d1d3", "d1f3", "d1a4", "d1d4", "d1g4",
        "d1d5", "d1h5", "d1d6", "d1d7", "d1d8",  // queen
        "e1f1", "e1d2", "e1e2", "e1f2",          // king
        "e1g1"};                                 // castling
    EXPECT_EQ(all_moves(b), expected);
}

// Targets still rise within one pawn: d8 is 59 and e8 is 60, so the four capturing promotions come
// before the four quiet ones.
TEST(Generate, PromotionsComeInRookKnightBishopQueenOrder) {
    Board b = board_from("3r3k/4P3/8/8/8/8/8/K7 w - - 0 1");
    Move_Vector moves(b);
    const Names expected = {"e7d8r", "e7d8n", "e7d8b", "e7d8q", "e7e8r", "e7e8n", "e7e8b", "e7e8q"};
    Names first(calg_list(b, moves));
    // Cuts off the king moves that follow the pawn's. A list that came out too short would be
    // padded with empty strings and fail the comparison below.
    first.resize(8);
    EXPECT_EQ(first, expected);
    for (int i = 0; i < 8; i++) {
        // The first four moves land on the rook at d8, the other four on the empty e8, hence the
        // switch at index 4.
        EXPECT_EQ(moves[uint8(i)].get_capture(), i < 4 ? ROOK : NULL_KIND);
        EXPECT_EQ(moves[uint8(i)].get_kind(), PAWN);
        EXPECT_FALSE(moves[uint8(i)].en_passant);
    }
}

TEST(Generate, EnPassantOnlyRightAfterTheDoubleStep) {
    Board b = board_from("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
    ASSERT_TRUE(b.apply(find_move(b, "d7d5")));
    Move ep = find_move(b, "e5d6");
    // Stops the test if the move was not found, since the field checks below only mean something
    // on a real move.
    ASSERT_NE(ep, NULL_MOVE);
    EXPECT_TRUE(ep.en_passant);
    // The captured kind is PAWN even though d6, the target square, is empty; the pawn taken stands
    // on d5.
    EXPECT_EQ(ep.get_capture(), PAWN);

    // With the white pawn on e4 instead of e5, the double step ends diagonally in front of it.
    // Taking on d5 is then an ordinary capture, which has to be listed without the en passant
    // flag.
    Board far = board_from("4k3/3p4/8/8/4P3/8/8/4K3 b - - 0 1");
    ASSERT_TRUE(far.apply(find_move(far, "d7d5")));
    Move_Vector moves(far);
    for (int i = 0; i < moves.count; i++) EXPECT_FALSE(moves[uint8(i)].en_passant) << far.to_calg(moves[uint8(i)]);
    EXPECT_TRUE(has(all_moves(far), "e4d5"));

    // Works on a copy and lets each side make one king move, so White is to move again with both
    // pawns where they were. Only the passing of time can remove e5d6.
    Board later = b;
    ASSERT_TRUE(later.apply(find_move(later, "e1e2")));
    ASSERT_TRUE(later.apply(find_move(later, "e8e7")));
    EXPECT_FALSE(has(all_moves(later), "e5d6")) << "the chance passes after one move";
}

TEST(Generate, EnPassantSquareFromTextIsCheckedAgainstTheBoard) {
    struct Row {
        const char* fen;
        const char* absent;
    };
    // Each row names an en passant square that no pawn may use. The wraps come from plain index
    // arithmetic: h5 is 39 and 39 + 9 = 48 is a7, while a5 is 32 and 32 + 7 = 39 is h5.
    const Row rows[] = {
        {"4k3/8/8/7P/8/8/8/4K3 w - a7 0 1", "h5a7"},     // s + 9 from the h-file would wrap
        {"4k3/8/8/P7/8/8/8/4K3 w - h5 0 1", "a5h5"},     // s + 7 from the a-file would wrap
        {"4k3/8/3N4/4P3/8/8/8/4K3 w - d6 0 1", "e5d6"},  // the square holds White's own knight
        {"4k3/8/8/8/4P3/8/8/4K3 w - d5 0 1", "e4d5"},    // not from the fifth rank
        {"4k3/8/8/8/7p/8/8/4K3 b - a2 0 1", "h4a2"},
    };
    for (const Row& r : rows) {
        Board b = board_from(r.fen);
        EXPECT_FALSE(has(all_moves(b), r.absent)) << r.fen;
        // gen_captures is asked separately because it fills its own list; a square refused by the
        // full generator has to be refused here as well.
        Move_Vector caps;
        b.gen_captures(caps);
        EXPECT_FALSE(has(calg_list(b, caps), r.absent)) << r.fen;
    }
}

TEST(Generate, CastlingNeedsRightsEmptySquaresAndHomePieces) {
    struct Row {
        const char* fen;
        const char* calg;
        bool generated;
    };
    // The third field says whether the move is listed, not whether it is legal: the first row has
    // the king in check and still expects e1g1. For queenside castling b1 must be empty too,
    // although the king never crosses it.
    const Row rows[] = {
        {"4k3/4r3/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},  // in check: apply decides
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", true},
        {"4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", "e1c1", false},  // b1 occupied
        {"4k3/8/8/8/8/8/8/R1B1K3 w Q - 0 1", "e1c1", false},
        {"4k3/8/8/8/8/8/8/4KN1R w K - 0 1", "e1g1", false},
        {"4k3/8/8/8/8/8/8/4K2R w Q - 0 1", "e1g1", false},  // no right
        {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", true},
        {"rn2k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", false},
        {"4k2r/8/8/8/8/8/8/4K3 b k - 0 1", "e8g8", true},
        // rights kept by the text without the pieces they belong to
        {"4k3/8/8/8/8/8/8/4K3", "e1g1", false},
        {"4k3/8/8/8/8/8/8/4K3", "e1c1", false},
        {"4k3/8/8/8/8/8/8/4K2n w K - 0 1", "e1g1", false},
        {"4k3/8/8/8/8/8/8/4K2r w K - 0 1", "e1g1", false},
        {"4k3/8/8/8/8/8/8/3K3R w K - 0 1", "e1g1", false},
        {"7k/8/8/8/8/8/8/R3K2R b kq - 0 1", "e8g8", false},
    };
    for (const Row& r : rows) {
        Board b = board_from(r.fen);
        EXPECT_EQ(has(all_moves(b), r.calg), r.generated) << r.fen << " " << r.calg;
    }
    // The text ends after the piece placement, and the rights survive reading even with no rook on
    // the board. The generator therefore has to look for king and rook itself; the rights alone do
    // not prove that they are at home.
    Board kept = board_from("4k3/8/8/8/8/8/8/4K3");
    EXPECT_EQ(kept.flags(), 0xCC) << "the rights themselves stay as read";
}

TEST(Generate, CapturesAndPromotionsLists) {
    Board start = start_board();
    Move_Vector v;
    start.gen_captures(v);
    EXPECT_EQ(v.count, 0);
    start.gen_promotions(v);
    EXPECT_EQ(v.count, 0);

    struct Row {
        const char* fen;
        Names captures;
        Names promotions;
    };
    // A capturing promotion belongs to the captures and a quiet one to the promotions, each with
    // the queen only. In the second row the knight on a8 blocks the push, so just a7b8q is left.
    // The last row also fixes the order: the pawn first, then the knight's targets c5 (34) and e5
    // (36).
    const Row rows[] = {
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", {"a7b8q"}, {"a7a8q"}},
        {"nr2k3/P7/8/8/8/8/8/4K3 w - - 0 1", {"a7b8q"}, {}},
        {"4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1", {"a2b1q"}, {"a2a1q"}},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", {"e4d5"}, {}},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", {"e5d6"}, {}},
        {"4k3/8/8/2r1p3/1P6/3N4/8/4K3 w - - 0 1", {"b4c5", "d3c5", "d3e5"}, {}},
    };
    for (const Row& r : rows) {
        Board b = board_from(r.fen);
        Move_Vector caps, promos;
        b.gen_captures(caps);
        b.gen_promotions(promos);
        EXPECT_EQ(calg_list(b, caps), r.captures) << r.fen;
        EXPECT_EQ(calg_list(b, promos), r.promotions) << r.fen;
        for (int i = 0; i < promos.count; i++) EXPECT_EQ(promos[uint8(i)].get_capture(), NULL_KIND);
    }
}

// Derives both short lists from the full one and demands equality, so they must keep its relative
// order as well as its contents.
TEST(Generate, CapturesAndPromotionsAreTheMatchingSubsetsOfTheFullList) {
    for (const Board& b : sample_positions()) {
        Move_Vector all(b), caps, promos;
        b.gen_captures(caps);
        b.gen_promotions(promos);
        Names want_caps, want_promos;
        for (int i = 0; i < all.count; i++) {
            const Move& m = all.moves[i];
            Kind p = m.get_promote();
            // Underpromotions fall into neither list. A pawn on e7 facing a rook on d8 has eight
            // moves: e7d8q goes to the captures, e7e8q to the promotions, and the other six are
            // dropped.
            if (m.is_capture() && (p == NULL_KIND || p == QUEEN)) want_caps.push_back(b.to_calg(m));
            if (!m.is_capture() && p == QUEEN) want_promos.push_back(b.to_calg(m));
        }
        ASSERT_EQ(calg_list(b, caps), want_caps) << b.to_fen();
        ASSERT_EQ(calg_list(b, promos), want_promos) << b.to_fen();
    }
}

TEST(Generate, EveryMoveCarriesTheBoardsFacts) {
    for (const Board& b : sample_positions()) {
        Move_Vector all(b);
        bitboard own = b.color_to_board(b.to_move);
        for (int i = 0; i < all.count; i++) {
            const Move& m = all.moves[i];
            uint32_t raw;
            // Copies the move's four bytes into an integer, which avoids the undefined behaviour
            // of reading it through a cast pointer. The top four bits have to be zero in every
            // generated move.
            std::memcpy(&raw, &m, 4);
            ASSERT_EQ(raw >> 28, 0u);
            ASSERT_EQ(m.get_color(), b.to_move);
            ASSERT_TRUE(own & masks_0[m.from]);
            ASSERT_EQ(m.get_kind(), b.get_kind(m.from));
            ASSERT_FALSE(own & masks_0[m.to]) << b.to_calg(m) << " takes its own piece in " << b.to_fen();
            // En passant is the one case where the captured kind differs from what stands on the
            // target square: the move says PAWN, the square is empty. For all other moves the two
            // must agree, NULL_KIND meaning a quiet move.
            if (m.en_passant) {
                ASSERT_EQ(m.to, b.en_passant);
                ASSERT_EQ(m.get_capture(), PAWN);
                ASSERT_EQ(b.get_kind(m.to), NULL_KIND);
            } else {
                ASSERT_EQ(m.get_capture(), b.get_kind(m.to));
            }
            bool last_rank = m.to / 8 == (b.to_move == WHITE ? 7 : 0);
            // Tests both directions at once: a pawn reaching its last rank must carry a promotion,
            // and no other move may carry one.
            ASSERT_EQ(m.get_promote() != NULL_KIND, m.get_kind() == PAWN && last_rank);
        }
        // pieces come out kind by kind (the enumeration order), within a kind by origin square,
        // and a piece's targets upwards; castling, last, is the exception to the last rule
        for (int i = 1; i < all.count; i++) {
            const Move &a = all.moves[i - 1], &z = all.moves[i];
            // Recognises castling by its shape, a king going two files from e1 (4) or e8 (60).
            // Pairs whose second move is castling are skipped, so with both castlings present
            // their order between themselves is not checked here.
            bool castle_z =
                z.get_kind() == KING && (z.from == 4 || z.from == 60) && (z.to == z.from + 2 || z.to + 2 == z.from);
            if (castle_z) continue;
            ASSERT_LE(a.get_kind(), z.get_kind()) << b.to_fen();
            if (a.get_kind() == z.get_kind()) {
                ASSERT_LE(a.from, z.from) << b.to_fen();
            }
            // The four promotions to one square share their target, so a strict rise would fail
            // between them; pairs that start with a promotion are left out.
            if (a.from == z.from && a.get_promote() == NULL_KIND) {
                ASSERT_LT(a.to, z.to) << b.to_fen();
            }
        }
    }
}

TEST(Generate, PawnsOnTheirFirstOrLastRankStayOnTheBoard) {
    struct Row {
        const char* fen;
        Names moves;
    };
    // Pawns that have no rank left in front of them produce nothing, so the first two rows list
    // king moves alone. A white pawn on a1 may step to a2 but gets no double step.
    const Row rows[] = {
        {"P6k/8/8/8/8/8/8/K6p w - - 0 1", {"a1b1", "a1a2", "a1b2"}},
        {"P6k/8/8/8/8/8/8/K6p b - - 0 1", {"h8g7", "h8h7", "h8g8"}},
        {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", {"a1a2", "e1d1", "e1f1", "e1d2", "e1e2", "e1f2"}},
        {"p3k3/8/8/8/8/8/8/4K3 b - - 0 1", {"a8a7", "e8d7", "e8e7", "e8f7", "e8d8", "e8f8"}},
    };
    for (const Row& r : rows) {
        Board b = board_from(r.fen);
        EXPECT_EQ(all_moves(b), r.moves) << r.fen;
        expect_consistent(b);
    }
    // All four pawns stand on the last rank of their own direction and there are no kings, so
    // every attack query has to come back empty for all 64 squares without reaching past the
    // board.
    Board edge = board_from("P6P/8/8/8/8/8/8/p6p w - - 0 1");
    EXPECT_EQ(edge.get_pawn_attacks(WHITE), 0u);
    EXPECT_EQ(edge.get_pawn_attacks(BLACK), 0u);
    for (int s = 0; s < 64; s++) {
        EXPECT_FALSE(edge.is_attacked(Coord(s), WHITE)) << s;
        EXPECT_EQ(edge.least_valuable_capture(Coord(s)), NULL_MOVE) << s;
    }
    EXPECT_EQ(edge.perft(3), 0u) << "no kings, no pawn moves";
}

TEST(Generate, ListsNeverOverflow) {
    // a text can hold more pieces than a game: the list keeps what fits
    Board b = board_from("QQQQQQQQ/Q6Q/Q6Q/Q2k3Q/Q6Q/Q6Q/Q6Q/KQQQQQQQ w - - 0 1");
    Move_Vector v(b);
    EXPECT_EQ(v.count, Move_Vector::capacity);
    // The list fills up while queens are being generated. The king's kind comes last, so none of
    // its moves may be among those kept.
    for (int i = 0; i < v.count; i++) ASSERT_EQ(v[uint8(i)].get_kind(), QUEEN);
    // Overflow has to cut the tail off. Origins that still rise show that no later move has
    // overwritten an earlier one.
    for (int i = 1; i < v.count; i++) ASSERT_LE(v[uint8(i - 1)].from, v[uint8(i)].from) << "kept in order";
    EXPECT_EQ(b.perft(1), uint64_t(b.count_legal_moves()));
    EXPECT_GT(b.perft(1), 200u);
    Move_Vector caps;
    b.gen_captures(caps);
    EXPECT_LE(caps.count, Move_Vector::capacity);
    // the most crowded position a game can reach still fits whole
    Board most = board_from("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
    // The generated and the legal count are both 218, so here no move is refused for leaving the
    // king in check, and none is lost to the capacity.
    EXPECT_EQ(Move_Vector(most).count, 218);
    EXPECT_EQ(most.count_legal_moves(), 218);
}

TEST(Attacks, CheckAndAttackSets) {
    Board start = start_board();
    EXPECT_FALSE(start.in_check(WHITE));
    EXPECT_FALSE(start.in_check(BLACK));
    // Squares held by the side itself are left out of the set. In the start position only the
    // third rank remains for White, bits 16 to 23, and the sixth for Black, bits 40 to 47.
    EXPECT_EQ(start.get_attacks(WHITE), 0xFFull << 16);
    EXPECT_EQ(start.get_attacks(BLACK), 0xFFull << 40);
    Board b = board_from("n3k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    // The rook's set includes a8, where an enemy knight stands, but not e1, where its own king
    // stops it. The king adds d1, d2, e2, f2 and f1.
    EXPECT_EQ(b.get_attacks(WHITE),
              squares({"a2", "a3", "a4", "a5", "a6", "a7", "a8", "b1", "c1", "d1", "d2", "e2", "f2", "f1"}));
}

TEST(Attacks, IsAttackedByEachKind) {
    struct Row {
        const char* fen;
        const char* square;
        Color by;
        bool attacked;
    };
    const Row rows[] = {
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "d5", WHITE, true},
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e5", WHITE, false},
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "f5", WHITE, true},
        {"4k3/8/8/4p3/8/8/8/4K3 w - - 0 1", "d4", BLACK, true},
        {"4k3/8/8/4p3/8/8/8/4K3 w - - 0 1", "d6", BLACK, false},
        {"4k3/8/8/8/8/8/8/N3K3 w - - 0 1", "b3", WHITE, true},
        {"4k3/8/8/8/8/8/8/N3K3 w - - 0 1", "b2", WHITE, false},  // next to the knight, out of its reach
        {"4k3/8/8/8/8/8/8/B3K3 w - - 0 1", "h8", WHITE, true},
        {"4k3/8/8/8/3p4/8/8/B3K3 w - - 0 1", "e5", WHITE, false},  // blocked on d4
        {"4k3/8/8/8/3p4/8/8/B3K3 w - - 0 1", "d4", WHITE, true},   // the blocker itself
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a8", WHITE, true},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "h1", WHITE, false},  // the king blocks the rank
        {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", "g7", WHITE, true},
        {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", "b3", WHITE, false},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "f2", WHITE, true},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e3", WHITE, false},
    };
    for (const Row& r : rows) {
        Board b = board_from(r.fen);
        EXPECT_EQ(b.is_attacked(Coord(sq(r.square)), r.by), r.attacked) << r.fen << " " << r.square;
        // is_attacked answers for any square, while get_attacks leaves out those occupied by the
        // attacking side, so the expected value masks them. The conversion to bool is needed
        // because a single set bit high in the board would not compare equal to true.
        EXPECT_EQ(bool(b.get_attacks(r.by) & masks_0[sq(r.square)]),
                  r.attacked && !(b.color_to_board(r.by) & masks_0[sq(r.square)]))
            << r.fen << " " << r.square;
    }
}

TEST(Attacks, LeastValuableCapture) {
    struct Row {
        const char* fen;
        const char* square;
        const char* calg;  // "" for none
        Kind capture;
    };
    // The square asked about may be empty, as a5 in the first row, and the result is then a quiet
    // move. Among pawns the lower offset wins: d5 is 35, so White tries 35 - 7 = 28 (e4) before 35
    // - 9 = 26 (c4).
    const Row rows[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a5", "a1a5", NULL_KIND},
        {"4k3/8/8/3p4/4P3/2N5/8/4K3 w - - 0 1", "d5", "e4d5", PAWN},
        {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "d5", "e4d5", PAWN},  // s - 7 before s - 9
        {"4k3/8/2p1p3/3P4/8/8/8/4K3 b - - 0 1", "d5", "c6d5", PAWN},  // s + 7 before s + 9
        {"4k3/8/8/3p4/8/1B3Q2/8/3RK3 w - - 0 1", "d5", "b3d5", PAWN},
        {"4k3/8/8/3p4/8/5Q2/8/3RK3 w - - 0 1", "d5", "d1d5", PAWN},
        {"4k3/8/8/3p4/8/8/3Q4/3RK3 w - - 0 1", "d5", "d2d5", PAWN},  // the rook stands behind
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "d2", "e1d2", PAWN},
        {"3r3k/4P3/8/8/8/8/8/K7 w - - 0 1", "d8", "e7d8", ROOK},  // no promotion attached
        {"4k3/8/8/3p4/8/8/8/4K3 w - - 0 1", "d5", "", NULL_KIND},
    };
    for (const Row& r : rows) {
        Board b = board_from(r.fen);
        Move m = b.least_valuable_capture(Coord(sq(r.square)));
        if (*r.calg == 0) {
            EXPECT_EQ(m, NULL_MOVE) << r.fen;
            // NULL_COLOR marks the absence of an attacker; the sampled test below uses that to
            // tell a found move from none.
            EXPECT_EQ(m.get_color(), NULL_COLOR);
            continue;
        }
        EXPECT_EQ(b.to_calg(m), r.calg) << r.fen;
        EXPECT_EQ(m.get_capture(), r.capture) << r.fen;
        EXPECT_EQ(m.get_promote(), NULL_KIND);
        EXPECT_EQ(m.get_kind(), b.get_kind(m.from));
        EXPECT_EQ(m.get_color(), b.to_move);
    }
}

TEST(Attacks, LeastValuableCaptureFindsTheCheapestAttackerEverywhere) {
    // Ordered by value, unlike the generator's enumeration, which puts rooks before knights.
    const Kind order[6] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING};
    for (const Board& b : sample_positions()) {
        Color us = b.to_move;
        bitboard own = b.color_to_board(us);
        for (int s = 0; s < 64; s++) {
            Coord c = Coord(s);
            // the attackers of each kind, found from s outwards
            bitboard from_s[6] = {pawn_attacks[invert(us)][s] & b.pawns, knight_attacks[s] & b.knights,
                                  b.bishop_attacks_from(c) & b.bishops,  b.rook_attacks_from(c) & b.rooks,
                                  b.queen_attacks_from(c) & b.queens,    king_attacks[s] & b.kings};
            Move m = b.least_valuable_capture(c);
            bool found = m.get_color() != NULL_COLOR;
            ASSERT_EQ(found, b.is_attacked(c, us)) << b.to_fen() << " " << s;
            for (int i = 0; i < 6; i++) {
                bitboard a = from_s[i] & own;
                if (!a) continue;
                ASSERT_EQ(m.get_kind(), order[i]) << b.to_fen() << " " << s;
                // Any attacker of the cheapest kind is accepted here; which of two equal pawns is
                // chosen is fixed by the rows of the previous test.
                ASSERT_TRUE(a & masks_0[m.from]);
                ASSERT_EQ(m.to, s);
                ASSERT_EQ(m.get_capture(), b.get_kind(c));
                // Only the first kind with an attacker counts. Going on would demand that the same
                // move also belong to a dearer piece.
                break;
            }
        }
    }
}

TEST(Attacks, LegalMoveCounts) {
    struct Row {
        const char* fen;
        int legal;
        bool check;
    };
    // Mate and stalemate both have no legal moves and differ only in the check column. The last
    // row's 15 is nine rook moves, five king steps and castling.
    const Row rows[] = {
        {START_FEN, 20, false},
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 0, true},  // mated
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0, false},                                // stalemate
        {"4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1", 4, false},                             // pinned knight: king d1 d2 f1 f2
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", 15, false},
    };
    for (const Row& r : rows) {
        Board b = board_from(r.fen);
        EXPECT_EQ(b.count_legal_moves(), r.legal) << r.fen;
        EXPECT_EQ(int(legal_moves(b).size()), r.legal) << r.fen;
        EXPECT_EQ(b.in_check(b.to_move), r.check) << r.fen;
    }
}

TEST(Attacks, PrintBitboardGrid) {
    ensure_tables();
    ::testing::internal::CaptureStderr();
    // The grid starts at the eighth rank with the a-file on the left, so a8 (bit 56) is printed
    // first and h1 (bit 7) ends the eighth row. Each cell is followed by a space, the last of a
    // row included, and an empty line closes the grid.
    print_bitboard(squares({"a8", "h1", "e4"}));
    std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out,
              "X . . . . . . . \n"
              ". . . . . . . . \n"
              ". . . . . . . . \n"
              ". . . . . . . . \n"
              ". . . . X . . . \n"
              ". . . . . . . . \n"
              ". . . . . . . . \n"
              ". . . . . . . X \n"
              "\n");
}

}  // namespace
