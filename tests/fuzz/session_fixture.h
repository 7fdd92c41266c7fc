// The session as the program has it after start-up, built once per process and put back
// to that state before every input, so that one input never sees another's game.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "common.h"
#include "search/search.h"
#include "session/session.h"

namespace fuzz {

inline void start_session() {
    static bool done = false;
    if (!done) {
        done = true;
        start_up();
        Session::init();
        // A small table keeps the per-input reset cheap; indexing masks by the size.
        Session::engine->tt_resize(1 << 12);
        // Replies go nowhere; the search's input probe looks at a pipe that never has a line,
        // so only the deadline and the depth limit end a search.
        Session::out = fopen("/dev/null", "w");
        int fds[2];
        if (pipe(fds) == 0) Session::in = fdopen(fds[0], "r");
    }
    // A "uci" line inside a console input switches dialects for good; the next input starts
    // in the console dialect again.
    leave_uci();
    Session::set_position(Board::start_position());
    Session::pv.clear();
    Session::engine_color = BLACK;
    Session::batch_mode = 1;
    Session::output_mode = OUTPUT_CONSOLE;
    Session::xboard = false;
    Session::running = false;
    Session::ponder = false;
    Session::prompt = "";
    Session::engine->reset();
    poll_input = true;
}

}  // namespace fuzz
