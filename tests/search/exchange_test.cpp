// The exchange evaluation against its definition: the recursive play-out on a copy of the
// board with apply_fast_capture and least_valuable_capture, over every capture of many
// positions (random games, plus crowded and x-ray-rich ones).
#include <random>

#include "common/search_fixture.h"

namespace {

constexpr Score PIECE_VALUE[6] = {100, 500, 325, 325, 975, 0};

Score exchange_by_definition(Board& b, const Move& m) {
    if ((b.kings & (b.to_move == WHITE ? b.white : b.black)) == 0) return -INFINITE_SCORE;
    Score gain = PIECE_VALUE[m.get_capture()];
    apply_fast_capture(b, m);
    Move lvc = b.least_valuable_capture(m.to);
    if (lvc == NULL_MOVE) return gain;
    return gain - std::max(0, exchange_by_definition(b, lvc));
}

// Every capture of a fixed set of positions: crowded and x-ray-rich ones, and those of
// seeded random games.
template <class Check>
int for_every_capture(Check check) {
    int checked = 0;
    auto captures_of = [&](const Board& b) {
        Move_Vector moves;
        b.gen_all(moves);
        for (int i = 0; i < moves.count; i++)
            if (moves.moves[i].is_capture()) {
                check(b, moves.moves[i]);
                checked++;
            }
    };
    const char* crowded[] = {
        KIWIPETE,
        "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
        "3q3k/3r4/3r4/8/3p4/2B1N3/3R4/3RQ1K1 w - - 0 1",  // batteries on the d-file
        "7k/8/1b6/2q5/3p4/4B3/5Q2/6BK w - - 0 1",         // batteries on a diagonal
        "4k3/8/8/2pP4/8/8/8/R3K3 w - c6 0 1",             // en passant
        "1k6/8/8/8/3r4/4P3/8/3RK3 b - - 0 1",             // a king that takes back
        "k7/8/8/3q4/2P1P3/3K4/8/8 b - - 0 1",             // taking into a king's reach
        "4k3/8/3p4/2r1n3/3B4/8/8/3QK3 w - - 0 1",         // pieces guarded by a pawn
    };
    for (const char* fen : crowded) captures_of(board_from(fen));

    std::mt19937 rng(5489);
    for (int game = 0; game < 60; game++) {
        Board b = board_from(START_FEN);
        for (int ply = 0; ply < 120; ply++) {
            captures_of(b);
            Move_Vector moves;
            b.gen_all(moves);
            std::vector<Move> legal;
            for (int i = 0; i < moves.count; i++) {
                Board child = b;
                if (child.apply(moves.moves[i])) legal.push_back(moves.moves[i]);
            }
            if (legal.empty()) break;
            // captures twice as likely, so that the games reach open and tactical positions
            Move m = legal[rng() % legal.size()];
            if (!m.is_capture()) m = legal[rng() % legal.size()];
            b.apply(m);
        }
    }
    return checked;
}

TEST(ExchangeEvaluation, AgreesWithThePlayOutOnEveryCaptureOfManyPositions) {
    auto engine = make_engine();
    int compared = for_every_capture([&](const Board& b, const Move& m) {
        Board copy = b;
        EXPECT_EQ(worker(*engine).see_inner(b, m), exchange_by_definition(copy, m))
            << b.to_fen() << " " << coord_text(m);
    });
    EXPECT_GT(compared, 10000);
}

// Quiescence works an exchange out only when its bounds leave the order open: a bound on the
// wrong side of the exchange's value would put the capture before or after the wrong moves.
TEST(ExchangeEvaluation, BoundsHoldTheExchangeBetweenThemAndOftenMeetIt) {
    auto engine = make_engine();
    int met = 0, below_taken = 0, floor_met = 0;
    int checked = for_every_capture([&](const Board& b, const Move& m) {
        Score see = worker(*engine).see_inner(b, m), bound = exchange_bound(b, m), floor = exchange_floor(b, m);
        EXPECT_LE(see, bound) << b.to_fen() << " " << coord_text(m);
        EXPECT_GE(see, floor) << b.to_fen() << " " << coord_text(m);
        met += see == bound;
        floor_met += see == floor;
        below_taken += bound < piece_values[m.get_capture()];
    });
    // the bounds are worth having: they are often exact, and the pawn guard often lowers one
    EXPECT_GT(met, checked / 4);
    EXPECT_GT(floor_met, checked / 20);
    EXPECT_GT(below_taken, checked / 20);
}

// The exchange of a side without a king scores the loss, below what the capture takes.
TEST(ExchangeEvaluation, FloorOfASideWithoutKingIsTheLoss) {
    Board b = board_from("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    Move m = find_move(b, "e4d5");
    EXPECT_EQ(exchange_floor(b, m), 975 - 100);
    b.kings &= ~b.white;
    b.white &= ~b.kings;
    EXPECT_EQ(exchange_floor(b, m), -INFINITE_SCORE);
}

}  // namespace
