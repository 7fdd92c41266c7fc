#include "eval/eval.h"
#include "helpers.h"

namespace {

std::string thinking(const Board& b, int depth, Score score, double seconds, uint64_t nodes, uint64_t qnodes,
                     const Move_Vector& pv, Output_Mode mode) {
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

std::string uci_info(const Board& b, const Uci_Info& info, const Move_Vector& pv) {
    std::ostringstream os;
    write_uci_info(os, b, info, pv);
    return os.str();
}

Uci_Info info_of(int depth, Score score, int64_t ms, uint64_t nodes) {
    Uci_Info info;
    info.depth = depth;
    info.seldepth = depth + 2;
    info.score = score;
    info.elapsed_ms = ms;
    info.nodes = nodes;
    return info;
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
        TT_Type bound;
        int multipv;
        int hashfull;
        const char* line;
    };
    const Row rows[] = {
        {TT_LOWER, 1, 0,
         "info depth 4 seldepth 6 multipv 1 score cp 40 lowerbound nodes 500 nps 50000 hashfull 0 time 10 pv d2d4\n"},
        {TT_UPPER, 1, 17,
         "info depth 4 seldepth 6 multipv 1 score cp 40 upperbound nodes 500 nps 50000 hashfull 17 time 10 pv d2d4\n"},
        {TT_EXACT, 3, 1000,
         "info depth 4 seldepth 6 multipv 3 score cp 40 nodes 500 nps 50000 hashfull 1000 time 10 pv d2d4\n"},
    };
    for (const Row& r : rows) {
        Uci_Info info = info_of(4, 40, 10, 500);
        info.bound = r.bound;
        info.multipv = r.multipv;
        info.hashfull = r.hashfull;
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

TEST(UciInfoLine, CurrentMoveAndItsNumber) {
    Board b = board_from("8/P6k/8/8/8/8/8/K7 w - - 0 1");
    std::ostringstream os;
    write_uci_currmove(os, b, 12, find_move(b, "a7a8n"), 7);
    EXPECT_EQ(os.str(), "info depth 12 currmove a7a8n currmovenumber 7\n");
}

// Progress within an iteration is shown from the first second of a search on, never before.
TEST(UciInfoLine, ProgressIsShownFromTheFirstSecondOn) {
    const struct {
        int64_t elapsed, after;
        bool shown;
    } rows[] = {
        {0, PROGRESS_AFTER_MS, false},    {999, PROGRESS_AFTER_MS, false}, {1000, PROGRESS_AFTER_MS, true},
        {60000, PROGRESS_AFTER_MS, true}, {-5, PROGRESS_AFTER_MS, false},  {0, 0, true},
    };
    EXPECT_EQ(PROGRESS_AFTER_MS, 1000);
    for (const auto& r : rows) EXPECT_EQ(shows_progress(r.elapsed, r.after), r.shown) << r.elapsed;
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
        : hits(pawn_hash_table.hits),
          misses(pawn_hash_table.misses),
          stores(pawn_hash_table.stores),
          collisions(pawn_hash_table.collisions) {}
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
                           (mode == OUTPUT_XBOARD ? "Ply    Eval    Time     Nodes   Principal Variation\n"
                                                  : "Ply    Eval    Time     Nodes    QNodes   Principal Variation\n"));
    }
}

}  // namespace
