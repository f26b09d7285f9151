#include "game/localisation/SheetParser.hpp"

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
        if (!inQuote && c == lineEnding) {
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
                    if (next == '"' || next == lineEnding || (next == ',' && !inQuote)) break;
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
