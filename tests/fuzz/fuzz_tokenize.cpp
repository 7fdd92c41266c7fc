// The command-line splitter: every character but quotes and unquoted separators is kept, in
// order, in non-empty words, and words that hold no separator split again the same way.
#include <string>

#include "common.h"
#include "notation/notation.h"

namespace {

bool separates(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ';'; }

// The input with its quotes and its separators outside quotes taken out.
std::string kept_characters(const std::string& line) {
    std::string kept;
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (quoted || !separates(c))
            kept.push_back(c);
    }
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start_up();
    std::string line(reinterpret_cast<const char*>(data), size);
    string_vector words = tokenize(line);
    std::string joined, spaced;
    bool plain = true;
    for (const std::string& w : words) {
        if (w.empty()) fuzz::fail("an empty word");
        if (w.find('"') != std::string::npos) fuzz::fail("a quote kept in a word");
        for (char c : w) plain = plain && !separates(c);
        joined += w;
        spaced += (spaced.empty() ? "" : " ") + w;
    }
    if (joined != kept_characters(line)) fuzz::fail("characters lost, added or reordered");
    if (plain && tokenize(spaced) != words) fuzz::fail("the words do not split back into themselves");
    // Without quotes, a separator always ends a word, so no word holds one.
    if (line.find('"') == std::string::npos && !plain) fuzz::fail("an unquoted separator inside a word");
    return 0;
}
