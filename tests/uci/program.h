// What the UCI suite's tests of the real program share: its output with the figures that
// vary blanked, its info lines read back field by field, its bestmove checked against the
// position, a fresh program run up to its bestmove, and tables whose rows belong to tests of
// their own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "common/harness.h"
#include "common/positions.h"

namespace uci_test {

// Info lines keep their depth and variation; the score, counts and clock readings are the
// subject of the tests that compare them with BENCH and of the output's own tests.
inline std::string normalize(const std::string& out) {
    static const std::regex info("info depth ([0-9]+) seldepth [^\n]* pv([^\n]*)");
    return std::regex_replace(out, info, "info depth $1 pv$2");
}

// Tests that were near copies share one table and one check. Each row names its test; every
// test named is registered under that name and checks its rows in order, stopping at the first
// fatal failure as a loop over them would. The tests keep their names, and ctest its count.
// The factory answers a plain Test, so that these tests may share a suite with TEST's.
template <typename Row>
class Row_Test : public testing::Test {
  public:
    Row_Test(const std::vector<Row>& rows, void (*check)(const Row&), std::string name)
        : rows_(rows), check_(check), name_(std::move(name)) {}

    void TestBody() override {
        for (const Row& r : rows_) {
            if (r.test != name_) continue;
            check_(r);
            if (HasFatalFailure()) return;
        }
    }

  private:
    const std::vector<Row>& rows_;
    void (*check_)(const Row&);
    std::string name_;
};

template <typename Row>
bool register_row_tests(const char* suite, const std::vector<Row>& rows, void (*check)(const Row&), const char* file,
                        int line) {
    std::vector<std::string> names;
    for (const Row& r : rows)
        if (std::find(names.begin(), names.end(), r.test) == names.end()) names.push_back(r.test);
    for (const std::string& name : names)
        testing::RegisterTest(
            suite, name.c_str(), nullptr, nullptr, file, line,
            [&rows, check, name]() -> testing::Test* { return new Row_Test<Row>(rows, check, name); });
    return true;
}

struct Iteration {
    int depth;
    std::string score;
    uint64_t nodes;  // of the whole search up to this iteration
    std::string pv;  // coordinate form
};

inline bool operator==(const Iteration& a, const Iteration& b) {
    return a.depth == b.depth && a.score == b.score && a.nodes == b.nodes && a.pv == b.pv;
}

inline std::ostream& operator<<(std::ostream& os, const Iteration& i) {
    return os << "depth " << i.depth << " score " << i.score << " nodes " << i.nodes << " pv " << i.pv;
}

// One info line that reports a root line, field by field.
struct Info {
    int depth = 0, seldepth = 0, multipv = 0, hashfull = -1;
    std::string score;  // "cp N" or "mate N"
    std::string bound;  // "", "lowerbound" or "upperbound"
    uint64_t nodes = 0;
    std::string pv;  // coordinate form
};

// The info line of a root line in the one layout the engine writes, else false.
inline bool parse_info(const std::string& l, Info& info) {
    static const std::regex line(
        "^info depth ([0-9]+) seldepth ([0-9]+) multipv ([0-9]+) score (cp -?[0-9]+|mate -?[0-9]+)"
        "( lowerbound| upperbound)? nodes ([0-9]+)( nps [0-9]+)? hashfull ([0-9]+) time [0-9]+( pv .*)?$");
    std::smatch m;
    if (!std::regex_match(l, m, line)) return false;
    info.depth = std::stoi(m[1]);
    info.seldepth = std::stoi(m[2]);
    info.multipv = std::stoi(m[3]);
    info.score = m[4];
    info.bound = m[5].matched ? std::string(m[5]).substr(1) : "";
    info.nodes = std::stoull(m[6]);
    info.hashfull = std::stoi(m[8]);
    info.pv = m[9].matched ? std::string(m[9]).substr(4) : "";
    return true;
}

inline std::vector<Info> infos_of(const std::string& out) {
    std::vector<Info> infos;
    for (const std::string& l : harness::lines_of(out)) {
        Info info;
        if (parse_info(l, info)) infos.push_back(info);
    }
    return infos;
}

// The lines that end each iteration: the first line's, exact (a bound is a report from
// within an iteration), and the last of its depth: a search slowed past its first second (a
// sanitizer build) also reports new best moves within the iteration.
inline std::vector<Iteration> uci_iterations(const std::string& out) {
    std::vector<Iteration> its;
    for (const Info& i : infos_of(out)) {
        if (i.multipv != 1 || !i.bound.empty() || i.score.rfind("cp ", 0) != 0) continue;
        if (!its.empty() && its.back().depth == i.depth) its.pop_back();
        its.push_back({i.depth, i.score, i.nodes, i.pv});
    }
    return its;
}

// A score as one number to compare: mates beyond every centipawn score, a shorter mate
// better than a longer one.
inline int score_value(const std::string& score) {
    const int n = std::stoi(score.substr(score.find(' ') + 1));
    if (score.rfind("mate ", 0) != 0) return n;
    return n > 0 ? 100000 - n : -100000 - n;
}

inline bool legal_in(const std::string& fen, const std::string& text) {
    return legal_move(board_from(fen), text) != NULL_MOVE;
}

inline int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// The move of the one bestmove line, after checking that there is exactly one and that its
// ponder move, if any, answers it legally.
inline std::string bestmove_of(const std::string& out, const std::string& fen) {
    std::smatch m;
    static const std::regex line(
        "(^|\n)bestmove ([a-h][1-8][a-h][1-8][qrbn]?)( ponder ([a-h][1-8][a-h][1-8][qrbn]?))?\n");
    EXPECT_EQ(count_of(out, "bestmove"), 1) << out;
    if (!std::regex_search(out, m, line)) {
        ADD_FAILURE() << "no bestmove line in\n" << out;
        return "";
    }
    EXPECT_TRUE(legal_in(fen, m[2])) << m[2] << " in " << fen;
    if (m[4].matched) {
        Board b = board_from(fen);
        b.apply(legal_move(b, m[2]));
        EXPECT_TRUE(legal_in(b.to_fen(), m[4])) << "ponder " << m[4];
    }
    return m[2];
}

inline const std::string AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2";

// A fresh program's output for the lines that lead up to one go, once its bestmove has come
// (a failure when it does not come in time).
inline harness::Result after_bestmove(const std::string& lines, int timeout_ms) {
    harness::Live_Garnock g;
    g.send(lines);
    EXPECT_TRUE(g.wait_for("bestmove", timeout_ms)) << g.out;
    g.send("quit\n");
    harness::Result r = g.finish();
    EXPECT_EQ(r.status, 0);
    return r;
}

}  // namespace uci_test
