// LEVEL's argument reader: any three or more words must leave a time control from which a
// deadline can be computed without overflow or assertion, also after the engine's clock
// has been charged for a move.
#include <cstring>
#include <string>

#include "common/engine_access.h"
#include "notation/notation.h"

#include "session_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start_session();
    // The arguments arrive as the words of a command line after the command word.
    std::string line(reinterpret_cast<const char*>(data), size);
    line.resize(strlen(line.c_str()));
    string_vector args = tokenize(line);
    Search_Engine& e = *Session::engine;
    try {
        Session::level(args);
    } catch (const std::string&) {
        return 0;
    }
    Engine_Access::new_deadline(e);
    // The clock after a move that took the whole allotment, then the next deadline.
    e.set_time_remaining(0);
    Engine_Access::new_deadline(e);
    return 0;
}
