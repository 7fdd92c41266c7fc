// Playing strength for people: what a level on the Elo scale means for the search, and the
// choice of the move it plays among the best lines of a multi-line search (the search as a
// level plays it is the driver's, engine.cpp).
#include <algorithm>

#include "search/search.h"

namespace {

// The levels are laid out on fixed Elo anchors, not on the ends of the range, so that a
// measured full strength moves the top of the range without changing what 1400 means; the
// upper anchor lies a little above the measured top.
constexpr int BOTTOM_ELO = 1000;
constexpr int TOP_ELO = 2000;

// The node budget doubles every 125 Elo from 4,000 nodes at the bottom (a multi-line search
// of two or three plies) to a million at the top.
constexpr uint64_t BOTTOM_NODES = 4000;
constexpr int ELO_PER_DOUBLING = 125;

// The margin grows by 40 centipawns every 100 Elo from this at the top.
constexpr Score TOP_MARGIN = 20;

int below_top(int elo) { return std::max(0, TOP_ELO - elo); }

}  // namespace

Strength_Level Strength_Level::of_elo(int elo) {
    Strength_Level level;
    level.elo = std::clamp(elo, MIN_STRENGTH_ELO, MAX_STRENGTH_ELO);
    return level;
}

Strength_Level Strength_Level::of_skill(int skill) {
    skill = std::clamp(skill, 0, MAX_SKILL_LEVEL);
    return of_elo(MIN_STRENGTH_ELO + skill * (MAX_STRENGTH_ELO - MIN_STRENGTH_ELO) / MAX_SKILL_LEVEL);
}

// In whole numbers, so that a level searches the same nodes on every system: the doubling of
// the whole steps, and the part step in proportion.
uint64_t Strength_Level::node_budget() const {
    const int above = std::max(0, elo - BOTTOM_ELO);
    const int steps = std::min(above / ELO_PER_DOUBLING, 40);
    const uint64_t base = BOTTOM_NODES << steps;
    return base + base * uint64_t(above % ELO_PER_DOUBLING) / ELO_PER_DOUBLING;
}

// The budget alone would let a level see deep in an endgame, where nodes are cheap.
int Strength_Level::depth_limit() const { return std::clamp(3 + (elo - BOTTOM_ELO) / 100, 3, 256); }

int Strength_Level::lines() const { return std::clamp(2 + below_top(elo) / 250, 2, 6); }

Score Strength_Level::margin() const { return TOP_MARGIN + below_top(elo) * 2 / 5; }

int Strength_Level::weaker_permill() const { return std::min(900, 100 + below_top(elo) / 2); }

// A line that hangs a piece scores at least a knight less a pawn below the best.
static_assert(TOP_MARGIN + (TOP_ELO - HANGING_PIECE_ELO) * 2 / 5 < 325 - 100);

int choose_line(const Strength_Level& level, const Root_Line* lines, int count, std::mt19937_64& random) {
    if (!level.limited() || count <= 1) return 0;
    const Score floor = lines[0].score - level.margin();
    int within = 0;  // the lines are sorted, so those within the margin come first
    while (within + 1 < count && lines[within + 1].score >= floor) within++;
    if (within == 0) return 0;
    if (int(random() % 1000) >= level.weaker_permill()) return 0;
    return 1 + int(random() % uint64_t(within));
}

Move mate_in_one(const Board& b, const Search_Limits& limits) {
    Move_Vector moves;
    b.gen_all(moves);
    for (int i = 0; i < moves.count; i++) {
        Board child = b;
        if (!limits.allows(moves[i]) || !child.apply(moves[i])) continue;
        if (child.in_check(child.to_move) && child.count_legal_moves() == 0) return moves[i];
    }
    return NULL_MOVE;
}
