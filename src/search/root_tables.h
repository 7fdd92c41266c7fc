// The endgame tables at the root of a search (tb/tb.h is the code that knows the tables): the
// root's moves ranked by them, the moves of one rank searched at a time, best first, and the
// scores the tables give the lines of those moves.
#pragma once

#include "search/search.h"
#include "tb/tb.h"

class Root_Tables {
  public:
    // Ranks b's moves by the tables, those the limits allow, when the tables hold b (`men`
    // pieces at most). A search then starts from the moves of the best rank, in root_moves, and
    // probes below only positions of at most probe_men pieces (0: none). Answers how many moves
    // the tables were asked about.
    int rank(const Board& b, const Search_Limits& limits, const Repetition_Map& game, bool rule50, int men,
             Move_Vector& root_moves, int& probe_men);
    bool ranked() const { return in_tables; }
    // Every iteration starts again from the best rank.
    void restart() { rank_end = first_rank; }
    // The moves of the next rank, for the next MultiPV line; false after the last.
    bool next_rank(Move_Vector& moves);
    // A root line's score as the tables give it, unless the search found a mate.
    Score score(const Move& m, Score s) const;

  private:
    bool in_tables = false;
    Tablebase_Root root;  // best rank first
    // The moves of root[0, rank_end) have been searched or are being searched.
    int first_rank = 0, rank_end = 0;
};
