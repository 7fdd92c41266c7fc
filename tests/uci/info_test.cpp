// The info lines of a UCI search, written from the search's reports.
#include <sstream>

#include "common/positions.h"
#include "uci/internal.h"

namespace {

std::string uci_info(const Board& b, Line_Report r, const Move_Vector& pv) {
    r.pv = pv;
    std::ostringstream os;
    write_uci_info(os, b, r);
    return os.str();
}

Line_Report info_of(int depth, Score score, int64_t ms, uint64_t nodes) {
    Line_Report r;
    r.progress.depth = depth;
    r.progress.seldepth = depth + 2;
    r.score = score;
    r.progress.elapsed_ms = ms;
    r.progress.nodes = nodes;
    return r;
}

// Mates are counted in the mating side's moves, negative when the side to move is mated;
// the rate is left out when no time has passed.
TEST(UciInfoLine, ScoreNodesRateTimeAndVariation) {
    // (The pawn once stood on b7, guarding c8: that variation's castling was not legal.)
    Board b = board_from("r3k2r/P7/8/8/8/8/8/R3K2R w KQkq - 0 1");
    Move_Vector pv;
    pv.push(find_move(b, "e1g1"));
    Board after = b;
    after.apply(pv[0]);
    pv.push(find_move(after, "e8c8"));
    Board later = after;
    later.apply(pv[1]);
    pv.push(find_move(later, "a7a8q"));
    struct Row {
        int depth;
        Score score;
        int64_t ms;
        uint64_t nodes;
        const char* line;
    };
    const Row rows[] = {
        {5, -23, 1050, 12345,
         "info depth 5 seldepth 7 multipv 1 score cp -23 nodes 12345 nps 11757 hashfull 0 time 1050 pv e1g1 e8c8 "
         "a7a8q\n"},
        {1, 31, 0, 21, "info depth 1 seldepth 3 multipv 1 score cp 31 nodes 21 hashfull 0 time 0 pv e1g1 e8c8 a7a8q\n"},
        {3, MATE - 1, 2, 10,
         "info depth 3 seldepth 5 multipv 1 score mate 1 nodes 10 nps 5000 hashfull 0 time 2 pv e1g1 e8c8 a7a8q\n"},
        {3, MATE - 3, 1, 10,
         "info depth 3 seldepth 5 multipv 1 score mate 2 nodes 10 nps 10000 hashfull 0 time 1 pv e1g1 e8c8 a7a8q\n"},
        {4, MATE - 4, 1, 10,
         "info depth 4 seldepth 6 multipv 1 score mate 2 nodes 10 nps 10000 hashfull 0 time 1 pv e1g1 e8c8 a7a8q\n"},
        {2, 2 - MATE, 1, 10,
         "info depth 2 seldepth 4 multipv 1 score mate -1 nodes 10 nps 10000 hashfull 0 time 1 pv e1g1 e8c8 a7a8q\n"},
        {6, 5 - MATE, 1, 10,
         "info depth 6 seldepth 8 multipv 1 score mate -3 nodes 10 nps 10000 hashfull 0 time 1 pv e1g1 e8c8 a7a8q\n"},
        {9, MATE_THRESHOLD, 1, 10,
         "info depth 9 seldepth 11 multipv 1 score cp 19744 nodes 10 nps 10000 hashfull 0 time 1 pv e1g1 e8c8 a7a8q\n"},
    };
    for (const Row& r : rows) EXPECT_EQ(uci_info(b, info_of(r.depth, r.score, r.ms, r.nodes), pv), r.line) << r.score;
}

// A root search that failed high or low reports its score as the bound it is; the line's
// rank and the table's use are reported as given.
TEST(UciInfoLine, BoundsRankAndTableUse) {
    Board b = board_from(START_FEN);
    Move_Vector pv;
    pv.push(find_move(b, "d2d4"));
    struct Row {
        Bound bound;
        int multipv;
        int hashfull;
        const char* line;
    };
    const Row rows[] = {
        {Bound::LOWER, 1, 0,
         "info depth 4 seldepth 6 multipv 1 score cp 40 lowerbound nodes 500 nps 50000 hashfull 0 time 10 pv d2d4\n"},
        {Bound::UPPER, 1, 17,
         "info depth 4 seldepth 6 multipv 1 score cp 40 upperbound nodes 500 nps 50000 hashfull 17 time 10 pv d2d4\n"},
        {Bound::EXACT, 3, 1000,
         "info depth 4 seldepth 6 multipv 3 score cp 40 nodes 500 nps 50000 hashfull 1000 time 10 pv d2d4\n"},
    };
    for (const Row& r : rows) {
        Line_Report info = info_of(4, 40, 10, 500);
        info.bound = r.bound;
        info.line = r.multipv - 1;
        info.progress.hashfull = r.hashfull;
        EXPECT_EQ(uci_info(b, info, pv), r.line);
    }
}

// A variation ends in moves from the shared table, which another position may have written:
// it is shown up to its first move that is not legal where it stands, and no further; with
// none left there is no "pv" at all.
TEST(UciInfoLine, VariationStopsAtItsFirstIllegalMove) {
    Board b = board_from(START_FEN);
    Board after = b;
    Move e4 = find_move(b, "e2e4");
    after.apply(e4);
    Move e5 = find_move(after, "e7e5");
    struct Row {
        std::vector<Move> moves;
        const char* shown;
    };
    const Row rows[] = {
        {{e4, e5}, " pv e2e4 e7e5\n"},
        {{e4, e4}, " pv e2e4\n"},                             // White's move again, with Black to move
        {{e5, e4}, "time 1\n"},                               // Black's move first
        {{e4, e5, e5}, " pv e2e4 e7e5\n"},                    // a move of an emptied square
        {{e4, make_move(4, 28, BLACK, KING)}, " pv e2e4\n"},  // a move of nothing like it
        {{NULL_MOVE}, "time 1\n"},
        {{}, "time 1\n"},
    };
    for (const Row& r : rows) {
        Move_Vector pv;
        for (const Move& m : r.moves) pv.push(m);
        std::string line = uci_info(b, info_of(2, 0, 1, 1), pv);
        EXPECT_EQ(line.substr(line.size() - std::min(line.size(), std::string(r.shown).size())), r.shown) << line;
        EXPECT_EQ(line.find(" pv") == std::string::npos, r.shown[0] == 't') << line;
    }
}

// With UCI_ShowWDL the score is followed by the chances of a win, a draw and a loss in
// thousandths, for the side to move: a mate found is certain, and the chances of a score are
// those of its opposite the other way round.
TEST(UciInfoLine, WinDrawLossFollowTheScoreWhenAsked) {
    Board b = board_from(START_FEN);
    Move_Vector pv;
    pv.push(find_move(b, "d2d4"));
    settings.show_wdl = true;
    const std::string shown = uci_info(b, info_of(4, 40, 10, 500), pv);
    const std::string mate = uci_info(b, info_of(4, MATE - 3, 10, 500), pv);
    const std::string mated = uci_info(b, info_of(4, 2 - MATE, 10, 500), pv);
    settings = Uci_Settings();
    const Wdl_Chances w = wdl_of(40);
    EXPECT_EQ(shown, "info depth 4 seldepth 6 multipv 1 score cp 40 wdl " + std::to_string(w.win) + " " +
                         std::to_string(w.draw) + " " + std::to_string(w.loss) +
                         " nodes 500 nps 50000 hashfull 0 time 10 pv d2d4\n");
    EXPECT_NE(mate.find(" score mate 2 wdl 1000 0 0 nodes "), std::string::npos) << mate;
    EXPECT_NE(mated.find(" score mate -1 wdl 0 0 1000 nodes "), std::string::npos) << mated;
    EXPECT_EQ(uci_info(b, info_of(4, 40, 10, 500), pv).find(" wdl "), std::string::npos) << "off by default";
}

TEST(UciInfoLine, TheChancesOfAScoreAddUpAndGrowWithIt) {
    Wdl_Chances before = wdl_of(-MATE_THRESHOLD);
    for (Score s = -MATE_THRESHOLD; s <= MATE_THRESHOLD; s += 7) {
        const Wdl_Chances w = wdl_of(s), mirror = wdl_of(Score(-s));
        EXPECT_EQ(w.win + w.draw + w.loss, 1000) << s;
        EXPECT_GE(w.draw, 0) << s;
        EXPECT_EQ(w.win, mirror.loss) << s;
        EXPECT_EQ(w.loss, mirror.win) << s;
        EXPECT_GE(w.win, before.win) << s;
        EXPECT_LE(w.loss, before.loss) << s;
        before = w;
    }
    // An even position is most likely drawn; a queen up is won.
    EXPECT_GT(wdl_of(0).draw, wdl_of(0).win);
    EXPECT_GT(wdl_of(900).win, 950);
}

TEST(UciInfoLine, CurrentMoveAndItsNumber) {
    Board b = board_from("8/P6k/8/8/8/8/8/K7 w - - 0 1");
    std::ostringstream os;
    write_uci_currmove(os, b, 12, find_move(b, "a7a8n"), 7);
    EXPECT_EQ(os.str(), "info depth 12 currmove a7a8n currmovenumber 7\n");
}

// Progress within an iteration is shown from the first second of a search on, and never to the
// console or xboard.
TEST(UciInfoLine, ProgressIsShownFromTheFirstSecondOn) {
    EXPECT_EQ(Uci_Output().progress_after_ms(), 1000);
    EXPECT_EQ(uci_link().listener().progress_after_ms(), 1000);
    EXPECT_LT(Thinking_Output().progress_after_ms(), 0);
}

}  // namespace
