// The tables as a front end meets them: the UCI options and their answers, tbhits in the info
// lines only while tables are loaded, --syzygy on the command line, and an engine that plays on
// whatever the path holds.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "common/harness.h"
#include "common/syzygy.h"

namespace {

const std::string PAWN_ENDING = "8/8/8/4k3/8/8/3PK3/8 w - - 0 1";

// A conversation whose last line starts a search: the program quits once it has answered with
// `answer`, so that the quit cannot cut the search short.
harness::Result search(const std::string& script, const std::string& answer = "bestmove",
                       const std::vector<std::string>& args = {}) {
    harness::Live_Garnock g(false, "", args);
    g.send(script);
    g.wait_for(answer, 30000);
    g.send("quit\n");
    return g.finish(30000);
}

std::vector<std::string> lines_with(const std::string& text, const std::string& part) {
    std::vector<std::string> found;
    for (const std::string& line : harness::lines_of(text))
        if (line.find(part) != std::string::npos) found.push_back(line);
    return found;
}

// Each path gets its answer, and the search after it plays on: a legal move, the winning one
// only where the tables were read.
TEST(UciTables, EachPathIsAnsweredAndTheEnginePlaysOn) {
    const std::string tables = syzygy_dir();
    REQUIRE_SYZYGY(tables);
    Table_Dir empty, cut;
    cut.copy(tables, "KPvK.rtbw", 3000);
    cut.copy(tables, "KPvK.rtbz");
    struct Row {
        std::string path;
        std::string answer;
        std::string bestmove;  // "" for any legal move
    };
    const std::vector<Row> rows = {
        {tables, "info string Syzygy tables: 35 win-draw-loss files and 35 distance-to-zeroing files, up to 4 pieces",
         "bestmove e2e3"},
        {"/nonexistent", "info string Syzygy tables: none found in \"/nonexistent\"; no directory \"/nonexistent\"",
         ""},
        {empty.path,
         "info string Syzygy tables: none found in \"" + empty.path + "\"; no table files (.rtbw, .rtbz) in \"" +
             empty.path + "\"",
         ""},
        {cut.path, "info string Syzygy tables: none found in \"" + cut.path + "\"; KPvK.rtbw is cut short, not probed",
         ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        const harness::Result out = search("uci\nsetoption name SyzygyPath value " + r.path + "\nposition fen " +
                                           PAWN_ENDING + "\ngo depth 5\n");
        ASSERT_FALSE(out.timed_out);
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(lines_with(out.out, "info string"), std::vector<std::string>{r.answer});
        const std::vector<std::string> best = lines_with(out.out, "bestmove");
        ASSERT_EQ(best.size(), 1u);
        if (!r.bestmove.empty()) {
            EXPECT_EQ(best[0].substr(0, r.bestmove.size()), r.bestmove);
        } else {
            EXPECT_TRUE(std::regex_search(best[0], std::regex("^bestmove [a-h][1-8][a-h][1-8]"))) << best[0];
        }
    }
}

// With UCI_ShowWDL the chances of a position the tables rank are the tables' verdict, certain:
// the pawn ending is won, the lone bishop's only drawn, whatever their scores would say.
TEST(UciTables, TheChancesOfARankedRootAreTheVerdict) {
    const std::string tables = syzygy_dir();
    REQUIRE_SYZYGY(tables);
    const struct {
        const char* fen;
        const char* wdl;
    } rows[] = {
        {"8/8/8/4k3/8/8/3PK3/8 w - - 0 1", " wdl 1000 0 0 "},
        {"8/8/8/4k3/8/8/3BK3/8 w - - 0 1", " wdl 0 1000 0 "},
        {"8/8/8/4K3/8/8/3pk3/8 w - - 0 1", " wdl 0 0 1000 "},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.fen);
        const harness::Result out =
            search("uci\nsetoption name UCI_ShowWDL value true\nsetoption name SyzygyPath value " + tables +
                   "\nposition fen " + r.fen + "\ngo depth 4\n");
        const std::vector<std::string> infos = lines_with(out.out, " multipv ");
        ASSERT_FALSE(infos.empty()) << out.out;
        for (const std::string& info : infos) EXPECT_NE(info.find(r.wdl), std::string::npos) << info;
    }
}

// Info lines carry tbhits while tables are loaded, and only then: without them every line is
// as it was. The count covers a probe below a five-piece root.
TEST(UciTables, InfoLinesCountTheHitsWhileTablesAreLoaded) {
    const std::string tables = syzygy_dir();
    REQUIRE_SYZYGY(tables);
    const std::string go = "position fen 8/8/8/4k3/8/8/2RPK3/4r3 w - - 0 1\ngo depth 6\n";
    const harness::Result without = search("uci\n" + go);
    const harness::Result with = search("uci\nsetoption name SyzygyPath value " + tables + "\n" + go);
    const std::vector<std::string> plain = lines_with(without.out, "info depth"),
                                   counted = lines_with(with.out, "info depth");
    ASSERT_EQ(plain.size(), 6u);
    ASSERT_EQ(counted.size(), 6u);
    const std::regex hits(" hashfull \\d+ tbhits (\\d+) time ");
    for (const std::string& line : plain) EXPECT_EQ(line.find("tbhits"), std::string::npos) << line;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(counted.back(), m, hits)) << counted.back();
    EXPECT_GT(std::stoull(m[1]), 0u);
    for (const std::string& line : counted) EXPECT_TRUE(std::regex_search(line, hits)) << line;
}

// --syzygy loads the tables before the first command; UCI shows its path as SyzygyPath's
// default, the console says what it found on standard error, and xboard's features stay.
TEST(UciTables, TheCommandLinePathServesEveryDialect) {
    const std::string tables = syzygy_dir();
    REQUIRE_SYZYGY(tables);
    const harness::Result uci = harness::run_garnock("uci\nquit\n", 30000, "", {"--syzygy", tables});
    EXPECT_EQ(lines_with(uci.out, "SyzygyPath"),
              std::vector<std::string>{"option name SyzygyPath type string default " + tables});
    EXPECT_EQ(uci.err,
              "garnock: Syzygy tables: 35 win-draw-loss files and 35 distance-to-zeroing files, up to 4 pieces\n");
    const harness::Result bad = harness::run_garnock("uci\nquit\n", 30000, "", {"--syzygy=/nonexistent"});
    EXPECT_EQ(bad.err, "garnock: Syzygy tables: none found in \"/nonexistent\"; no directory \"/nonexistent\"\n");
    EXPECT_EQ(lines_with(bad.out, "SyzygyPath"),
              std::vector<std::string>{"option name SyzygyPath type string default <empty>"});

    const std::string xboard = "xboard\nprotover 2\nquit\n";
    const harness::Result plain = harness::run_garnock(xboard),
                          with = harness::run_garnock(xboard, 30000, "", {"--syzygy", tables});
    EXPECT_EQ(with.out, plain.out);
    EXPECT_NE(with.out.find("feature "), std::string::npos);
}

// The console and xboard play the ending by the tables too: Ke3 is the only winning move.
TEST(UciTables, XboardPlaysTheTablesMove) {
    const std::string tables = syzygy_dir();
    REQUIRE_SYZYGY(tables);
    const harness::Result r =
        search("xboard\nprotover 2\npost\nsetboard " + PAWN_ENDING + "\nsd 4\ngo\n", "move ", {"--syzygy", tables});
    EXPECT_EQ(lines_with(r.out, "move "), std::vector<std::string>{"move e2e3"});
}

}  // namespace
