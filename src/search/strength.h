// Playing strength for people: a level is an Elo on the scale of Stockfish's UCI_Elo, Garnock's
// own full strength at the top. It plays weaker as a person does: a short search, and now and
// then a weaker one of the best few moves, by a margin and with a chance that grow as the level
// falls.
#pragma once

#include <cstdint>
#include <random>
#include <type_traits>

#include "board/board.h"

struct Root_Line;
struct Search_Limits;

inline constexpr int MIN_STRENGTH_ELO = 1000;
// Full strength on that scale, as measured at 1 minute + 1 second against Stockfish's UCI_Elo
// levels (about 1940 against 2000, give or take 90).
inline constexpr int MAX_STRENGTH_ELO = 1950;
inline constexpr int MAX_SKILL_LEVEL = 20;
// From here up a level never plays a line that leaves a piece hanging: its margin stays below
// the cheapest piece but a pawn.
inline constexpr int HANGING_PIECE_ELO = 1500;

struct Strength_Level {
    int elo = MAX_STRENGTH_ELO;

    // Held to the range, so that every level means something.
    static Strength_Level of_elo(int elo);
    // Skill Level 0 to 20 on the same scale, 20 being full strength.
    static Strength_Level of_skill(int skill);
    // Full strength is no limit at all: the search is exactly the one without a level.
    bool limited() const { return elo < MAX_STRENGTH_ELO; }

    // What a limited level means for a search. Each holds whatever the clock allows; the
    // clock still bounds the search, so a level never thinks longer than full strength.
    uint64_t node_budget() const;
    int depth_limit() const;
    int lines() const;           // root lines to choose among
    Score margin() const;        // the most a weaker line may score below the best
    int weaker_permill() const;  // the chance of a weaker line, in thousandths
};
static_assert(std::is_trivially_copyable_v<Strength_Level>);

// The rank of the line a level plays among lines sorted best first: the best, or with the
// level's chance one of the others within its margin. Draws from `random` only when there is
// such a line, in integers, so that a seed gives the same choices on every system.
int choose_line(const Strength_Level& level, const Root_Line* lines, int count, std::mt19937_64& random);
// A root move of b that the limits allow and that mates at once; NULL_MOVE when none does.
Move mate_in_one(const Board& b, const Search_Limits& limits);
