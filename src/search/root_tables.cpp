// The endgame tables at the root: the ranking of the root's moves, rank by rank, and the scores
// of the lines the tables rank.
#include "search/root_tables.h"

#include <cstdlib>

int Root_Tables::rank(const Board& b, const Search_Limits& limits, const Repetition_Map& game, bool rule50, int men,
                      Move_Vector& root_moves, int& probe_men) {
    in_tables = false;
    root_moves = limits.root_moves;
    probe_men = men;
    if (men == 0 || !tablebase_candidate(b, men)) return 0;
    // A position repeated since the last capture or pawn move: only the fastest progress
    // keeps a cycle from drawing the win. The game's earlier positions cannot come back, so
    // any repetition in the game will do.
    bool repeated = false;
    for (const auto& entry : game) repeated = repeated || entry.second > 1;
    Tablebase_Root ranked;
    if (!rank_root_moves(b, repeated, rule50, ranked)) return 0;
    root.by_dtz = ranked.by_dtz;
    root.count = 0;
    for (int i = 0; i < ranked.count; i++)
        if (limits.allows(ranked.moves[i].move)) root.moves[root.count++] = ranked.moves[i];
    if (root.count == 0) return ranked.count;
    // best rank first, the generator's order among equals; in place, as nothing in a search allocates
    for (int i = 1; i < root.count; i++) {
        const Ranked_Move moving = root.moves[i];
        int j = i;
        for (; j > 0 && root.moves[j - 1].rank < moving.rank; j--) root.moves[j] = root.moves[j - 1];
        root.moves[j] = moving;
    }
    in_tables = true;
    root_moves.clear();
    for (int i = 0; i < root.count && root.moves[i].rank == root.moves[0].rank; i++)
        root_moves.push(root.moves[i].move);
    first_rank = rank_end = root_moves.count;
    // With the distance to zeroing the ranking has done what probes below would do, and they
    // would only blur the search's way to the mate; with win-draw-loss alone they help a win
    // on its way, and nothing else.
    if (root.by_dtz || root.moves[0].verdict <= WDL_DRAW) probe_men = 0;
    return ranked.count;
}

bool Root_Tables::next_rank(Move_Vector& moves) {
    if (!in_tables || rank_end >= root.count) return false;
    moves.clear();
    const int rank = root.moves[rank_end].rank;
    for (; rank_end < root.count && root.moves[rank_end].rank == rank; rank_end++)
        moves.push(root.moves[rank_end].move);
    return true;
}

Score Root_Tables::score(const Move& m, Score s) const {
    if (!in_tables || std::abs(s) > MATE_THRESHOLD) return s;
    for (int i = 0; i < root.count; i++) {
        if (root.moves[i].move != m) continue;
        switch (root.moves[i].verdict) {
        case WDL_WIN: return TB_WIN - 1;
        case WDL_CURSED_WIN: return TB_CURSED_WIN;
        case WDL_DRAW: return 0;
        case WDL_BLESSED_LOSS: return -TB_CURSED_WIN;
        case WDL_LOSS: return 1 - TB_WIN;
        }
    }
    return s;
}
