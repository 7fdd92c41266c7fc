#include "eval/eval.h"
#include "helpers.h"

namespace {

std::string thinking(const Board& b, int depth, Score score, double seconds, uint64_t nodes,
                     uint64_t qnodes, const Move_Vector& pv, Output_Mode mode) {
    std::ostringstream os;
    write_thinking(os, b, depth, score, seconds, nodes, qnodes, pv, mode);
    return os.str();
}

TEST(ThinkingLine, ColumnsHaveTheirWidths) {
    Board b = board_from(START_FEN);
    Move_Vector pv;
    pv.push(find_move(b, "e2e4"));
    Board after = b;
    after.apply(pv[0]);
    pv.push(find_move(after, "e7e5"));
    struct Row {
        int depth;
        Score score;
        double seconds;
        uint64_t nodes, qnodes;
        Output_Mode mode;
        const char* line;
    };
    const Row rows[] = {
        {5, -23, 1.05, 12345, 6789, OUTPUT_CONSOLE, "  5     -23    1.05     12345      6789   e4 e5 \n"},
        {12, 0, 0.0, 0, 0, OUTPUT_CONSOLE, " 12       0    0.00         0         0   e4 e5 \n"},
        {3, MATE - 3, 0.25, 10, 20, OUTPUT_CONSOLE, "  3 +Mate 3    0.25        10        20   e4 e5 \n"},
        {2, 2 - MATE, 0.004, 1, 2, OUTPUT_CONSOLE, "  2 -Mate 2    0.00         1         2   e4 e5 \n"},
        {9, 19744, 12.5, 1, 2, OUTPUT_CONSOLE, "  9   19744   12.50         1         2   e4 e5 \n"},
        {9, -19745, 1.0, 1, 2, OUTPUT_CONSOLE, "  9 -Mate255    1.00         1         2   e4 e5 \n"},
        {5, -23, 1.05, 12345, 6789, OUTPUT_XBOARD, "  5     -23     105     19134   e4 e5 \n"},
        {1, 31, 0.0, 21, 0, OUTPUT_XBOARD, "  1      31       0        21   e4 e5 \n"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(thinking(b, r.depth, r.score, r.seconds, r.nodes, r.qnodes, pv, r.mode), r.line)
            << r.depth << " " << r.score;
}

// Mates are counted in the mating side's moves, negative when the side to move is mated;
// the rate is left out when no time has passed.
TEST(UciInfoLine, ScoreNodesRateTimeAndVariation) {
    Board b = board_from("r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq - 0 1");
    Move_Vector pv;
    pv.push(find_move(b, "e1g1"));
    Board after = b;
    after.apply(pv[0]);
    pv.push(find_move(after, "e8c8"));
    Board later = after;
    later.apply(pv[1]);
    pv.push(find_move(later, "b7b8q"));
    struct Row {
        int depth;
        Score score;
        int64_t ms;
        uint64_t nodes;
        const char* line;
    };
    const Row rows[] = {
        {5, -23, 1050, 12345, "info depth 5 score cp -23 nodes 12345 nps 11757 time 1050 pv e1g1 e8c8 b7b8q\n"},
        {1, 31, 0, 21, "info depth 1 score cp 31 nodes 21 time 0 pv e1g1 e8c8 b7b8q\n"},
        {3, MATE - 1, 2, 10, "info depth 3 score mate 1 nodes 10 nps 5000 time 2 pv e1g1 e8c8 b7b8q\n"},
        {3, MATE - 3, 1, 10, "info depth 3 score mate 2 nodes 10 nps 10000 time 1 pv e1g1 e8c8 b7b8q\n"},
        {4, MATE - 4, 1, 10, "info depth 4 score mate 2 nodes 10 nps 10000 time 1 pv e1g1 e8c8 b7b8q\n"},
        {2, 2 - MATE, 1, 10, "info depth 2 score mate -1 nodes 10 nps 10000 time 1 pv e1g1 e8c8 b7b8q\n"},
        {6, 5 - MATE, 1, 10, "info depth 6 score mate -3 nodes 10 nps 10000 time 1 pv e1g1 e8c8 b7b8q\n"},
        {9, MATE_THRESHOLD, 1, 10, "info depth 9 score cp 19744 nodes 10 nps 10000 time 1 pv e1g1 e8c8 b7b8q\n"},
    };
    for (const Row& r : rows) {
        std::ostringstream os;
        write_uci_info(os, b, r.depth, r.score, r.ms, r.nodes, pv);
        EXPECT_EQ(os.str(), r.line) << r.score;
    }
}

TEST(ThinkingLine, VariationIsWrittenInTheMovesOwnPositions) {
    Board b = board_from("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    Move_Vector pv;
    Board work = b;
    for (const char* text : {"f1b5", "a7a6", "b5c6", "d7c6", "e1g1"}) {
        Move m = find_move(work, text);
        pv.push(m);
        work.apply(m);
    }
    EXPECT_EQ(thinking(b, 5, 40, 0.5, 100, 200, pv, OUTPUT_CONSOLE),
              "  5      40    0.50       100       200   Bb5 a6 Bxc6 dxc6 O-O \n");
}

struct Saved_Pawn_Counters {
    uint64_t hits, misses, stores, collisions;
    Saved_Pawn_Counters()
        : hits(pawn_hash_table.hits), misses(pawn_hash_table.misses),
          stores(pawn_hash_table.stores), collisions(pawn_hash_table.collisions) {}
    ~Saved_Pawn_Counters() {
        pawn_hash_table.hits = hits;
        pawn_hash_table.misses = misses;
        pawn_hash_table.stores = stores;
        pawn_hash_table.collisions = collisions;
    }
};

TEST(Statistics, EmptyDivisorsPrintZero) {
    Saved_Pawn_Counters saved;
    pawn_hash_table.hits = pawn_hash_table.misses = 0;
    pawn_hash_table.stores = pawn_hash_table.collisions = 0;
    auto engine = make_engine();
    engine->main_worker.null = 1;
    engine->main_worker.ext = 2;
    engine->main_worker.rzr = 3;
    engine->main_worker.fut = 4;
    engine->main_worker.xft = 5;
    engine->main_worker.lmr = 6;
    engine->main_worker.dlt = 7;
    engine->main_worker.asp = 8;
    std::ostringstream os;
    engine->write_statistics(os);
    EXPECT_EQ(os.str(),
              "\n"
              "pv hist: 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% \n"
              "qpv hist: 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% \n"
              "tt hit rate 0.00%, coll rate 0.00%, ph hit 0.00%, ph coll 0.00%, asp: 8\n"
              "null: 1, ext: 2 rzr: 3, fut: 4, xft: 5, lmr: 6\n"
              "dlt: 7? knps.\n");
}

TEST(Statistics, SharesAndRatesHaveTwoDecimals) {
    Saved_Pawn_Counters saved;
    pawn_hash_table.hits = 3;
    pawn_hash_table.misses = 1;
    pawn_hash_table.stores = 8;
    pawn_hash_table.collisions = 1;
    auto engine = make_engine();
    engine->main_worker.pv_hist[0] = 1;
    engine->main_worker.pv_hist[1] = 2;
    engine->main_worker.pv_hist[9] = 5;
    engine->main_worker.qpv_hist[3] = 3;
    engine->main_worker.tt_hits = 1;
    engine->main_worker.tt_misses = 2;
    engine->main_worker.tt_writes = 3;
    engine->main_worker.tt_collisions = 2;
    engine->nodes_at_depth[1] = 1000;
    engine->nodes_at_depth[2] = 2345;
    engine->time_at_depth[2] = 3;
    engine->nodes_at_depth[256] = 1;  // the last iteration has its own slot
    std::ostringstream os;
    engine->write_statistics(os);
    EXPECT_EQ(os.str(),
              "\n"
              "pv hist: 12.50% 25.00% 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% 62.50% \n"
              "qpv hist: 0.00% 0.00% 0.00% 100.00% 0.00% 0.00% 0.00% 0.00% 0.00% 0.00% \n"
              "tt hit rate 33.33%, coll rate 66.67%, ph hit 75.00%, ph coll 12.50%, asp: 0\n"
              "null: 0, ext: 0 rzr: 0, fut: 0, xft: 0, lmr: 0\n"
              "dlt: 0, 1115.33 knps.\n");
}

TEST(Header, NamesTheColumnsOfEachForm) {
    Board b = board_from(START_FEN);
    for (Output_Mode mode : {OUTPUT_CONSOLE, OUTPUT_XBOARD}) {
        auto engine = make_engine();
        Test_Link link;
        link.mode = mode;
        engine->link = &link;
        testing::internal::CaptureStdout();
        engine->post_header(b);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, std::string(START_FEN) + "\n" +
                           (mode == OUTPUT_XBOARD
                                ? "Ply    Eval    Time     Nodes   Principal Variation\n"
                                : "Ply    Eval    Time     Nodes    QNodes   Principal Variation\n"));
    }
}

}  // namespace
