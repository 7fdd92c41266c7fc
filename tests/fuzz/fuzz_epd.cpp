// The EPD runner's parser: any EPD line runs its node-count checks or is refused whole.
// Lines are cut before a check that would run long (perft deeper than 2, or a best-move
// search, which takes a second); the best-move operand's SAN reading still runs when it fails.
#include <cctype>
#include <cstring>
#include <string>

#include "notation/notation.h"
#include "session_fixture.h"
#include "tools/tools.h"

namespace {

void cut_long_checks(string_vector& words) {
    if (words.size() < 5) return;
    std::string position = words[1] + " " + words[2] + " " + words[3] + " " + words[4];
    for (size_t i = 5; i < words.size(); i += 2) {
        const std::string& op = words[i];
        if (!op.empty() && op[0] == 'D') {
            if (op.size() == 2 && isdigit(static_cast<unsigned char>(op[1])) && op[1] > '2') {
                words.resize(i);
                return;
            }
        } else if (op == "bm") {
            if (i + 1 >= words.size()) return;
            try {
                Board b = board_from(position, true);
                if (!b.has_both_kings()) return;
                b.from_san(words[i + 1]);
            } catch (const std::string&) {
                return;  // the runner stops here with the same message
            }
            words.resize(i);
            return;
        } else {
            return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start_session();
    std::string line = "EPD " + std::string(reinterpret_cast<const char*>(data), size);
    line.resize(strlen(line.c_str()));  // the dispatcher sees a C string
    string_vector words = tokenize(line);
    cut_long_checks(words);
    Board before = Session::board;
    try {
        run_epd(words);
    } catch (const std::string&) {
    }
    if (!poll_input) fuzz::fail("input polling left off");
    if (Session::board.hash != before.hash) fuzz::fail("the EPD runner changed the session board");
    return 0;
}
