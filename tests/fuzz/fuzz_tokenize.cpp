// The command-line splitter, against a direct reading of its rules.
#include <string>

#include "common.h"
#include "notation/notation.h"

namespace {

bool separates(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ';';
}

string_vector reference(const std::string& line) {
    string_vector words;
    std::string word;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && separates(c)) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start_up();
    std::string line(reinterpret_cast<const char*>(data), size);
    string_vector words = tokenize(line);
    for (const std::string& w : words) {
        if (w.empty()) fuzz::fail("an empty word");
        if (w.find('"') != std::string::npos) fuzz::fail("a quote kept in a word");
    }
    if (words != reference(line)) fuzz::fail("words differ from the splitting rules");
    return 0;
}
