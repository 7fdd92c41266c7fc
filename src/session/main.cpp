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

// The opening book options: --book FILE, --book-plies N, --book-seed N (each also as
// --name=value). Every other argument is left alone. A bad option or a book that cannot be
// used costs one line on standard error; the engine then plays without a book.
void configure_book(int argc, char** argv)
{
    std::string file;
    bool book_given = false;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i], name = arg, value;
        bool has_value = false;
        size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        if (name != "--book" && name != "--book-plies" && name != "--book-seed")
            continue;
        if (!has_value) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "garnock: %s needs a value\n", name.c_str());
                continue;
            }
            value = argv[++i];
        }
        unsigned long long n = 0;
        if (name == "--book") {
            file = value;
            book_given = true;
        } else if (!read_count(value, n)) {
            std::fprintf(stderr, "garnock: %s needs a whole number, not \"%s\"\n", name.c_str(),
                         value.c_str());
        } else if (name == "--book-plies") {
            Session::book.max_plies = n > 10000 ? 10000 : int(n);
        } else {
            Session::book.seed(n);
        }
    }
    if (!book_given)
        return;
    std::string error;
    if (!Session::book.load(file, error))
        std::fprintf(stderr, "garnock: no opening book: \"%s\": %s\n", file.c_str(), error.c_str());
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
    try {
        initialize();
        configure_book(argc, argv);
        Session::run();
    } catch (const std::string& message) {
        std::fprintf(stderr, "Caught exception at top level: %s\n", message.c_str());
    }
    return 0;
}
