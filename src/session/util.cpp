// Line input, the numbers of command arguments and the parsing of the LEVEL command's time control.
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "session/session.h"

// Turns raw input into values the session can use. Two readers hand back one line per call without
// its newline, in malloc memory that the caller frees, and nullptr at end of input. The number
// helpers saturate at the ends of int, and the LEVEL handler builds on them to pass the engine its
// moves, milliseconds and third argument.
char* read_line(std::FILE* stream) {
    static char buffer[4096];
    if (!std::fgets(buffer, sizeof buffer, stream)) return nullptr;
    size_t length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] == '\n') buffer[--length] = '\0';
    char* line = static_cast<char*>(std::malloc(length + 1));
    std::memcpy(line, buffer, length + 1);
    return line;
}

char* read_long_line(std::FILE* stream, size_t limit, bool& whole) {
    whole = true;
    size_t capacity = 256, length = 0;
    char* line = static_cast<char*>(std::malloc(capacity));
    if (!line) return nullptr;
    bool any = false;
    int c;
    while ((c = std::getc(stream)) != EOF && c != '\n') {
        any = true;
        if (!whole) continue;  // the rest of a line too long to keep is passed over
        if (length == limit) {
            whole = false;
            continue;
        }
        // One byte stays free for the terminator, so a 256-byte block grows once it holds 255
        // characters.
        if (length + 1 == capacity) {
            char* grown = static_cast<char*>(std::realloc(line, capacity * 2));
            // A failed realloc leaves the old block valid, so reading goes on to the newline and
            // the next call starts on a fresh line.
            if (!grown) {
                whole = false;
                continue;
            }
            line = grown;
            capacity *= 2;
        }
        line[length++] = char(c);
    }
    // An empty line yields "", and a last line without a newline still counts.
    if (c == EOF && !any) {
        std::free(line);
        return nullptr;
    }
    // A line over the limit comes back empty, never as a prefix that might pass for a command.
    line[whole ? length : 0] = '\0';
    return line;
}

int clamp_int(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

int read_int(const std::string& text) { return clamp_int(std::strtol(text.c_str(), nullptr, 10)); }

bool all_digits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool Session::level(const string_vector& args) {
    if (args.size() < 3) return true;
    const std::string& moves = args[0];
    for (char c : moves) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            std::fprintf(out, "Error (bad number of moves): %s\n", moves.c_str());
            return true;
        }
    }
    const std::string& time = args[1];
    long long minutes, seconds = 0;
    size_t colon = time.find(':');
    if (colon == std::string::npos) {
        minutes = read_int(time);
    } else {
        minutes = colon == 0 ? 0 : read_int(time.substr(0, colon));
        seconds = read_int(time.substr(colon + 1));
    }
    // "1:30" gives (60 * 1 + 30) * 1000 = 90000; long long holds the product until it is clamped.
    engine->set_level(clamp_int(read_int(moves)), clamp_int((60 * minutes + seconds) * 1000),
                      clamp_int(read_int(args[2])));
    return true;
}
