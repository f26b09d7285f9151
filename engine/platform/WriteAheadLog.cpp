#include "engine/platform/WriteAheadLog.hpp"

#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace engine {
namespace {

constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kFrameHeaderSize = 24;
constexpr std::uint32_t kMagicLittleEndian = 0x377f0682; // checksums over little-endian words
constexpr std::uint32_t kMagicBigEndian = 0x377f0683;
constexpr std::uint32_t kFormatVersion = 3007000;

constexpr std::size_t kDatabaseHeaderSize = 100;
constexpr std::size_t kPageSizeOffset = 16;
constexpr std::size_t kUserVersionOffset = 60;
constexpr std::size_t kApplicationIdOffset = 68;

// The caller must make sure that count bytes exist at that offset, and count may be at most 4.
// Bytes 0x10 0x00 give 4096.
std::uint32_t BigEndian(std::string_view bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) { return BigEndian(bytes, at, 4); }

/// The log's running checksum: pairs of 32-bit words folded into two sums.
struct Checksum {
    std::uint32_t s0 = 0;
    std::uint32_t s1 = 0;
    bool bigEndian = false;

    // Continues from the current sums, so one Checksum runs through the header and then every
    // frame, and a frame's sums depend on all that came before it. Additions wrap at 32 bits by
    // design. Only whole groups of 8 bytes count; the lengths used here (24, 8 and the page size)
    // are multiples of 8.
    void Add(const std::string& bytes, std::size_t at, std::size_t length) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        for (std::size_t i = 0; i + 8 <= length; i += 8) {
            s0 += Word(p + i) + s1;
            s1 += Word(p + i + 4) + s0;
        }
    }
    std::uint32_t Word(const unsigned char* p) const {
        return bigEndian ? (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3]
                         : (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }
};

// A power of two has a single bit set, so size & (size - 1) is zero: 4096 & 4095 is 0, while 5000
// & 4999 is not.
bool ValidPageSize(std::uint32_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

} // namespace

bool WriteAheadLog::Read(const std::filesystem::path& file, WriteAheadLog& log, std::string& error) {
    log = WriteAheadLog{};
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return true;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read '" + file.string() + "'";
        return false;
    }
    log.bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read '" + file.string() + "'";
        return false;
    }
    const std::string& bytes = log.bytes_;
    if (bytes.size() < kHeaderSize) return true;

    const std::uint32_t magic = BigEndian32(bytes, 0);
    const std::uint32_t pageSize = BigEndian32(bytes, 8);
    if ((magic != kMagicLittleEndian && magic != kMagicBigEndian) || BigEndian32(bytes, 4) != kFormatVersion ||
        !ValidPageSize(pageSize))
        return true;
    Checksum sum;
    sum.bigEndian = magic == kMagicBigEndian;
    sum.Add(bytes, 0, 24);
    // The stored sums are big-endian whichever word order the magic selects for computing them.
    if (sum.s0 != BigEndian32(bytes, 24) || sum.s1 != BigEndian32(bytes, 28)) return true;
    const std::uint32_t salt1 = BigEndian32(bytes, 16);
    const std::uint32_t salt2 = BigEndian32(bytes, 20);

    // Frames count up to the first that is torn, stale (old salts) or fails its checksum;
    // of those, only the ones up to the last commit were ever part of the database.
    std::vector<Frame> frames;
    // Number of leading frames that end in a commit. With five valid frames and the last commit on
    // the third, it is 3 and the resize below drops the other two.
    std::size_t committed = 0;
    // With 4096-byte pages a frame takes 4120 bytes: the first starts at 32 with its page at 56,
    // the second at 4152.
    for (std::size_t at = kHeaderSize; at + kFrameHeaderSize + pageSize <= bytes.size(); at += kFrameHeaderSize + pageSize) {
        const std::uint32_t page = BigEndian32(bytes, at);
        const std::uint32_t pagesAfterCommit = BigEndian32(bytes, at + 4);
        // Page numbers start at 1; rejecting 0 also keeps page - 1 in ApplyTo from wrapping round.
        if (page == 0 || BigEndian32(bytes, at + 8) != salt1 || BigEndian32(bytes, at + 12) != salt2) break;
        // The sums cover the page number, the commit size and the page itself; the salts were
        // compared above and are left out.
        sum.Add(bytes, at, 8);
        sum.Add(bytes, at + kFrameHeaderSize, pageSize);
        if (sum.s0 != BigEndian32(bytes, at + 16) || sum.s1 != BigEndian32(bytes, at + 20)) break;
        frames.push_back({page, at + kFrameHeaderSize, pagesAfterCommit != 0});
        if (pagesAfterCommit != 0) {
            committed = frames.size();
            log.databasePages_ = pagesAfterCommit;
        }
    }
    frames.resize(committed);
    log.frames_ = std::move(frames);
    log.pageSize_ = log.frames_.empty() ? 0 : pageSize;
    return true;
}

