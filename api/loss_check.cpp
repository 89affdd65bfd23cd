/*
 * Compares the cells a worksheet file holds with those that reached the document and puts the
 * difference into words. ForSession turns the selected range into an extent and takes a census of
 * the file over it; AddRow then ticks off converted cells in that census, and Warnings and
 * Anomalies read it. Their figures are final once the last row has been added. Anomalies takes its
 * column and named range texts from Warnings by position, so the order of the lines there matters.
 */
#include "api/loss_check.h"

#include <algorithm>

#include "document/text_units.h"

namespace vwks::api {

std::optional<LossCheck> LossCheck::ForSession(const Session& session, unsigned columnLimit, std::string& error) {
    const auto& ranges = session.Ranges();
    // An index past the table, which covers an empty table too, counts as no range, so front()
    // below has an element to return.
    if (session.Selected() >= ranges.size() || ranges[session.Selected()].ranges.empty()) {
        error = "no range was marked";
        return std::nullopt;
    }
    const host::RangeBounds& r = ranges[session.Selected()].ranges.front();
    CensusExtent extent;
    extent.version = session.Version();
    // The corners may come in either order: rows 9 and 3 become 3 to 9.
    extent.firstRow = std::min(r.firstRow, r.lastRow);
    extent.lastRow = std::max(r.firstRow, r.lastRow);
    extent.firstCol = std::min(r.firstCol, r.lastCol);
    extent.lastCol = std::max(r.firstCol, r.lastCol);
    extent.firstPage = r.firstPage & host::HOST_RANGE_PAGE_MASK;
    extent.lastPage = r.LastPage();
    // Pages past the active range's last page are not converted.
    if (!ranges.empty() && !ranges[0].ranges.empty()) {
        const uint32_t activeLast = ranges[0].ranges.front().LastPage();
        // Both ends are clamped: pages 2 to 5 with an active last page of 3 become 2 to 3.
        extent.firstPage = std::min(extent.firstPage, activeLast);
        extent.lastPage = std::min(extent.lastPage, activeLast);
    }
    extent.columnLimit = columnLimit;
    std::optional<CellCensus> census;
    if (const std::vector<uint8_t>* bytes = session.Bytes()) {
        census = CellCensus::OfBytes(bytes->data(), bytes->size(), extent);
    } else {
        census = CellCensus::OfFile(session.Path(), extent, error);
    }
    if (!census) return std::nullopt;
    return LossCheck(std::move(*census), extent, ranges.size());
}

LossCheck::LossCheck(CellCensus census, const CensusExtent& extent, size_t publishedRanges)
    : census_(std::move(census)), extent_(extent), publishedRanges_(publishedRanges) {}

void LossCheck::AddRow(size_t table, const doc::Row& row, uint32_t originRow, uint32_t originCol) {
    for (const doc::Cell& cell : row.cells) {
        // Positions in a row are relative to its table: with origin row 4, row index 2 is sheet
        // row 6. An empty cell is not reported, so it does not count as converted.
        if (!cell.Empty()) census_.Converted(table, originRow + row.index, originCol + cell.column);
    }
}

std::string LossCheck::Address(const FileCell& cell) const {
    std::string name = doc::CellName(cell.column, cell.row);
    // Pages count from 0 in the census and from 1 in the text.
    if (extent_.version == 2) name += " on page " + std::to_string(cell.page + 1);
    return name;
}

std::string LossCheck::Addresses(const std::vector<FileCell>& cells, size_t total) const {
    std::string text;
    for (const FileCell& c : cells) text += (text.empty() ? "" : ", ") + Address(c);
    // The list may be a capped sample of total: 12 lost cells with 5 addresses end in dots, 5 of 5
    // do not.
    if (total > cells.size()) text += ", ...";
    return text;
}

std::vector<std::string> LossCheck::Warnings() const {
    std::vector<std::string> lines;
    const size_t lost = census_.LostCount();
    if (lost > 0) {
        lines.push_back(std::to_string(lost) + " of the " + std::to_string(census_.Cells()) +
                        " cells of the range were not converted (" +
                        Addresses(census_.Lost(LOSS_ADDRESSES_SHOWN), lost) + ")");
    }
    const uint32_t lastKept = extent_.LastKeptCol();
    if (lastKept < extent_.lastCol) {
        const size_t dropped = census_.DroppedCount();
        std::string line = "--columns " + std::to_string(extent_.columnLimit) + " dropped columns " +
                           doc::ColumnName(lastKept + 1) + "-" + doc::ColumnName(extent_.lastCol) + " of the range";
        // Columns can be dropped without a cell in them; the line then names the columns alone.
        if (dropped > 0) {
            line += " with " + std::to_string(dropped) + (dropped == 1 ? " cell (" : " cells (") +
                    Addresses(census_.Dropped(LOSS_ADDRESSES_SHOWN), dropped) + ")";
        }
        lines.push_back(line);
    }
    const size_t named = census_.NamedRanges();
    // This test also keeps the unsigned subtractions below from wrapping.
    if (named > publishedRanges_) {
        std::string line = std::to_string(named - publishedRanges_) + " of the file's " + std::to_string(named) +
                           " named ranges are not in the filter's table, which holds " +
                           std::to_string(publishedRanges_);
        std::string first;
        for (size_t i = publishedRanges_; i < named && i < publishedRanges_ + LOSS_ADDRESSES_SHOWN; ++i) {
            first += (first.empty() ? "" : ", ") + doc::ValidUtf8(census_.NamedRangeName(i));
        }
        if (!first.empty()) line += " (from " + first + (named - publishedRanges_ > LOSS_ADDRESSES_SHOWN ? ", ...)" : ")");
        lines.push_back(line);
    }
    return lines;
}

std::vector<doc::Anomaly> LossCheck::Anomalies() const {
    std::vector<doc::Anomaly> list;
    auto add = [&list](std::string loss, std::string cell, size_t count, std::string reason) {
        doc::Anomaly a;
        a.loss = std::move(loss);
        a.cell = std::move(cell);
        a.lost = count;
        a.reason = std::move(reason);
        list.push_back(std::move(a));
    };
    for (const FileCell& c : census_.Lost(LOSS_ANOMALIES_KEPT)) {
        add("cell", Address(c), 1, "cell " + Address(c) + " of the file was not converted");
    }
    const std::vector<std::string> lines = Warnings();
    const uint32_t lastKept = extent_.LastKeptCol();
    // Index of the next unused warning. With lost cells, their line is 0 and the columns' line is
    // 1; without them the columns' line is 0. The named ranges' line follows whichever of these
    // exist.
    size_t line = census_.LostCount() > 0 ? 1 : 0;
    if (lastKept < extent_.lastCol) add("columns", "", census_.DroppedCount(), lines[line++]);
    if (census_.NamedRanges() > publishedRanges_) {
        add("named_ranges", "", census_.NamedRanges() - publishedRanges_, lines[line]);
    }
    return list;
}

}  // namespace vwks::api
