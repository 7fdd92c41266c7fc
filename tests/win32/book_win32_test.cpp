// The opening book under Windows: the file is read as bytes, so the bytes that text mode
// would change (carriage return, line feed, the end-of-file mark 0x1A) reach the reader as
// they are.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "board/board.h"
#include "book/book.h"

namespace {

// Removes the test's file however the test ends.
struct Scratch_File {
    std::string path = (std::filesystem::temp_directory_path() / "garnock-win32-book-test.bin").string();
    ~Scratch_File() { std::remove(path.c_str()); }
};

void put(std::ofstream& out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; i--) out.put(char((v >> (8 * i)) & 0xFF));
}

TEST(Win32Book, ReadsEveryByteAsItIs) {
    init_tables();
    Board start = Board::start_position();
    hash_t key = polyglot_key(start);
    ASSERT_EQ(key, 0x463b96181691fc9cULL);
    Scratch_File scratch;
    const std::string& path = scratch.path;
    {
        std::ofstream out(path, std::ios::binary);
        // e2e4 and d2d4 with weights and learn fields full of 0x0A, 0x0D and 0x1A.
        put(out, key, 8), put(out, 12 << 6 | 28, 2), put(out, 0x0A0D, 2), put(out, 0x1A1A0A0D, 4);
        put(out, key, 8), put(out, 11 << 6 | 27, 2), put(out, 0x1A0A, 2), put(out, 0x0D0A1A00, 4);
        put(out, 0x0A0D1A0A0D1A0A0DULL | (uint64_t(0xF0) << 56), 8), put(out, 0, 2), put(out, 1, 2), put(out, 0, 4);
    }
    Opening_Book book;
    std::string error;
    ASSERT_TRUE(book.load(path, error)) << error;
    EXPECT_EQ(book.size(), 3u);
    std::vector<Book_Entry> entries = book.entries(key);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].weight, 0x0A0D);
    EXPECT_EQ(entries[0].learn, 0x1A1A0A0Du);
    EXPECT_EQ(entries[1].weight, 0x1A0A);
    EXPECT_EQ(describe_book_moves(start, book.moves(start)), " d4 72%\n e4 28%\n\n");
    book.clear();

    { std::ofstream(path, std::ios::binary | std::ios::app).put('\x1A'); }
    EXPECT_FALSE(book.load(path, error));
    EXPECT_NE(error.find("49 bytes long"), std::string::npos) << error;
}

}  // namespace
