// The program: the command line, start-up, then the command loop until QUIT or the end of input.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "platform/platform.h"
#include "session/session.h"
#include "tb/tb.h"

const char* program_name = nullptr;

namespace {

// The build that reads endgame tables has one option more.
const std::string USAGE = std::string("usage: garnock [--help|--version] [--threads N] [--hash MB] [--elo N] ") +
                          (tablebases_supported() ? "[--syzygy PATH] " : "") +
                          "[--book FILE [--book-plies N] [--book-seed N]] [--chess960]";

const char* const SYZYGY_HELP =
    "      --syzygy PATH   probe the Syzygy endgame tables in PATH (directories\n"
    "                      joined by ':'); UCI's SyzygyPath option changes it later\n";

const char* const HELP_TEXT =
    "%s\n"
    "\n"
    "Garnock is a chess engine. Started without an option, it reads commands on\n"
    "standard input and answers on standard output: at a terminal it prints a banner\n"
    "and a \"> \" prompt (type \"help\" for the everyday commands); under a front end\n"
    "such as xboard it speaks the xboard protocol, version 2, and after a GUI's\n"
    "\"uci\" the Universal Chess Interface.\n"
    "\n"
    "Options:\n"
    "  -h, --help          print this summary and exit\n"
    "      --version       print the version and exit\n"
    "      --threads N     search with N threads (%d to %d, default %d), in both\n"
    "                      dialects; UCI's Threads option changes it later\n"
    "      --hash MB       megabytes for the transposition table (%d to %d,\n"
    "                      default %d), shared by all threads; UCI's Hash option\n"
    "                      changes it later\n"
    "      --book FILE     play the opening from a Polyglot opening book (.bin)\n"
    "      --book-plies N  play book moves only in the first N plies (default 30)\n"
    "      --book-seed N   seed the choice among book moves and the choices of a\n"
    "                      strength level, for repeatable games\n"
    "      --elo N         play weaker, at about N Elo (%d to %d; %d is full\n"
    "                      strength) in the console and under xboard\n"
    "%s"
    "      --chess960      play Chess960 in the console and under xboard: setboard\n"
    "                      reads its positions (X-FEN or Shredder-FEN), and castles\n"
    "                      are written as the king taking its own rook (e1h1);\n"
    "                      under UCI the option UCI_Chess960 decides\n"
    "  An option's value may also follow an equals sign, as in --book=FILE.\n"
    "\n"
    "The manual page garnock(6) describes the commands and time controls.\n";

// A whole unsigned decimal number, or false.
bool read_count(const std::string& text, unsigned long long& value) {
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

// The opening book options: --book FILE, --book-plies N, --book-seed N, each also as
// --name=value.
struct Book_Options {
    bool given = false;
    std::string file;
    int plies = Opening_Book::DEFAULT_PLIES;
    bool seeded = false;
    unsigned long long seed = 0;
};

// The search options: --threads N and --hash MB (0: the engine's own default), --syzygy PATH.
struct Search_Options {
    int threads = 1;
    int hash_mb = 0;
    bool tables_given = false;
    std::string tables;
};

// A book that cannot be used costs one line on standard error; the engine then plays
// without one.
void open_book(const Book_Options& options) {
    Opening_Book& book = Session::book;
    book.max_plies = options.plies;
    if (options.seeded) book.seed(options.seed);
    std::string error;
    if (options.given && !book.load(options.file, error))
        std::fprintf(stderr, "garnock: no opening book: \"%s\": %s\n", options.file.c_str(), error.c_str());
}

// What the command line asks for. A new option is a field here and a branch in read_arguments
// or read_value_option.
struct Arguments {
    bool valid = true;  // false after a usage error, which read_arguments has reported
    bool help = false;
    bool version = false;
    Book_Options book;
    Search_Options search;
    Strength_Level strength;  // --elo
    bool chess960 = false;
};

// The flags that set what a UCI option sets, and the words of their refusal around the range.
struct Flag {
    const char* option;
    const char* before;
    const char* after;
};
const Flag flags[] = {{"Threads", "", ""}, {"Hash", "", " megabytes"}, {"UCI_Elo", "an Elo from ", ""}};

// Whether argv[i] is an option with a value (the book and search options, --elo); if so it is read into
// `args`, and i moves past a value given as the next argument. A missing or malformed value
// is a usage error, reported here, which clears `args.valid`.
bool read_value_option(int argc, char** argv, int& i, Arguments& args) {
    std::string arg = argv[i], name = arg, value;
    bool has_value = false;
    size_t eq = arg.find('=');
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
        has_value = true;
    }
    if (name != "--book" && name != "--book-plies" && name != "--book-seed" && name != "--threads" &&
        name != "--hash" && name != "--elo" && (name != "--syzygy" || !tablebases_supported()))
        return false;
    if (!has_value) {
        if (i + 1 >= argc) {
            std::fprintf(stderr, "garnock: option '%s' needs a value; %s\n", name.c_str(), USAGE.c_str());
            args.valid = false;
            return true;
        }
        value = argv[++i];
    }
    Book_Options& book = args.book;
    unsigned long long n = 0;
    if (name == "--book") {
        book.file = value;
        book.given = true;
    } else if (name == "--syzygy") {
        args.search.tables = value;
        args.search.tables_given = true;
    } else if (!read_count(value, n)) {
        std::fprintf(stderr, "garnock: option '%s' needs a whole number, not '%s'; %s\n", name.c_str(), value.c_str(),
                     USAGE.c_str());
        args.valid = false;
    } else if (name == "--book-plies") {
        book.plies = n > 10000 ? 10000 : int(n);
    } else if (name == "--book-seed") {
        book.seeded = true;
        book.seed = n;
    } else {
        // The search's settings take the ranges of the UCI options that set the same.
        const Flag& flag = name == "--threads" ? flags[0] : name == "--hash" ? flags[1] : flags[2];
        const Spin_Declaration range = uci_spin(flag.option);
        if (n < unsigned(range.min) || n > unsigned(range.max)) {
            std::fprintf(stderr, "garnock: option '%s' takes %s%d to %d%s, not '%s'; %s\n", name.c_str(), flag.before,
                         range.min, range.max, flag.after, value.c_str(), USAGE.c_str());
            args.valid = false;
        } else if (name == "--threads") {
            args.search.threads = int(n);
        } else if (name == "--hash") {
            args.search.hash_mb = int(n);
        } else {
            args.strength = Strength_Level::of_elo(int(n));
        }
    }
    return true;
}

// Every argument is checked before any is acted on, so that a mistyped option is reported
// even next to a good one.
Arguments read_arguments(int argc, char** argv) {
    Arguments args;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            args.help = true;
        } else if (arg == "--version") {
            args.version = true;
        } else if (arg == "--chess960") {
            args.chess960 = true;
        } else if (read_value_option(argc, argv, i, args)) {
            if (!args.valid) return args;
        } else {
            const bool option = arg.size() > 1 && arg[0] == '-';
            std::fprintf(stderr, "garnock: %s '%s'; %s\n", option ? "unknown option" : "unexpected argument", argv[i],
                         USAGE.c_str());
            args.valid = false;
            return args;
        }
    }
    return args;
}

