// The program: the command line, start-up, then the command loop until QUIT or the end of input.
#include <cstdio>
#include <string>

#include "board/board.h"
#include "platform/platform.h"
#include "session/session.h"

const char* program_name = nullptr;

namespace {

const char* const USAGE = "usage: garnock [--help | --version]";

const char* const HELP_TEXT =
    "%s\n"
    "\n"
    "Garnock is a chess engine. Started without an option, it reads commands on\n"
    "standard input and answers on standard output: at a terminal it prints a banner\n"
    "and a \"> \" prompt (type \"help\" for the everyday commands); under a front end\n"
    "such as xboard it speaks the xboard protocol, version 2.\n"
    "\n"
    "Options:\n"
    "  -h, --help     print this summary and exit\n"
    "      --version  print the version and exit\n"
    "\n"
    "The manual page garnock(6) describes the commands and time controls.\n";

// What the command line asks for. A new option is a field here and a branch in read_arguments.
struct Arguments {
    bool valid = true;  // false after a usage error, which read_arguments has reported
    bool help = false;
    bool version = false;
};

// Every argument is checked before any is acted on, so that a mistyped option is reported
// even next to a good one.
Arguments read_arguments(int argc, char** argv)
{
    Arguments args;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            args.help = true;
        } else if (arg == "--version") {
            args.version = true;
        } else {
            const bool option = arg.size() > 1 && arg[0] == '-';
            std::fprintf(stderr, "garnock: %s '%s'; %s\n",
                         option ? "unknown option" : "unexpected argument", argv[i], USAGE);
            args.valid = false;
            return args;
        }
    }
    return args;
}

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
    const Arguments args = read_arguments(argc, argv);
    if (!args.valid)
        return 2;
    if (args.help) {
        std::printf(HELP_TEXT, USAGE);
        return 0;
    }
    if (args.version) {
        std::printf("garnock %s\n", PROGRAM_VERSION);
        return 0;
    }
    try {
        initialize();
        Session::run();
    } catch (const std::string& message) {
        std::fprintf(stderr, "Caught exception at top level: %s\n", message.c_str());
    }
    return 0;
}
