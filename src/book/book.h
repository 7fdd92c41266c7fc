// The opening book: positions and moves read from a Polyglot .bin file. The file is a
// sorted list of 16-byte entries (key, move, weight, learn; every field highest byte first),
// looked up by a position key of its own, not the board's Zobrist hash. Every move the book
// offers is matched against the legal moves of the position, so a damaged or foreign book
// can never make the engine play an illegal move.
#pragma once

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"

// The fixed random numbers that book keys are made of (pieces, castling, en passant, turn).
extern const hash_t polyglot_random[781];

// The book key of a position: pieces, castling rights, the en-passant file only when a pawn
// of the side to move stands ready to take there, and the side to move.
hash_t polyglot_key(const Board& b);

// The legal move of b that a book entry's 16-bit move stands for (castling is stored as the
// king taking its own rook), or NULL_MOVE when it stands for none.
Move decode_book_move(const Board& b, uint16_t raw);

// The game's ply count as the board's move number and side to move give it (0 at move 1
// with White to move).
int game_ply(const Board& b);

struct Book_Entry {
    hash_t key;
    uint16_t move;
    uint16_t weight;
    uint32_t learn;
};

struct Book_Move {
    Move move;
    uint32_t weight;  // the weights of every entry for this move together
};

class Opening_Book {
  public:
    static constexpr int DEFAULT_PLIES = 30;

    Opening_Book();  // seeded from the clock: the openings vary from run to run

    // Opens a book and checks that it is one: a non-empty whole number of entries in key
    // order. On failure the book is left empty and `error` says why in one line.
    bool load(const std::string& path, std::string& error);
    void clear();
    bool loaded() const { return count_ > 0; }
    const std::string& path() const { return path_; }
    uint64_t size() const { return count_; }

    // The entries stored for a key, in file order (empty when there are none or the file
    // can no longer be read).
    std::vector<Book_Entry> entries(hash_t key) const;
    // The legal book moves of b, heaviest first; entries whose move is not legal in b, or
    // whose weight is zero, are left out. A Chess960 position has none.
    std::vector<Book_Move> moves(const Board& b) const;
    // A move for the engine to play at once: one of the book moves of b chosen at random in
    // proportion to its weight, or NULL_MOVE when the book is off, unloaded, past its ply
    // limit or has nothing for b.
    Move choose(const Board& b);

    void seed(uint64_t s) { random_.seed(s); }

    bool enabled = true;            // whether the engine plays from the book at all
    int max_plies = DEFAULT_PLIES;  // book moves are played while the game ply is below this

  private:
    mutable std::ifstream file_;
    std::string path_;
    uint64_t count_ = 0;
    std::mt19937_64 random_;

    bool read_entry(uint64_t index, Book_Entry& e) const;
};

// The text of the bk reply: one line per book move, each starting with a blank, with its
// share of the weights in percent; then an empty line.
std::string describe_book_moves(const Board& b, const std::vector<Book_Move>& moves);
