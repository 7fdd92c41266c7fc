// Small books written by the tests themselves, in a scratch directory of their own.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "book/book.h"

namespace book_test {

struct Scratch_Dir {
    std::string path;
    Scratch_Dir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "garnock-book-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~Scratch_Dir() { std::filesystem::remove_all(path); }
};

// Writes the entries in key order, every field highest byte first, as a book is stored.
inline void write_book(const std::string& path, std::vector<Book_Entry> entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Book_Entry& a, const Book_Entry& b) { return a.key < b.key; });
    std::ofstream out(path, std::ios::binary);
    auto put = [&](uint64_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; i--) out.put(char((v >> (8 * i)) & 0xFF));
    };
    for (const Book_Entry& e : entries) {
        put(e.key, 8);
        put(e.move, 2);
        put(e.weight, 2);
        put(e.learn, 4);
    }
}

}  // namespace book_test
