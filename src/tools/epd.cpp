// The EPD test runner: perft checks at fixed depths and a best-move check by a short search.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "session/session.h"
#include "tools/tools.h"

namespace {

// The low 32 bits of the decimal value, as a signed count.
int32_t expected_count(const std::string& digits) {
    uint32_t v = 0;
    for (char c : digits) v = v * 10 + uint32_t(c - '0');
    return int32_t(v);
}

void perft_check(const Board& b, const std::string& position, int depth, int32_t expected) {
    unsigned long long count = b.perft(depth);
    bool pass = count == (unsigned long long)(long long)expected;
    std::printf("%s %llu\n", pass ? "PASS" : "FAIL", count);
    if (!pass) std::printf("Position %s fails at depth %i.\n", position.c_str(), depth);
}

void best_move_check(const Board& b, const std::string& position, const Move& expected) {
    std::string san = b.to_san(expected);
    std::printf("Trying %s bm %s\n", position.c_str(), san.c_str());

    Search_Engine& engine = *Session::engine;
    engine.reset();
    engine.set_fixed_time(1000);
    Move_Vector pv;
    // Only the deadline may end this search: the lines still waiting are more EPD work.
    Session::running = true;
    poll_input = false;
    engine.compute_pv(b, 100, pv);
    poll_input = true;
    Session::running = false;
    bool pass = pv.count > 0 && pv[0] == expected;
    std::printf("%s%s bm %s\n\n", pass ? "PASS: " : "FAIL: ", position.c_str(), san.c_str());
}

// One operation of the line: a perft check at `depth`, or (depth -1) a best-move check.
struct Check {
    int depth;
    int32_t expected_count;
    Move best;
};

}  // namespace

bool run_epd(const string_vector& words) {
    if (words.size() < 5) throw std::string("EPD: a line needs four position fields");
    std::string position = words[1] + " " + words[2] + " " + words[3] + " " + words[4];
    Board b = Board::from_fen(string_vector(words.begin() + 1, words.begin() + 5), true);
    if (!b.has_both_kings()) throw std::string("Bad position: each side needs a king");

    // The whole line is read before the first check runs: a bad operation must find the
    // engine and its clock as they were, which a best-move check before it would have reset.
    std::vector<Check> checks;
    size_t next = 5;
    while (next < words.size()) {
        const std::string& opcode = words[next++];
        if (!opcode.empty() && opcode[0] == 'D') {
            if (opcode.size() != 2 || !std::isdigit(static_cast<unsigned char>(opcode[1])))
                throw std::string("Bad format in D<digit> opcode");
            if (next >= words.size() || !all_digits(words[next])) throw std::string("Bad operand in D<digit> opcode");
            checks.push_back({opcode[1] - '0', expected_count(words[next++]), NULL_MOVE});
        } else if (opcode == "bm") {
            if (next >= words.size()) throw std::string("Missing operand in bm opcode");
            checks.push_back({-1, 0, b.from_san(words[next++])});
        } else {
            break;
        }
    }
    for (const Check& c : checks) {
        if (c.depth >= 0)
            perft_check(b, position, c.depth, c.expected_count);
        else
            best_move_check(b, position, c.best);
    }
    return true;
}
