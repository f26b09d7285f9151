#pragma once

#include "engine/platform/ArabicShaper.hpp"
#include "game/localisation/CSVDownloader.hpp"
#include "game/localisation/SheetParser.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace test {

/// The project's sheet: key -> {English, Arabic (shaped for display), Portuguese}.
inline std::map<std::string, std::vector<std::string>> SheetTexts() {
    std::ifstream file(SUPERMARKET_SOURCE_DIR "/content/sheet/spreadsheets/d/local/export", std::ios::binary);
    std::ostringstream all;
    all << file.rdbuf();
    const std::string sheet = all.str();
    const int equals = game::CSVDownloader::ExtractEqualsIndex(sheet);
    std::map<std::string, std::vector<std::string>> texts;
    game::SheetParser parser(sheet.substr(static_cast<std::size_t>(std::max(equals, 0)) + 1));
    while (parser.ReadRows([&](const std::vector<std::string>& cells, int row) {
        if (row > 0 && cells.size() == 3)
            texts[cells[0]] = {cells[0], engine::ArabicShaper::Shape(cells[1]), cells[2]};
    })) {
    }
    return texts;
}

} // namespace test
