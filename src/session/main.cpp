// The program: start-up, then the command loop until QUIT or the end of input.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/board.h"
#include "platform/platform.h"
#include "session/session.h"

const char* program_name = nullptr;

namespace {

// A whole unsigned decimal number, or false.
bool read_count(const std::string& text, unsigned long long& value)
{
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

// The opening book options: --book FILE, --book-plies N, --book-seed N, each also as
// --name=value. A bad value costs one line on standard error and is left out.
struct Book_Options {
    bool given = false;
    std::string file;
    int plies = Opening_Book::DEFAULT_PLIES;
    bool seeded = false;
    unsigned long long seed = 0;
};

// Whether argv[i] is a book option; if so it is read into `options`, and i moves past a
// value given as the next argument.
bool read_book_option(int argc, char** argv, int& i, Book_Options& options)
{
    std::string arg = argv[i], name = arg, value;
    bool has_value = false;
    size_t eq = arg.find('=');
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
        has_value = true;
    }
    if (name != "--book" && name != "--book-plies" && name != "--book-seed")
        return false;
    if (!has_value) {
        if (i + 1 >= argc) {
            std::fprintf(stderr, "garnock: %s needs a value\n", name.c_str());
            return true;
        }
        value = argv[++i];
    }
    unsigned long long n = 0;
    if (name == "--book") {
        options.file = value;
        options.given = true;
    } else if (!read_count(value, n)) {
        std::fprintf(stderr, "garnock: %s needs a whole number, not \"%s\"\n", name.c_str(),
                     value.c_str());
    } else if (name == "--book-plies") {
        options.plies = n > 10000 ? 10000 : int(n);
    } else {
        options.seeded = true;
        options.seed = n;
    }
    return true;
}

// A book that cannot be used costs one line on standard error; the engine then plays
// without one.
void open_book(const Book_Options& options)
{
    Opening_Book& book = Session::book;
    book.max_plies = options.plies;
    if (options.seeded)
        book.seed(options.seed);
    std::string error;
    if (options.given && !book.load(options.file, error))
        std::fprintf(stderr, "garnock: no opening book: \"%s\": %s\n", options.file.c_str(),
                     error.c_str());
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
    // Only the book options are read; any other argument is left alone.
    Book_Options book_options;
    for (int i = 1; i < argc; i++)
        read_book_option(argc, argv, i, book_options);
    try {
        initialize();
        open_book(book_options);
        Session::run();
    } catch (const std::string& message) {
        std::fprintf(stderr, "Caught exception at top level: %s\n", message.c_str());
    }
    return 0;
}
