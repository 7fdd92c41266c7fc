// Picks the position a move text is read against: either a FEN on the first line of the
// input (kept only when it reads and has both kings) or one of the fixed positions chosen
// by the first byte. The rest of the input is the move text.
#pragma once

#include <optional>
#include <string>

#include "common.h"

namespace fuzz {

struct Position_And_Text {
    Board board;
    std::string text;
    bool from_input_fen = false;
};

inline std::optional<Position_And_Text> position_and_text(const uint8_t* data, size_t size) {
    if (size == 0) return std::nullopt;
    std::string all(reinterpret_cast<const char*>(data), size);
    Position_And_Text p;
    size_t nl = all.find('\n');
    if (nl != std::string::npos) {
        try {
            p.board = board_from(all.substr(0, nl));
        } catch (const std::string&) {
            return std::nullopt;
        }
        if (!p.board.has_both_kings()) return std::nullopt;
        p.text = all.substr(nl + 1);
        p.from_input_fen = true;
    } else {
        const auto& list = positions();
        p.board = board_from(list[data[0] % list.size()]);
        p.text = all.substr(1);
    }
    return p;
}

}  // namespace fuzz
