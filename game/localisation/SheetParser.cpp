#include "game/localisation/SheetParser.hpp"

#include "engine/core/Utf8.hpp"

#include <utility>

namespace game {
namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

/// Removes the first and the last character (UTF-8 code points, so a cell that starts or ends
/// with an Arabic letter is never cut inside a letter). Too short a cell becomes empty.
void RemoveOuterCharacters(std::string& entry) {
    std::size_t first = entry.empty() ? 0 : 1;
    while (first < entry.size() && IsContinuationByte(entry[first])) ++first;
    std::size_t last = entry.size();
    if (last > first) {
        --last;
        while (last > first && IsContinuationByte(entry[last])) --last;
    }
    if (last <= first) {
        entry.clear();
        return;
    }
    entry = entry.substr(first, last - first);
}

} // namespace

SheetParser::SheetParser(std::string data) : data_(std::move(data)) {}

std::string SheetParser::WhyNotASheet(std::string_view body) {
    for (std::size_t pos = 0; pos < body.size();) {
        const std::size_t start = pos;
        char32_t code = 0;
        if (!engine::utf8::Decode(body, pos, code))
            return "it is not UTF-8 text (a malformed sequence at byte " + std::to_string(start) + ")";
    }
    // The header row ends at the first line feed outside quotes; only that much is parsed.
    bool quoted = false;
    std::size_t end = 0;
    while (end < body.size() && (quoted || body[end] != '\n')) {
        if (body[end] == '"') quoted = !quoted;
        ++end;
    }
    if (end == body.size()) return "it has no header row ending in a line end";
    SheetParser header(std::string(body.substr(0, end + 1)));
    std::size_t cells = 0;
    header.ReadRows([&](const std::vector<std::string>& row, int) { cells = row.size(); });
    if (cells < 2) return "its header row has only one cell, not one per language";
    return {};
}

void SheetParser::EndEntry() {
    if (currEntryContainedQuote) RemoveOuterCharacters(currEntry);
    currLineEntries.push_back(std::move(currEntry));
    currEntry.clear();
    currEntryContainedQuote = false;
}

bool SheetParser::ReadRows(const RowHandler& onRow) {
    const std::size_t length = data_.size();
    while (currCharIndex < length) {
        const char c = data_[currCharIndex];
        // Outside quotes a carriage return just before the line feed belongs to the row end, so
        // sheets saved with CR LF parse like LF ones (a quoted last cell loses both its quotes).
        const bool crlf = c == '\r' && currCharIndex + 1 < length && data_[currCharIndex + 1] == lineEnding;
        if (!inQuote && (c == lineEnding || crlf)) {
            lineEndingLength = crlf ? 2 : 1;
            currCharIndex += lineEndingLength;
            EndEntry();
            onRow(currLineEntries, currLineIndex);
            ++currLineIndex;
            currLineEntries.clear();
            if (++linesSinceUpdate > kLinesBetweenUpdate) {
                linesSinceUpdate = 0;
                return true;
            }
            continue;
        }
        if (c == '"') {
            currEntryContainedQuote = true;
            inQuote = !inQuote;
        }
        if (c != ',' || inQuote) {
            // Plain characters come in runs; copy a run at once instead of one by one.
            std::size_t end = currCharIndex + 1;
            if (c != '"') {
                while (end < length) {
                    const char next = data_[end];
                    if (next == '"' || next == lineEnding || next == '\r' || (next == ',' && !inQuote)) break;
                    ++end;
                }
            }
            currEntry.append(data_, currCharIndex, end - currCharIndex);
            currCharIndex = end;
            continue;
        }
        EndEntry();
        ++currCharIndex;
    }
    return false;
}

} // namespace game
