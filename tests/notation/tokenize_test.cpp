// Splitting lines into words.
#include <gtest/gtest.h>

#include "notation/notation.h"

namespace {

TEST(Tokenize, WordsQuotesAndSeparators) {
    struct Row {
        std::string line;
        string_vector words;
    };
    // Quotes join the word around them and only protect what they enclose, so ab"c d"e becomes the
    // one word abc de. Empty quotes add no word, and an unclosed quote runs to the end of the
    // line.
    const Row rows[] = {
        {"", {}},
        {"   ;; ;\t", {}},
        {"\"\"", {}},
        {"\"\" x", {"x"}},
        {"usermove e2e4", {"usermove", "e2e4"}},
        {"  level 40  5 0  ", {"level", "40", "5", "0"}},
        {"a\tb\nc\vd\fe\rf", {"a", "b", "c", "d", "e", "f"}},
        {"epd a;b ;c", {"epd", "a", "b", "c"}},
        {"ab\"c d\"e", {"abc de"}},
        {"say \"two words\" then", {"say", "two words", "then"}},
        {"\"in ; quotes\"", {"in ; quotes"}},
        {"a\"\"b", {"ab"}},
        {"open \"the rest of the line", {"open", "the rest of the line"}},
        {"tab\"\t\"inside", {"tab\tinside"}},
    };
    for (const Row& r : rows) EXPECT_EQ(tokenize(r.line), r.words) << "[" << r.line << "]";
}

TEST(Tokenize, FenTextSplitsIntoItsSixFields) {
    string_vector f = tokenize("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n");
    // A wrong count must end the test here, since f[5] below would read past the end.
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[0], "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
    EXPECT_EQ(f[5], "1");
}

TEST(Tokenize, BytesAboveAsciiAreOrdinaryCharacters) {
    // Where char is signed these bytes are negative, so a separator test must not use them as a
    // table index or pass them unconverted to isspace.
    string_vector f = tokenize("caf\xc3\xa9 \xff\xfe");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0], "caf\xc3\xa9");
    EXPECT_EQ(f[1], "\xff\xfe");
}

}  // namespace
