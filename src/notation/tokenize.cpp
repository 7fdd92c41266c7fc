// Splitting a command line (or a FEN text) into words.
#include "notation/notation.h"

// Walks the line once, toggling at each double quote, so separators inside quotes join the word: a
// "b c";d gives a, b c and d. An unclosed quote runs to the end.
string_vector tokenize(const std::string& line) {
    string_vector words;
    std::string word;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ';')) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}
