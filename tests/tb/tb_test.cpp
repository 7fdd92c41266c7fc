// The tables module: what a load finds and says, what a probe answers, and that a damaged file
// is named and never read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/positions.h"
#include "common/syzygy.h"
#include "tb/tb.h"

namespace {

TEST(Tablebases, ThisBuildReadsThem) { EXPECT_TRUE(tablebases_supported()); }

// Each load says what it found; the counts and the largest table follow the files.
TEST(Tablebases, EachLoadSaysWhatItFound) {
    const std::string tables = syzygy_dir();
    REQUIRE_SYZYGY(tables);
    Table_Dir empty, cut, cut_aligned, foreign, few;
    // 5000 bytes leave a tail no complete file has; 6416 leave the right tail but not the
    // standard file's size, which a file cut at that length would still pass otherwise.
    for (const Table_Dir* d : {&cut, &cut_aligned, &few})
        for (const char* name : {"KRvK.rtbw", "KRvK.rtbz", "KRvKN.rtbz"}) d->copy(tables, name);
    cut.copy(tables, "KRvKN.rtbw", 5000);
    cut_aligned.copy(tables, "KRvKN.rtbw", 16 + 64 * 100);
    foreign.write("KQvK.rtbw", std::string(272, 'x'));
    foreign.copy(tables, "KQvK.rtbz");
    struct Row {
        const char* what;
        std::string path;
        std::string message;
        int wdl, dtz, damaged, men;
    };
    const std::vector<Row> rows = {
        {"the whole set", tables,
         "Syzygy tables: 35 win-draw-loss files and 35 distance-to-zeroing files, up to 4 pieces", 35, 35, 0, 4},
        {"no path", "<empty>", "Syzygy tables: none (no path)", 0, 0, 0, 0},
        {"an empty path", "", "Syzygy tables: none (no path)", 0, 0, 0, 0},
        {"a directory that does not exist", "/nonexistent/syzygy",
         "Syzygy tables: none found in \"/nonexistent/syzygy\"; no directory \"/nonexistent/syzygy\"", 0, 0, 0, 0},
        {"an empty directory", empty.path,
         "Syzygy tables: none found in \"" + empty.path + "\"; no table files (.rtbw, .rtbz) in \"" + empty.path + "\"",
         0, 0, 0, 0},
        {"a file cut short", cut.path,
         "Syzygy tables: 1 win-draw-loss file and 2 distance-to-zeroing files, up to 3 pieces; KRvKN.rtbw is cut "
         "short, not probed",
         1, 2, 1, 3},
        {"a file cut at a block's end", cut_aligned.path,
         "Syzygy tables: 1 win-draw-loss file and 2 distance-to-zeroing files, up to 3 pieces; KRvKN.rtbw is cut "
         "short, not probed",
         1, 2, 1, 3},
        {"a file that is no table", foreign.path,
         "Syzygy tables: none found in \"" + foreign.path + "\"; KQvK.rtbw is not a Syzygy table, not probed", 0, 1, 1,
         0},
        {"directories joined, one missing", "/nonexistent:" + few.path,
         "Syzygy tables: 1 win-draw-loss file and 2 distance-to-zeroing files, up to 3 pieces; no directory "
         "\"/nonexistent\"",
         1, 2, 0, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Loaded_Tables loaded(r.path);
        EXPECT_EQ(loaded.load.message, r.message);
        EXPECT_EQ(loaded.load.wdl_files, r.wdl);
        EXPECT_EQ(loaded.load.dtz_files, r.dtz);
        EXPECT_EQ(loaded.load.damaged, r.damaged);
        EXPECT_EQ(loaded.load.men, r.men);
        EXPECT_EQ(tablebase_men(), r.men);
        EXPECT_EQ(tablebase_path(), r.men > 0 ? r.path : "");
    }
    EXPECT_EQ(tablebase_men(), 0);
}

// The verdicts of the win-draw-loss tables for the side to move, as fathom gives them; the
// en-passant square counts (without it the pawn race below is drawn).
TEST(Tablebases, ProbesGiveTheVerdictForTheSideToMove) {
    const std::string tables = syzygy_dir();
    REQUIRE_SYZYGY(tables);
    Loaded_Tables loaded(tables);
    struct Row {
        const char* fen;
        Wdl verdict;
    };
    const Row rows[] = {
        {"8/8/8/4k3/8/8/3PK3/8 w - - 0 1", WDL_WIN},   {"8/8/8/4k3/8/8/3PK3/8 b - - 0 1", WDL_DRAW},
        {"8/8/8/8/8/k7/8/KQ6 b - - 0 1", WDL_LOSS},    {"8/8/4k3/8/8/8/2NNK3/8 w - - 0 1", WDL_DRAW},
        {"8/8/8/2k5/8/8/8/KRr5 w - - 0 1", WDL_WIN},   {"8/8/8/8/8/3k4/3p4/3K4 w - - 0 1", WDL_DRAW},
        {"7k/8/8/3pP3/8/8/8/1K6 w - d6 0 1", WDL_WIN}, {"7k/8/8/3pP3/8/8/8/1K6 w - - 0 1", WDL_DRAW},
    };
    for (const Row& r : rows) {
        const Board b = board_from(r.fen);
        ASSERT_TRUE(tablebase_candidate(b, tablebase_men())) << r.fen;
        Wdl verdict = WDL_DRAW;
        ASSERT_TRUE(probe_wdl(b, verdict)) << r.fen;
        EXPECT_EQ(verdict, r.verdict) << r.fen;
    }
    // Five pieces, or a castling right, are no candidates.
    EXPECT_FALSE(tablebase_candidate(board_from("8/8/8/4k3/8/8/2RPK3/4r3 w - - 0 1"), tablebase_men()));
    EXPECT_FALSE(tablebase_candidate(board_from("4k3/8/8/8/8/8/8/4K2R w K - 0 1"), tablebase_men()));
    EXPECT_TRUE(tablebase_candidate(board_from("4k3/8/8/8/8/8/8/4K2R w - - 0 1"), tablebase_men()));
}

// A damaged table is left out, and so is every position whose probe could reach it (the
// positions after captures included): the library would read past the file's end. A table
// it cannot reach is probed as usual.
TEST(Tablebases, ADamagedTableIsNeverRead) {
    const std::string tables = syzygy_dir();
    REQUIRE_SYZYGY(tables);
    Table_Dir dir;
    dir.copy(tables, "KQvK.rtbw", 80);  // a whole block and the tail: the library would take it
    for (const char* name : {"KQvK.rtbz", "KQvKR.rtbw", "KQvKR.rtbz", "KRvK.rtbw", "KRvK.rtbz"}) dir.copy(tables, name);
    Loaded_Tables loaded(dir.path);
    EXPECT_EQ(loaded.load.damaged, 1);
    EXPECT_EQ(loaded.load.men, 4);
    struct Row {
        const char* fen;
        bool probed;
    };
    const Row rows[] = {
        {"8/8/8/8/8/k7/8/KQ6 b - - 0 1", false},    // the damaged table itself
        {"8/8/8/8/8/k7/8/Kq6 w - - 0 1", false},    // its colours swapped
        {"8/8/1r6/8/8/k7/8/KQ6 w - - 0 1", false},  // KQ v KR: a capture leads into it
        {"8/8/8/4k3/8/8/8/KR6 w - - 0 1", true},    // KR v K: out of its reach
        {"8/8/8/4k3/8/8/8/Kr6 w - - 0 1", true},
    };
    for (const Row& r : rows) {
        Wdl verdict;
        EXPECT_EQ(probe_wdl(board_from(r.fen), verdict), r.probed) << r.fen;
        Tablebase_Root root;
        EXPECT_EQ(rank_root_moves(board_from(r.fen), false, true, root), r.probed) << r.fen;
    }
}

// The root's moves come ranked: in the pawn ending only Ke3 wins (fathom: Ke3 wins, every
// other move draws), and the ranking says so by the distance to zeroing.
TEST(Tablebases, TheRootRankingKeepsTheOnlyWinningMove) {
    const std::string tables = syzygy_dir();
    REQUIRE_SYZYGY(tables);
    Loaded_Tables loaded(tables);
    const Board b = board_from("8/8/8/4k3/8/8/3PK3/8 w - - 0 1");
    Tablebase_Root root;
    ASSERT_TRUE(rank_root_moves(b, false, true, root));
    EXPECT_TRUE(root.by_dtz);
    EXPECT_EQ(root.count, b.count_legal_moves());
    int best = 0;
    for (int i = 1; i < root.count; i++)
        if (root.moves[i].rank > root.moves[best].rank) best = i;
    EXPECT_EQ(coord_text(root.moves[best].move), "e2e3");
    for (int i = 0; i < root.count; i++) {
        const bool winning = coord_text(root.moves[i].move) == "e2e3";
        EXPECT_EQ(root.moves[i].verdict, winning ? WDL_WIN : WDL_DRAW) << coord_text(root.moves[i].move);
        if (!winning) {
            EXPECT_LT(root.moves[i].rank, root.moves[best].rank);
        }
    }
}

// Where only win-draw-loss files are there, the ranking takes those: the winning move still
// ranks above the draws.
TEST(Tablebases, WithoutDistanceFilesTheWinDrawLossFilesRank) {
    const std::string tables = syzygy_dir();
    REQUIRE_SYZYGY(tables);
    Table_Dir dir;
    for (const auto& entry : std::filesystem::directory_iterator(tables))
        if (entry.path().extension() == ".rtbw") dir.copy(tables, entry.path().filename().string());
    Loaded_Tables loaded(dir.path);
    EXPECT_EQ(loaded.load.dtz_files, 0);
    EXPECT_EQ(loaded.load.men, 4);
    const Board b = board_from("8/8/8/4k3/8/8/3PK3/8 w - - 0 1");
    Tablebase_Root root;
    ASSERT_TRUE(rank_root_moves(b, false, true, root));
    EXPECT_FALSE(root.by_dtz);
    for (int i = 0; i < root.count; i++) {
        const bool winning = coord_text(root.moves[i].move) == "e2e3";
        EXPECT_EQ(root.moves[i].verdict, winning ? WDL_WIN : WDL_DRAW) << coord_text(root.moves[i].move);
    }
}

}  // namespace