std::string WriteAheadLog::Mismatch(std::string_view header) const {
    if (frames_.empty()) return {};
    if (header.empty()) return "there is no database for it";
    if (header.size() < kDatabaseHeaderSize || header.substr(0, 16) != std::string_view("SQLite format 3\0", 16)) return {};
    const std::uint32_t stored = BigEndian(header, kPageSizeOffset, 2);
    const std::uint32_t pageSize = stored == 1 ? 65536 : stored;
    if (pageSize != pageSize_)
        return "its pages are " + std::to_string(pageSize_) + " bytes, the file's " + std::to_string(pageSize);
    const std::uint32_t mark = BigEndian32(header, kUserVersionOffset);
    const std::uint32_t fileState = BigEndian32(header, kApplicationIdOffset);
    bool markSeen = false;
    std::uint32_t state = 0;
    std::uint32_t firstState = 0;
    std::uint32_t lastState = 0;
    bool first = true;
    bool fileStateSeen = false;
    for (const Frame& frame : frames_) {
        if (frame.page == 1) {
            const std::uint32_t logMark = BigEndian32(bytes_, frame.dataOffset + kUserVersionOffset);
            if (logMark != mark)
                return "it was written for a file marked " + std::to_string(logMark) + ", this one is marked " +
                       std::to_string(mark);
            markSeen = true;
            state = BigEndian32(bytes_, frame.dataOffset + kApplicationIdOffset);
        }
        // A file from before marks were kept (mark 0) has unmarked transactions of its own.
        if (frame.commit) {
            if (!markSeen && mark != 0) return "a transaction in it does not carry the file's mark";
            markSeen = false;
            if (first) firstState = state;
            first = false;
            lastState = state;
            fileStateSeen = fileStateSeen || state == fileState;
        }
    }
    // Replayed into an older or a newer state of the same save (a copy put back), the log's
    // pages would mix two states.
    if (mark != 0 && !fileStateSeen && NextState(fileState) != firstState)
        return "it continues another state of this save: its changes make state " + std::to_string(firstState) +
               (lastState == firstState ? std::string() : " to " + std::to_string(lastState)) + ", the file is at state " +
               std::to_string(fileState) + ", as when a copy of the file is put back";
    return {};
}

void WriteAheadLog::ApplyTo(std::string& image) const {
    if (frames_.empty()) return;
    // Grows the image with zero bytes or cuts it. The page count is widened before the
    // multiplication, since the size in bytes can exceed 32 bits.
    image.resize(std::size_t{databasePages_} * pageSize_, '\0');
    for (const Frame& frame : frames_) {
        // Such a page comes from an earlier transaction, before a later commit shrank the
        // database; copying it would write past the image.
        if (frame.page > databasePages_) continue; // beyond the committed size: never read
        std::memcpy(image.data() + std::size_t{frame.page - 1} * pageSize_, bytes_.data() + frame.dataOffset, pageSize_);
    }
}

} // namespace engine
