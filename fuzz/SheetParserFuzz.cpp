// Any bytes as a downloaded sheet body: the parse must end, number its rows in order, and
// pause only after filing rows, or the frame-spread reader would spin for ever.
#include "game/localisation/SheetParser.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const auto lineEnds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') +
                                                   std::count(text.begin(), text.end(), '\r'));
    game::SheetParser parser(std::move(text));
    std::size_t rows = 0;
    std::size_t cellBytes = 0;
    const game::SheetParser::RowHandler onRow = [&](const std::vector<std::string>& cells, int lineIndex) {
        if (lineIndex < 0 || static_cast<std::size_t>(lineIndex) != rows) __builtin_trap();
        if (cells.empty()) __builtin_trap(); // even an empty line is one empty cell
        for (const std::string& cell : cells) cellBytes += cell.size();
        ++rows;
    };
    while (true) {
        const std::size_t rowsBefore = rows;
        if (!parser.ReadRows(onRow)) break;
        if (rows == rowsBefore) __builtin_trap();
    }
    if (!parser.finished() || rows > lineEnds || cellBytes > size) __builtin_trap();
    return 0;
}
