#include "api/cell_census.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vwks::api {
namespace {

// Record opcodes the census reads. Cells are known by all 16 bits, as the
// filter's cell pass knows them; the records of the named-range table and
// the end record by their low byte, as its dispatch tables compare them.
constexpr uint16_t REC_BLANK = 0x0C;  // the cells: blank, integer (0x0D), number (0x0E), label, formula
constexpr uint16_t REC_LABEL = 0x0F;
constexpr uint16_t REC_FORMULA = 0x10;
constexpr uint16_t REC_FORMULA_STRING = 0x33;
constexpr uint16_t REC_PAGE_BEGIN = 0xDC;
constexpr uint16_t REC_PAGE_END = 0xDD;
constexpr uint8_t LOW_EOF = 0x01;
constexpr uint8_t LOW_ACTIVE_RANGE = 0x06;
constexpr uint8_t LOW_NAMED_RANGE = 0x0B;
constexpr uint8_t LOW_PRINT_RANGE = 0x1A;
constexpr uint8_t NO_PRINT_RANGE = 0xFF;
constexpr uint8_t PREFIX_PAGE_BREAK = '|';
constexpr size_t NAME_FIELD = 16;

// Reads a file or a buffer in order, a whole record at a time.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Fills out with n bytes; false when fewer remain (or a read failed).
    virtual bool Read(uint8_t* out, size_t n) = 0;
};

class MemorySource final : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Read(uint8_t* out, size_t n) override {
        if (n > size_ - at_) return false;
        if (n != 0) std::memcpy(out, data_ + at_, n);
        at_ += n;
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

class FileSource final : public ByteSource {
public:
    explicit FileSource(int fd) : fd_(fd) {}
    bool Read(uint8_t* out, size_t n) override {
        while (n > 0) {
            if (at_ == used_ && !Fill()) return false;
            const size_t take = std::min(n, used_ - at_);
            std::memcpy(out, buffer_ + at_, take);
            at_ += take;
            out += take;
            n -= take;
        }
        return true;
    }
    int error = 0;

private:
    bool Fill() {
        for (;;) {
            const ssize_t got = read(fd_, buffer_, sizeof buffer_);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) error = errno;
            if (got <= 0) return false;
            at_ = 0;
            used_ = static_cast<size_t>(got);
            return true;
        }
    }
    int fd_;
    uint8_t buffer_[64 * 1024];
    size_t at_ = 0, used_ = 0;
};

uint16_t Word(const std::vector<uint8_t>& body, size_t at) {
    return static_cast<uint16_t>(body[at] | body[at + 1] << 8);
}

}  // namespace

// One pass over the records: cells with their section of the file, and the
// named-range entries.
class CellCensus::Walk {
public:
    Walk(CellCensus& census, ByteSource& source) : census_(census), source_(source) {}

    void Run() {
        const CensusExtent& e = census_.extent_;
        bool pendingFormula = false;
        PendingCell formula;
        uint8_t header[4];
        std::vector<uint8_t> body;
        // Every round consumes a whole record of at least four bytes, so the
        // walk ends with the file.
        while (source_.Read(header, sizeof header)) {
            const uint16_t opcode = static_cast<uint16_t>(header[0] | header[1] << 8);
            const uint16_t length = static_cast<uint16_t>(header[2] | header[3] << 8);
            body.resize(length);
            if (!source_.Read(body.data(), length)) break;
            if (pendingFormula) {
                // A string result that is empty leaves the cell looking empty
                // where formulas are not kept: it is not counted.
                const bool emptyString = opcode == REC_FORMULA_STRING && !HasText(body, HeaderSize());
                if (!emptyString) Count(formula);
                pendingFormula = false;
            }
            const uint8_t low = static_cast<uint8_t>(opcode);
            if (opcode >= REC_BLANK && opcode <= REC_FORMULA) {
                PendingCell cell;
                if (!ReadAddress(body, cell)) continue;
                if (opcode == REC_BLANK) continue;
                if (opcode == REC_LABEL) {
                    const size_t at = HeaderSize();
                    if (body.size() <= at || body[at] == PREFIX_PAGE_BREAK || !HasText(body, at + 1)) continue;
                }
                if (opcode == REC_FORMULA) {
                    formula = cell;
                    pendingFormula = true;
                    continue;
                }
                Count(cell);
            } else if (e.version == 2 && opcode == REC_PAGE_BEGIN) {
                currentPage_ = body.empty() ? 0 : body[0];
                OpenSection();
            } else if (e.version == 2 && opcode == REC_PAGE_END) {
                inSection_ = false;
            } else if (low == LOW_ACTIVE_RANGE) {
                if (!sawActive_) census_.names_.insert(census_.names_.begin(), std::string());
                sawActive_ = true;
            } else if (low == LOW_NAMED_RANGE) {
                census_.names_.push_back(NameOf(body));
            } else if (low == LOW_PRINT_RANGE) {
                if (body.empty() || body[0] != NO_PRINT_RANGE) census_.names_.push_back("<Print Range>");
            } else if (low == LOW_EOF) {
                break;
            }
        }
        if (pendingFormula) Count(formula);
        Place();
    }

private:
    struct PendingCell {
        uint32_t row = 0, column = 0;
        size_t section = 0;
    };

    size_t HeaderSize() const { return census_.extent_.version == 2 ? 6 : 5; }