// A table that does not fit costs one line on standard error; the engine keeps its own. The
// endgame tables say on standard error what was found, and the engine plays on either way.
void set_up_search(const Search_Options& options) {
    Search_Engine& e = *Session::engine;
    if (options.hash_mb > 0 && !e.set_hash(options.hash_mb))
        std::fprintf(stderr, "garnock: not enough memory for a table of %d MB\n", options.hash_mb);
    e.set_threads(options.threads);
    if (options.tables_given) std::fprintf(stderr, "garnock: %s\n", load_tablebases(options.tables).message.c_str());
}

// The usage line of the summary, folded between its bracketed options to fit an 80-column
// terminal.
std::string folded_usage() {
    const std::string indent(std::strlen("usage: garnock "), ' ');
    std::string folded, line;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i <= USAGE.size(); ++i) {
        if (i < USAGE.size()) {
            depth += USAGE[i] == '[' ? 1 : USAGE[i] == ']' ? -1 : 0;
            if (USAGE[i] != ' ' || depth != 0) continue;
        }
        const std::string word = USAGE.substr(start, i - start);
        start = i + 1;
        if (!line.empty() && line.size() + 1 + word.size() > 80) {
            folded += line + "\n";
            line = indent + word;
        } else {
            line += (line.empty() ? "" : " ") + word;
        }
    }
    return folded + line;
}

void print_help() {
    const Spin_Declaration threads = uci_spin("Threads"), hash = uci_spin("Hash"), elo = uci_spin("UCI_Elo");
    std::printf(HELP_TEXT, folded_usage().c_str(), threads.min, threads.max, threads.default_value, hash.min, hash.max,
                hash.default_value, elo.min, elo.max, elo.max, tablebases_supported() ? SYZYGY_HELP : "");
}

void initialize() {
    // Unbuffered before anything is read, so that no input hides from the input probe.
    make_streams_unbuffered();
    init_tables();
    Session::init();
}

}  // namespace

int main(int argc, char** argv) {
    program_name = argc > 0 ? argv[0] : nullptr;
    const Arguments args = read_arguments(argc, argv);
    if (!args.valid) return 2;
    if (args.help) {
        print_help();
        return 0;
    }
    if (args.version) {
        std::printf("garnock %s\n", PROGRAM_VERSION);
        return 0;
    }
    try {
        Session::chess960 = args.chess960;
        initialize();
        set_up_search(args.search);
        open_book(args.book);
        Session::strength = args.strength;
        // One seed makes the whole game repeatable: the book's choices and the level's.
        if (args.book.seeded) Session::choices.seed(args.book.seed);
        Session::run();
    } catch (const std::string& message) {
        // The loop answers bad text itself; what still arrives here ends the program.
        std::fprintf(stderr, "Caught exception at top level: %s\n", message.c_str());
        return 1;
    }
    return 0;
}
