// The static evaluation and the pawn-structure cache.
#pragma once

#include "board/board.h"

struct Pawn_Hash_Entry {
    hash_t key;   // 0 in a slot never written
    Score score;  // White's pawn score minus Black's
};

// A pawn-structure cache of mask + 1 slots (a power of two), probed by the pawn key.
struct Pawn_Cache {
    Pawn_Hash_Entry* slots;
    uint64_t mask;
    uint64_t hits = 0, misses = 0, stores = 0, collisions = 0;

    constexpr Pawn_Cache(Pawn_Hash_Entry* s, uint64_t m) : slots(s), mask(m) {}
    Pawn_Cache(const Pawn_Cache&) = delete;
    Pawn_Cache& operator=(const Pawn_Cache&) = delete;
    Pawn_Hash_Entry& slot(hash_t key) const { return slots[key & mask]; }
};

// The process-wide cache, below, is zero-filled at start and never cleared; its slots live in
// static storage, so the loader hands them over zeroed and there is no allocation that could
// fail once the program runs. They are an array of their own: inside an object that also holds
// a pointer they would be initialised data, 16 MB of zeros written into the program's file.
struct Pawn_Hash_Table : Pawn_Cache {
    static constexpr uint64_t size = 1048576;
    Pawn_Hash_Entry (&entries)[size];

    constexpr explicit Pawn_Hash_Table(Pawn_Hash_Entry (&slots)[size]) : Pawn_Cache(slots, size - 1), entries(slots) {}
};

// A cache of its own for a search worker other than the engine's main one, zero-filled.
struct Own_Pawn_Cache : Pawn_Cache {
    explicit Own_Pawn_Cache(uint64_t slot_count);
    ~Own_Pawn_Cache();
};

extern constinit Pawn_Hash_Table pawn_hash_table;
// Has the system hand over every page of the cache now, leaving its contents as they are: a
// search that meets the pages first pays tens of milliseconds for them, more than a short
// clock gives a move.
void prefault_pawn_cache();

// A short-lived value built for one call: Eval(b, alpha, beta).score(). It allocates nothing.
// The pawn term goes through the given cache: a search worker passes its own.
class Eval {
  public:
    static constexpr const int (&opening_piece_square_table)[6][64] = opening_psq_table;
    static constexpr const int (&endgame_piece_square_table)[6][64] = endgame_psq_table;
    static constexpr int king_tropism[8] = {0, 8, 7, 6, 5, 4, 3, 0};
    static const int knight_outpost_table[64];
    static const int passed_connected_bonus[2][8];
    static const int passed_bonus[2][8];
    static const int connected_bonus[2][8];

    static constexpr int total_material = 8150;  // both starting armies: the phase scale
    static constexpr int win_adjustment = 10000;
    static constexpr int weak_pawn_penalty = 20;
    static constexpr bitboard light_squares = 0x55AA55AA55AA55AAull;
    static constexpr bitboard dark_squares = ~light_squares;

    Eval(const Board& board, Score a, Score be, Pawn_Cache& cache = pawn_hash_table)
        : b(board), alpha(a), beta(be), pawns(cache) {
        (void)alpha;
        (void)beta;
    }
    // would outlive its board
    Eval(const Board&& b, Score alpha, Score beta, Pawn_Cache& pawns = pawn_hash_table) = delete;
    Score score();

    // The pawn term: computed from scratch, and through the cache.
    int pawn_structure(Color c) const;
    Score pawn_score() const {
        Pawn_Hash_Entry& e = pawns.slot(b.pawn_hash);
        if (e.key != b.pawn_hash) return pawn_score_missed(e);
        pawns.hits++;
        return e.score;
    }

    // The other terms, each from colour c's point of view (exposed for tests). cannot_win and
    // rook_bonus read the counts that score() fills first; call fill_counts() before using them
    // on their own.
    void fill_counts();
    bool cannot_win(Color c) const;
    int mobility(Color c) const;
    int king_shelter(Color c) const;
    int knight_outposts(Color c) const;
    int bishops(Color c) const;
    int rook_bonus(Color c) const;  // 5 per rook on a file of rook_files
    int piece_square() const;       // the phase-blended piece-square sums, White minus Black

  private:
    Score pawn_score_missed(Pawn_Hash_Entry& e) const;  // computes and stores the entry

    const Board& b;
    Score alpha, beta;        // the caller's window: kept, not consulted
    bitboard rook_files = 0;  // the files where White has a pawn or Black has none
    int pawn_count[2] = {};
    int major_count[2] = {};
    int minor_count[2] = {};
    Pawn_Cache& pawns;
};
