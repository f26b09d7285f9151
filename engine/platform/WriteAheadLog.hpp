#pragma once

// Reads a SQLite write-ahead log the way SQLite's recovery does, without SQLite:
// the save file checks whose log it is before SQLite may replay it, and a
// read-only dump applies it in memory instead of letting SQLite touch the files.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The committed content of one write-ahead log file.
class WriteAheadLog {
public:
    struct Frame {
        std::uint32_t page = 0;      ///< page number in the database, from 1
        std::size_t dataOffset = 0;  ///< where the page's bytes start in Bytes()
        bool commit = false;         ///< last frame of a transaction
    };

    /// Reads `file`. A missing, short or unrecognised file, or one whose frames all fail
    /// their checksums, reads as a log with no frames, as SQLite would treat it; false only
    /// when the file exists but cannot be read, with `error` set.
    static bool Read(const std::filesystem::path& file, WriteAheadLog& log, std::string& error);

    /// Page size the log was written with; 0 when it has no frames.
    std::uint32_t PageSize() const { return pageSize_; }
    /// Frames of committed transactions, in log order; later frames of a page replace earlier ones.
    const std::vector<Frame>& Frames() const { return frames_; }
    /// Database size in pages after the last committed transaction.
    std::uint32_t DatabasePages() const { return databasePages_; }
    const std::string& Bytes() const { return bytes_; }
    bool Empty() const { return frames_.empty(); }

    /// Why this log cannot have been written for the database whose file starts with `header`
    /// (its first 100 bytes; fewer or none when the file is short or missing), for a database
    /// that puts page 1 into every transaction with its mark (the header's user version) and
    /// the number of the state the transaction makes (the application id, see NextState). A
    /// log belongs to the file's state when the file holds one of the log's states or the one
    /// just before its first. Empty when the log may be replayed into it; a header that is not
    /// a database's is left to the database's own checks.
    std::string Mismatch(std::string_view header) const;

    /// The number of the state after `state`: one more, from 1 up to 2^31 - 1 and round again
    /// (0 is a file from before states were numbered).
    static std::uint32_t NextState(std::uint32_t state) { return state >= 0x7fffffffu ? 1u : state + 1u; }

    /// Copies every committed frame into `image` (a database file's bytes) and sizes it as
    /// the last commit says: what a checkpoint would write, done in memory.
    void ApplyTo(std::string& image) const;

private:
    std::uint32_t pageSize_ = 0;
    std::uint32_t databasePages_ = 0;
    std::vector<Frame> frames_;
    std::string bytes_;
};

} // namespace engine
