// The program: start-up, then the command loop until QUIT or the end of input.
#include <cstdio>
#include <string>

#include "board/board.h"
#include "platform/platform.h"
#include "session/session.h"

const char* program_name = nullptr;

namespace {

void initialize()
{
    // Unbuffered before anything is read, so that no input hides from the input probe.
    make_streams_unbuffered();
    init_tables();
    Session::init();
}

}  // namespace

int main(int argc, char** argv)
{
    program_name = argc > 0 ? argv[0] : nullptr;
    try {
        initialize();
        Session::run();
    } catch (const std::string& message) {
        std::fprintf(stderr, "Caught exception at top level: %s\n", message.c_str());
    }
    return 0;
}
