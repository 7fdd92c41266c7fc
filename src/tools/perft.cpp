// Move-path counting and the incremental-hash test, both by copy-make over the pseudo-legal
// generator with apply as the legality test.
#include <iostream>

#include "board/board.h"

namespace {

uint64_t count_paths(const Board& b, int depth) {
    Move_Vector moves;
    b.gen_all(moves);
    uint64_t n = 0;
    if (depth == 1) {
        // Every leaf still goes through apply: a pseudo-legal move is not a leaf until then.
        // Nothing reads a leaf's board, so apply gives its answer alone.
        for (int i = 0; i < moves.count; i++) {
            Board child = b;
            n += child.apply<Apply_Scope::VERDICT>(moves.moves[i]);
        }
        return n;
    }
    for (int i = 0; i < moves.count; i++) {
        Board child = b;
        if (child.apply(moves.moves[i])) n += count_paths(child, depth - 1);
    }
    return n;
}

uint64_t check_hashes(const Board& b, int depth) {
    uint64_t passed = 1;
    if (b.compute_hash() != b.hash) {
        std::cout << "FAIL at depth: " << depth << "\n";
        passed = 0;
    }
    if (depth == 0) return passed;
    Move_Vector moves;
    b.gen_all(moves);
    for (int i = 0; i < moves.count; i++) {
        Board child = b;
        if (child.apply(moves.moves[i])) passed += check_hashes(child, depth - 1);
    }
    return passed;
}

}  // namespace

uint64_t Board::perft(int depth) const {
    if (depth < 0) return 0;
    if (depth == 0) return 1;
    return count_paths(*this, depth);
}

void Board::divide(int depth) const {
    if (depth < 1) return;
    Move_Vector moves;
    gen_all(moves);
    for (int i = 0; i < moves.count; i++) {
        Board child = *this;
        if (child.apply(moves.moves[i])) std::cerr << to_calg(moves.moves[i]) << " " << child.perft(depth - 1) << "\n";
    }
}

uint64_t Board::test_hashing(int depth) const {
    if (depth < 0) return 0;
    return check_hashes(*this, depth);
}
