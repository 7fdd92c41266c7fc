// Pawn structure and the pawn cache. Expected scores are worked out by hand from the bonus
// tables (indexed by the pawn's rank) and the classification rules.
#include <gtest/gtest.h>

#include <unordered_map>

#include "fixtures.h"

namespace {

struct Pawn_Row {
    const char* fen;
    int white, black;
};

const Pawn_Row pawn_rows[] = {
    // Every pawn has a neighbour beside it; connected on the second rank is worth 0.
    {START_FEN, 0, 0},
    // Passed, isolated: 75 - 20.
    {"4k3/8/8/4P3/8/8/8/4K3 w - - 0 1", 55, 0},
    {"4k3/8/8/8/4p3/8/8/4K3 w - - 0 1", 0, 55},
    // Side by side and passed: 60 each.
    {"4k3/8/8/8/3PP3/8/8/4K3 w - - 0 1", 120, 0},
    {"4k3/8/8/3pp3/8/8/8/4K3 w - - 0 1", 0, 120},
    // e2 10 - 20, e3 20 - 20: isolated and doubled pay once.
    {"4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1", -10, 0},
    // Doubled without being isolated: d2 10, e2 10 - 20, e3 (defended by d2) 30 - 20.
    {"4k3/8/8/8/8/4P3/3PP3/4K3 w - - 0 1", 10, 0},
    // d3 is backward (-20); e4, defended by it and passed, 60; c5 isolated.
    {"4k3/8/8/2p5/4P3/3P4/8/4K3 w - - 0 1", 40, -20},
    // A defender on c2 does not rescue d3; c2 itself is connected on its second rank (0).
    {"4k3/8/8/2p5/4P3/3P4/2P5/4K3 w - - 0 1", 40, -20},
    // With e2 instead: e2 connected and passed 10 but doubled, e4 doubled too: 40 - 20 - 10.
    {"4k3/8/8/2p5/4P3/3P4/4P3/4K3 w - - 0 1", 10, -20},
    // A piece on d4 blocks d3: not backward, not connected.
    {"4k3/8/8/2p5/3nP3/3P4/8/4K3 w - - 0 1", 60, -20},
    // The same shape for Black: d6 backward, e5 passed and connected 60, c4 isolated.
    {"4k3/8/3p4/4p3/2P5/8/8/4K3 w - - 0 1", -20, 40},
    // An enemy pawn ahead on a neighbouring file stops a passer; one behind does not.
    {"4k3/8/3p4/8/4P3/8/8/4K3 w - - 0 1", -20, -20},
    {"4k3/8/8/4P3/3p4/8/8/4K3 w - - 0 1", 55, 55},
    // d4 passed, isolated 50 - 20; f2 and h2 lead g3 (0 on their second rank), g3 defended 10;
    // Black's three stand side by side on their second rank: 0.
    {"6k1/5ppp/8/4N3/3P4/6P1/5P1P/6K1 w - - 0 1", 40, 0},
    // Seventh rank: 150 - 20.
    {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", 130, 0},
};

TEST(PawnStructure, ScoresAsWorkedOut) {
    for (const Pawn_Row& r : pawn_rows) {
        Board b = board_from(r.fen);
        Eval e(b, 0, 0);
        EXPECT_EQ(e.pawn_structure(WHITE), r.white) << r.fen;
        EXPECT_EQ(e.pawn_structure(BLACK), r.black) << r.fen;
    }
}

// A FEN can put pawns on their last or first rank; their missing front square must not
// send a shift or an index off the board.
TEST(PawnStructure, PawnOnLastRankStaysOnTheBoard) {
    const Pawn_Row rows[] = {
        {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", -20, 0},
        {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", 0, -20},
        {"p3k3/8/8/8/8/8/8/P3K3 w - - 0 1", -20, -20},
        {"p3k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, -20},  // passed, on its own first rank: 0 - 20
        {"PP2k3/8/8/8/8/8/8/pp2K3 w - - 0 1", 0, 0},
    };
    for (const Pawn_Row& r : rows) {
        Board b = board_from(r.fen);
        Eval e(b, 0, 0);
        EXPECT_EQ(e.pawn_structure(WHITE), r.white) << r.fen;
        EXPECT_EQ(e.pawn_structure(BLACK), r.black) << r.fen;
    }
}

struct Counters {
    uint64_t hits, misses, stores, collisions;
    static Counters now() {
        const Pawn_Hash_Table& t = pawn_hash_table;
        return {t.hits, t.misses, t.stores, t.collisions};
    }
    Counters since(const Counters& o) const {
        return {hits - o.hits, misses - o.misses, stores - o.stores, collisions - o.collisions};
    }
};

TEST(PawnCache, SameStructureTwiceIsAMissThenAHit) {
    Board b = board_from("4k3/8/8/2p5/4P3/3P4/8/4K3 w - - 0 1");
    slot_of(b) = Pawn_Hash_Entry{};
    Counters start = Counters::now();
    EXPECT_EQ(Eval(b, 0, 0).pawn_score(), 40 - (-20));
    Counters first = Counters::now().since(start);
    EXPECT_EQ(first.misses, 1u);
    EXPECT_EQ(first.stores, 1u);
    EXPECT_EQ(first.hits, 0u);
    EXPECT_EQ(first.collisions, 0u);
    EXPECT_EQ(slot_of(b).key, b.pawn_hash);

    EXPECT_EQ(Eval(b, 0, 0).pawn_score(), 60);
    Counters both = Counters::now().since(start);
    EXPECT_EQ(both.hits, 1u);
    EXPECT_EQ(both.misses, 1u);
    EXPECT_EQ(both.stores, 1u);
}

TEST(PawnCache, ScoreCountsOnceThroughTheCache) {
    Board b = board_from("6k1/5ppp/8/4N3/3P4/6P1/5P1P/6K1 w - - 0 1");
    slot_of(b) = Pawn_Hash_Entry{};
    Counters start = Counters::now();
    Eval(b, 0, 0).score();
    Counters d = Counters::now().since(start);
    EXPECT_EQ(d.misses, 1u);
    EXPECT_EQ(d.hits, 0u);
    EXPECT_EQ(slot_of(b).score, 40 - 0);
}

// The key is the pawns and the side to move only, so a later position whose pieces block its
// pawns differently is served the score stored first.
TEST(PawnCache, HitServesTheStoredScoreWithoutRecomputing) {
    Board open = board_from("4k3/8/8/2p5/4P3/3P4/8/4K3 w - - 0 1");
    Board blocked = board_from("4k3/8/8/2p5/3nP3/3P4/8/4K3 w - - 0 1");
    ASSERT_EQ(open.pawn_hash, blocked.pawn_hash);
    slot_of(open) = Pawn_Hash_Entry{};
    EXPECT_EQ(Eval(open, 0, 0).pawn_score(), 60);
    Counters start = Counters::now();
    EXPECT_EQ(Eval(blocked, 0, 0).pawn_score(), 60);  // computed afresh it would be 80
    EXPECT_EQ(Counters::now().since(start).hits, 1u);
}

TEST(PawnCache, OtherSideToMoveUsesAnotherKey) {
    Board w = board_from("4k3/8/8/2p5/4P3/3P4/8/4K3 w - - 0 1");
    Board b = board_from("4k3/8/8/2p5/4P3/3P4/8/4K3 b - - 0 1");
    EXPECT_NE(w.pawn_hash, b.pawn_hash);
    slot_of(w) = Pawn_Hash_Entry{};
    slot_of(b) = Pawn_Hash_Entry{};
    Counters start = Counters::now();
    EXPECT_EQ(Eval(w, 0, 0).pawn_score(), 60);
    EXPECT_EQ(Eval(b, 0, 0).pawn_score(), 60);
    EXPECT_EQ(Counters::now().since(start).misses, 2u);
}

// Two pawn structures whose keys differ but share a slot, found among boards with one pawn
// of each colour.
bool find_slot_rivals(Board& first, Board& second) {
    ensure_tables();
    std::unordered_map<uint64_t, Board> by_slot;
    for (int w = 8; w < 56; w++)
        for (int bl = 8; bl < 56; bl++) {
            if (w == bl) continue;
            for (Color side : {WHITE, BLACK}) {
                Board b;
                b.set_piece(PAWN, WHITE, Coord(w));
                b.set_piece(PAWN, BLACK, Coord(bl));
                b.set_color(side);
                uint64_t slot = b.pawn_hash % Pawn_Hash_Table::size;
                auto it = by_slot.find(slot);
                if (it != by_slot.end() && it->second.pawn_hash != b.pawn_hash) {
                    first = it->second;
                    second = b;
                    return true;
                }
                by_slot.emplace(slot, b);
            }
        }
    return false;
}

TEST(PawnCache, RivalInTheSameSlotCountsACollisionAndReplaces) {
    Board a, b;
    ASSERT_TRUE(find_slot_rivals(a, b));
    ASSERT_EQ(&slot_of(a), &slot_of(b));
    slot_of(a) = Pawn_Hash_Entry{};
    Counters start = Counters::now();

    Score sa = Eval(a, 0, 0).pawn_score();
    EXPECT_EQ(Counters::now().since(start).collisions, 0u);  // the slot was empty

    Score sb = Eval(b, 0, 0).pawn_score();
    Counters d = Counters::now().since(start);
    EXPECT_EQ(d.misses, 2u);
    EXPECT_EQ(d.stores, 2u);
    EXPECT_EQ(d.collisions, 1u);
    EXPECT_EQ(slot_of(b).key, b.pawn_hash);  // always replace
    EXPECT_EQ(slot_of(b).score, sb);

    // The first structure was pushed out: it misses and collides in turn.
    EXPECT_EQ(Eval(a, 0, 0).pawn_score(), sa);
    d = Counters::now().since(start);
    EXPECT_EQ(d.misses, 3u);
    EXPECT_EQ(d.collisions, 2u);
    EXPECT_EQ(d.hits, 0u);
}

// An empty slot holds key 0, so a pawn hash of 0 reads as a hit on it with score 0.
TEST(PawnCache, ZeroPawnHashReadsAnEmptySlotAsAHit) {
    Board b = board_from("4k3/8/8/4P3/8/8/8/4K3 w - - 0 1");
    b.pawn_hash = 0;
    pawn_hash_table.entries[0] = Pawn_Hash_Entry{};
    Counters start = Counters::now();
    EXPECT_EQ(Eval(b, 0, 0).pawn_score(), 0);
    EXPECT_EQ(Counters::now().since(start).hits, 1u);
}

}  // namespace

#if defined(__linux__)
// GNU linkers mark the zero-filled part of a program with these symbols.
extern "C" char __bss_start, _end;

TEST(PawnCache, ProcessWideSlotsLieInZeroFilledStorage) {
    // Slots in initialised data would be 16 MB of zeros in the program's file, read from disk
    // at every start, and could not get the large pages the engine asks for.
    const char* first = reinterpret_cast<const char*>(&pawn_hash_table.entries[0]);
    const char* last = reinterpret_cast<const char*>(&pawn_hash_table.entries[Pawn_Hash_Table::size - 1]);
    EXPECT_GE(first, &__bss_start);
    EXPECT_LT(last, &_end);
}
#endif