    // A text of a label or string result: a length byte, then bytes up to a 0.
    static bool HasText(const std::vector<uint8_t>& body, size_t lengthAt) {
        return body.size() > lengthAt + 1 && body[lengthAt] != 0 && body[lengthAt + 1] != 0;
    }

    static std::string NameOf(const std::vector<uint8_t>& body) {
        if (body.empty()) return {};
        const size_t n = std::min<size_t>({body[0], NAME_FIELD - 1, body.size() - 1});
        std::string name(body.begin() + 1, body.begin() + 1 + static_cast<std::ptrdiff_t>(n));
        const size_t end = name.find('\0');
        if (end != std::string::npos) name.resize(end);
        return name;
    }

    void OpenSection() {
        sectionPages_.push_back(currentPage_);
        inSection_ = true;
    }

    bool ReadAddress(const std::vector<uint8_t>& body, PendingCell& cell) {
        const bool v2 = census_.extent_.version == 2;
        if (body.size() < (v2 ? 4u : 5u)) return false;
        const size_t at = v2 ? 0 : 1;
        cell.column = body[at];
        cell.row = Word(body, at + 2);
        if (v2) {
            // A cell outside any page's records belongs to the page the
            // filter is in, as its pre-scan would take it.
            if (!inSection_) OpenSection();
            cell.section = sectionPages_.size() - 1;
        }
        return true;
    }

    void Count(const PendingCell& cell) {
        const CensusExtent& e = census_.extent_;
        if (cell.row < e.firstRow || cell.row > e.lastRow || cell.column < e.firstCol || cell.column > e.lastCol) {
            return;
        }
        cells_.push_back(cell);
    }

    // Gives each section the table the filter makes of it: from the first
    // section on the first page of the range, one table a section while the
    // page before stays below the range's last page.
    void Place() {
        const CensusExtent& e = census_.extent_;
        std::vector<int64_t> tableOf(std::max<size_t>(sectionPages_.size(), 1), -1);
        if (e.version == 1) {
            tableOf[0] = 0;
        } else if (e.firstPage <= e.lastPage) {
            size_t s = 0;
            if (e.firstPage != 0) {
                while (s < sectionPages_.size() && sectionPages_[s] < e.firstPage) ++s;
            }
            for (int64_t table = 0; s < sectionPages_.size(); ++s, ++table) {
                tableOf[s] = table;
                if (sectionPages_[s] + 1u > e.lastPage) break;
            }
        }
        const uint32_t lastKept = e.LastKeptCol();
        for (const PendingCell& c : cells_) {
            const int64_t table = tableOf[c.section];
            if (table < 0) continue;
            const uint32_t page = e.version == 2 ? sectionPages_[c.section] : 0;
            FileCell cell{static_cast<uint32_t>(table), page, c.row, c.column};
            (c.column > lastKept ? census_.dropped_ : census_.kept_).push_back(cell);
        }
    }

    CellCensus& census_;
    ByteSource& source_;
    std::vector<PendingCell> cells_;
    std::vector<uint32_t> sectionPages_;
    uint32_t currentPage_ = 0;
    bool inSection_ = false;
    bool sawActive_ = false;
};

uint64_t CellCensus::Key(uint32_t table, uint32_t row, uint32_t column) {
    return static_cast<uint64_t>(table) << 40 | static_cast<uint64_t>(row) << 16 | column;
}

void CellCensus::Sort() {
    auto order = [](const FileCell& a, const FileCell& b) {
        return Key(a.table, a.row, a.column) < Key(b.table, b.row, b.column);
    };
    std::stable_sort(kept_.begin(), kept_.end(), order);
    std::stable_sort(dropped_.begin(), dropped_.end(), order);
    keys_.clear();
    keys_.reserve(kept_.size());
    for (const FileCell& c : kept_) keys_.push_back(Key(c.table, c.row, c.column));
    matched_.assign(kept_.size(), false);
}

std::optional<CellCensus> CellCensus::OfFile(const std::string& path, const CensusExtent& extent,
                                             std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    CellCensus census(extent);
    FileSource source(fd);
    Walk(census, source).Run();
    close(fd);
    if (source.error != 0) {
        error = std::strerror(source.error);
        return std::nullopt;
    }
    census.Sort();
    return census;
}

CellCensus CellCensus::OfBytes(const uint8_t* data, size_t size, const CensusExtent& extent) {
    CellCensus census(extent);
    MemorySource source(data, size);
    Walk(census, source).Run();
    census.Sort();
    return census;
}

void CellCensus::Converted(size_t table, uint32_t row, uint32_t column) {
    if (table > 0xFFFFFF) return;
    const uint64_t key = Key(static_cast<uint32_t>(table), row, column);
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
    for (; it != keys_.end() && *it == key; ++it) {
        const size_t i = static_cast<size_t>(it - keys_.begin());
        if (!matched_[i]) {
            matched_[i] = true;
            return;
        }
    }
}

size_t CellCensus::LostCount() const {
    return static_cast<size_t>(std::count(matched_.begin(), matched_.end(), false));
}

std::vector<FileCell> CellCensus::Lost(size_t most) const {
    std::vector<FileCell> lost;
    for (size_t i = 0; i < kept_.size() && lost.size() < most; ++i) {
        if (!matched_[i]) lost.push_back(kept_[i]);
    }
    return lost;
}

std::vector<FileCell> CellCensus::Dropped(size_t most) const {
    return std::vector<FileCell>(dropped_.begin(),
                                 dropped_.begin() + static_cast<std::ptrdiff_t>(std::min(most, dropped_.size())));
}

}  // namespace vwks::api
