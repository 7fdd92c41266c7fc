// LEVEL's argument reader: any three or more words must leave a time control from which a
// deadline can be computed without overflow or assertion, also after the engine's clock
// has been charged for a move.
#include <string>

#include "session_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start_session();
    string_vector args = fuzz::lines(data, size, 8);
    Search_Engine& e = *Session::engine;
    try {
        Session::level(args);
    } catch (const std::string&) {
        return 0;
    }
    e.new_deadline();
    // The clock after a move that took the whole allotment, then the next deadline.
    e.set_time_remaining(0);
    e.new_deadline();
    return 0;
}
