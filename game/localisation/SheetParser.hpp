#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

/// Reads the CSV body of the translation sheet one character at a time, the way the sheet
/// export is written: a line feed outside quotes ends a row, and so does a carriage return with
/// the line feed after it (any other carriage return is an ordinary character), a comma outside
/// quotes ends a cell, each double quote flips the inside-quotes state, and a cell that held a
/// quote anywhere loses its first and last characters. Text after the last line feed is never
/// filed. The parse is spread over frames: ReadRows stops after
/// every 16 rows so the caller can wait for the end of the frame.
class SheetParser {
public:
    /// Called once per row with its cells and its index (0 is the header row).
    using RowHandler = std::function<void(const std::vector<std::string>& cells, int lineIndex)>;

    explicit SheetParser(std::string data);

    /// Why `body` cannot be a translation sheet: it is not valid UTF-8, or it has no header row
    /// (ended by a line end) of at least two cells. Empty when it looks like a sheet.
    static std::string WhyNotASheet(std::string_view body);

    /// Reads on until a pause is due (true: 16 rows were filed since the last pause) or the text
    /// has been read to its end (false). Whatever is left unfiled at the end is dropped.
    bool ReadRows(const RowHandler& onRow);
    /// True once every character has been read.
    bool finished() const { return currCharIndex >= data_.size(); }
    const std::string& data() const { return data_; }

    // Working state, named as the sheet's format describes it.
    int currLineIndex = 0;
    bool inQuote = false;
    int linesSinceUpdate = 0;
    int kLinesBetweenUpdate = 15; ///< a pause comes when linesSinceUpdate exceeds this
    std::string currEntry;
    std::size_t currCharIndex = 0;
    bool currEntryContainedQuote = false;
    std::vector<std::string> currLineEntries;
    char lineEnding = '\n';
    std::size_t lineEndingLength = 1; ///< of the last row end read: 1 for LF, 2 for CR LF

private:
    void EndEntry();

    std::string data_;
};

} // namespace game
