/*
 * Compares the search's printed output with exact text: thinking lines, the statistics block and
 * the column header. The first two are written to a string stream through small helpers, while the
 * header goes to standard output and has to be captured. Expected strings include their padding
 * and trailing spaces, so a change of width or wording in the writers shows up here.
 */
#include "common/search_fixture.h"
#include "eval/eval.h"

namespace {

std::string thinking(const Board& b, int depth, Score score, double seconds, uint64_t nodes, uint64_t qnodes,
                     const Move_Vector& pv, bool xboard) {
    std::ostringstream os;
    write_thinking(os, b, depth, score, seconds, nodes, qnodes, pv, xboard);
    return os.str();
}

TEST(ThinkingLine, ColumnsHaveTheirWidths) {
    Board b = board_from(START_FEN);
    Move_Vector pv;
    pv.push(find_move(b, "e2e4"));
    // Black's reply can be looked up only on a board where White's move has been made; `b` itself
    // stays at the root, which is what the writer needs.
    Board after = b;
    after.apply(pv[0]);
    pv.push(find_move(after, "e7e5"));
    struct Row {
        int depth;
        Score score;
        double seconds;
        uint64_t nodes, qnodes;
        bool xboard;
        const char* line;
    };
    // Scores within 255 of MATE are printed as a distance: -19745 gives Mate255, while 19744, one
    // step further away, remains a number. The xboard form prints hundredths of a second and a
    // single node count, so 1.05 becomes 105 and 12345 + 6789 becomes 19134.
    const Row rows[] = {
        {5, -23, 1.05, 12345, 6789, false, "  5     -23    1.05     12345      6789   e4 e5 \n"},
        {12, 0, 0.0, 0, 0, false, " 12       0    0.00         0         0   e4 e5 \n"},
        {3, MATE - 3, 0.25, 10, 20, false, "  3 +Mate 3    0.25        10        20   e4 e5 \n"},
        {2, 2 - MATE, 0.004, 1, 2, false, "  2 -Mate 2    0.00         1         2   e4 e5 \n"},
        {9, 19744, 12.5, 1, 2, false, "  9   19744   12.50         1         2   e4 e5 \n"},
        {9, -19745, 1.0, 1, 2, false, "  9 -Mate255    1.00         1         2   e4 e5 \n"},
        {5, -23, 1.05, 12345, 6789, true, "  5     -23     105     19134   e4 e5 \n"},
        {1, 31, 0.0, 21, 0, true, "  1      31       0        21   e4 e5 \n"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(thinking(b, r.depth, r.score, r.seconds, r.nodes, r.qnodes, pv, r.xboard), r.line)
            << r.depth << " " << r.score;
}

// Short notation depends on the position before each move: the x in Bxc6 and the pawn's file in
// dxc6 come from boards reached along the line. The writer must therefore play the variation out
// from the root.
TEST(ThinkingLine, VariationIsWrittenInTheMovesOwnPositions) {
    Board b = board_from("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    Move_Vector pv;
    Board work = b;
    for (const char* text : {"f1b5", "a7a6", "b5c6", "d7c6", "e1g1"}) {
        Move m = find_move(work, text);
        pv.push(m);
        work.apply(m);
    }
    EXPECT_EQ(thinking(b, 5, 40, 0.5, 100, 200, pv, false),
              "  5      40    0.50       100       200   Bb5 a6 Bxc6 dxc6 O-O \n");
}

std::string statistics(const Search_Statistics& stats) {
    std::ostringstream os;
    write_statistics(os, stats);
    return os.str();
}

// With no hits, writes or histogram entries each percentage would be 0 / 0 and must print as 0.00.
// With no time recorded, the speed is replaced by a question mark.
TEST(Statistics, EmptyDivisorsPrintZero) {
    Search_Statistics s;
    s.null = 1;
    s.ext = 2;
    s.rzr = 3;
    s.fut = 4;
    s.xft = 5;
    s.lmr = 6;
    s.dlt = 7;
    s.asp = 8;
    EXPECT_EQ(statistics(s),
              "\n"
              "pv hist: 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% \n"
              "qpv hist: 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% \n"
              "tt hit rate 0.00%, coll rate 0.00%, ph hit 0.00%, ph coll 0.00%, asp: 8\n"
              "null: 1, ext: 2 rzr: 3, fut: 4, xft: 5, lmr: 6\n"
              "dlt: 7? knps.\n");
}

// Shares are taken of their own totals: 1 of 1 + 2 + 5 is 12.50%, table hits are 1 / (1 + 2), and
// collisions are measured against writes, 2 / 3. The speed is (1000 + 2345 + 1) nodes / 3 ms =
// 1115.33, which comes out right only if slot 256 is counted.
TEST(Statistics, SharesAndRatesHaveTwoDecimals) {
    Search_Statistics s;
    s.ph_hits = 3;
    s.ph_misses = 1;
    s.ph_stores = 8;
    s.ph_collisions = 1;
    s.pv_hist[0] = 1;
    s.pv_hist[1] = 2;
    s.pv_hist[9] = 5;
    s.qpv_hist[3] = 3;
    s.tt_hits = 1;
    s.tt_misses = 2;
    s.tt_writes = 3;
    s.tt_collisions = 2;
    s.nodes_at_depth[1] = 1000;
    s.nodes_at_depth[2] = 2345;
    s.time_at_depth[2] = 3;
    s.nodes_at_depth[256] = 1;  // the last iteration has its own slot
    EXPECT_EQ(statistics(s),
              "\n"
              "pv hist: 12.50% 25.00% 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% 62.50% \n"
              "qpv hist: 0.00% 0.00% 0.00% 100.00% 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% \n"
              "tt hit rate 33.33%, coll rate 66.67%, ph hit 75.00%, ph coll 12.50%, asp: 0\n"
              "null: 0, ext: 0 rzr: 0, fut: 0, xft: 0, lmr: 0\n"
              "dlt: 0, 1115.33 knps.\n");
}

// The block counts the main thread's search and the pawn cache it evaluates with.
TEST(Statistics, ASearchHandsOverItsCountersAndThoseOfItsPawnCache) {
    auto engine = make_engine();
    Search_Worker& w = worker(*engine);
    // The planted values are all different, so two counters swapped in the hand-over cannot go
    // unnoticed.
    w.pv_hist[2] = 11;
    w.qpv_hist[4] = 12;
    w.tt_hits = 1, w.tt_misses = 2, w.tt_writes = 3, w.tt_collisions = 4;
    w.asp = 5, w.dlt = 6, w.ext = 7, w.xft = 8, w.fut = 9, w.lmr = 10, w.null = 13, w.rzr = 14;
    Search_Statistics s;
    w.gather_statistics(s);
    EXPECT_EQ(s.pv_hist[2], 11u);
    EXPECT_EQ(s.qpv_hist[4], 12u);
    EXPECT_EQ(std::vector<uint64_t>({s.tt_hits, s.tt_misses, s.tt_writes, s.tt_collisions, s.asp, s.dlt, s.ext, s.xft,
                                     s.fut, s.lmr, s.null, s.rzr}),
              std::vector<uint64_t>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14}));
    // The pawn cache is global and may already have been used, so its counters are compared with
    // their current values rather than with constants.
    EXPECT_EQ(std::vector<uint64_t>({s.ph_hits, s.ph_misses, s.ph_stores, s.ph_collisions}),
              std::vector<uint64_t>(
                  {pawn_hash_table.hits, pawn_hash_table.misses, pawn_hash_table.stores, pawn_hash_table.collisions}));
}

TEST(Header, NamesTheColumnsOfEachForm) {
    Board b = board_from(START_FEN);
    for (bool xboard : {false, true}) {
        Thinking_Output output(xboard);
        // Capturing starts before `search_started`, which prints the position and then the column
        // names.
        testing::internal::CaptureStdout();
        output.search_started(b);
        std::string out = testing::internal::GetCapturedStdout();
        // built in place: GCC 12's release build warns of an overflow in the joined temporaries
        std::string expected = START_FEN;
        expected += "\n";
        expected += xboard ? "Ply    Eval    Time     Nodes   Principal Variation\n"
                           : "Ply    Eval    Time     Nodes    QNodes   Principal Variation\n";
        EXPECT_EQ(out, expected);
    }
}

}  // namespace
