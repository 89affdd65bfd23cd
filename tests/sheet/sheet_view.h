// Reads the record stream of a conversion back as tables, rows and cells, so
// the sheet tests can state what the host receives position by position.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <vwks/wcvt_filter.h>

#include "host/record_stream.h"
#include "support/test_host.h"

namespace vwks::test {

inline uint16_t U16(const std::vector<uint8_t>& d, size_t at) {
    return static_cast<uint16_t>(d.at(at) | d.at(at + 1) << 8);
}

struct CellView {
    uint8_t kind = 0;
    uint8_t column = 0;
    uint8_t span = 0;
    uint8_t alignment = 0;
    uint8_t flags = 0;
    uint16_t blockLength = 0;
    std::vector<uint8_t> block;  // the value block at offset 9
    bool hasValue = false;
    double value = 0;
    uint16_t formatWord = 0;
    uint16_t left = 0, right = 0, top = 0, bottom = 0;  // line codes
    std::vector<uint8_t> shading;                       // bytes 1047-1054
    bool hidden = false;  // a hidden-text record followed the cell
    std::string text;     // the text records after the cell, joined
    int textRecords = 0;
    std::vector<uint32_t> fontColours;  // colour records after the cell, as 0xRRGGBB
    std::vector<uint16_t> fontSizes;   // font records after the cell
    // The text of the number block (TK_NUMBER: byte 30, double, u16 n, n bytes).
    std::string BlockText() const {
        if (block.size() < 11 || block[0] != 30) return "";
        const uint16_t n = U16(block, 9);
        return std::string(block.begin() + 11, block.begin() + 11 + n);
    }
};

struct RowView {
    bool breakRow = false;
    uint8_t heightKind = 0;
    uint16_t height = 0;
    std::vector<CellView> cells;
    // Columns the row covers, counting spans.
    unsigned Positions() const {
        unsigned n = 0;
        for (const CellView& c : cells) n += c.span;
        return n;
    }
};

struct TableView {
    std::vector<uint8_t> definition;  // the 878 bytes
    std::vector<RowView> rows;
    bool ended = false;
    uint16_t ColumnCount() const { return U16(definition, 1); }
    uint16_t Width(size_t i) const { return U16(definition, 279 + 2 * i); }
    uint16_t EdgeCode(size_t e) const { return U16(definition, 836 + 7 * e); }
    const CellView& At(size_t row, size_t column) const {
        for (const CellView& c : rows.at(row).cells)
            if (c.column == column) return c;
        static const CellView none{};
        ADD_FAILURE() << "no cell at row " << row << " column " << column;
        return none;
    }
};

struct StreamView {
    std::vector<TableView> tables;
    std::vector<std::vector<uint8_t>> lineStyles;  // definitions in order
    int lineStylesBeforeFirstTable = 0;
};

inline StreamView ViewOf(const host::RecordStream& records) {
    StreamView view;
    CellView* cell = nullptr;
    for (const host::Record& r : records) {
        if (r.kind == 0xFD && r.subkind == 22) {
            view.lineStyles.push_back(r.data);
            if (view.tables.empty()) ++view.lineStylesBeforeFirstTable;
            continue;
        }
        if (r.kind == 0xD2 && r.subkind == 11) {
            view.tables.push_back({});
            view.tables.back().definition = r.data;
            cell = nullptr;
            continue;
        }
        if (view.tables.empty()) continue;
        TableView& table = view.tables.back();
        if ((r.kind == 0xDC && r.subkind == 1) || (r.kind == 0xDD && r.subkind == 3)) {
            RowView row;
            row.breakRow = r.kind == 0xDD;
            row.heightKind = r.data.at(VWKS_ROW_HEIGHT_KIND);
            row.height = U16(r.data, VWKS_ROW_HEIGHT);
            table.rows.push_back(row);
            cell = nullptr;
        } else if (r.kind == 0xDC && r.subkind == 0) {
            if (table.rows.empty()) {
                ADD_FAILURE() << "cell before any row";
                continue;
            }
            CellView c;
            const auto& d = r.data;
            c.kind = d[VWKS_CELL_KIND];
            c.column = d[VWKS_CELL_COLUMN];
            c.span = d[VWKS_CELL_SPAN];
            c.alignment = d[VWKS_CELL_ALIGNMENT];
            c.flags = d[VWKS_CELL_FLAGS];
            c.blockLength = U16(d, VWKS_CELL_BLOCK_LENGTH);
            const auto block = d.begin() + VWKS_CELL_VALUE_BLOCK;
            c.block.assign(block, block + c.blockLength);
            c.hasValue = (c.flags & VWKS_CELL_FLAG_VALUE) != 0;
            std::memcpy(&c.value, d.data() + VWKS_CELL_VALUE, 8);
            c.formatWord = U16(d, VWKS_CELL_FORMAT);
            c.left = U16(d, VWKS_CELL_LEFT_EDGE);
            c.right = U16(d, VWKS_CELL_RIGHT_EDGE);
            c.top = U16(d, VWKS_CELL_TOP_EDGE);
            c.bottom = U16(d, VWKS_CELL_BOTTOM_EDGE);
            const auto shading = d.begin() + VWKS_CELL_SHADING;
            c.shading.assign(shading, shading + 2 * VWKS_CELL_SHADING_SIZE);
            table.rows.back().cells.push_back(c);
            cell = &table.rows.back().cells.back();
        } else if (r.kind == 0xDC && r.subkind == 2) {
            table.ended = true;
            cell = nullptr;
        } else if (cell != nullptr && r.kind == 0x00) {
            cell->text += TextOf(r);
            ++cell->textRecords;
        } else if (cell != nullptr && r.kind == 0xFD && r.subkind == 4 && r.data.at(0) == 0) {
            cell->hidden = true;
        } else if (cell != nullptr && r.kind == 0xD1 && r.subkind == 0) {
            cell->fontColours.push_back(uint32_t{r.data.at(0)} << 16 | r.data.at(1) << 8 | r.data.at(2));
        } else if (cell != nullptr && r.kind == 0xD1 && r.subkind == 1) {
            cell->fontSizes.push_back(U16(r.data, VWKS_FONT_SIZE));
        }
    }
    return view;
}

// Version-1 format byte: general, protected.
inline constexpr uint8_t kGeneral = 0x71;

// One string per row: the cells' texts joined by "|"; a span above 1 is
// written as "text*span".
inline std::vector<std::string> Grid(const TableView& table) {
    std::vector<std::string> rows;
    for (const RowView& row : table.rows) {
        std::string line;
        for (size_t i = 0; i < row.cells.size(); ++i) {
            if (i != 0) line += "|";
            line += row.cells[i].text;
            if (row.cells[i].span != 1) line += "*" + std::to_string(row.cells[i].span);
        }
        rows.push_back(line);
    }
    return rows;
}

// Runs a worksheet through the reference host (open, mark entry 0, run,
// close) and expects a clean conversion.
inline RunResult Convert(const Worksheet& ws, host::HostSettings settings) {
    RunResult result = RunAll(ws.Data(), settings);
    EXPECT_EQ(result.openStatus, 0);
    EXPECT_TRUE(result.violations.empty()) << result.violations.front();
    EXPECT_EQ(result.liveBlocksAfterClose, 0u);
    return result;
}

inline RunResult Convert(const Worksheet& ws) { return Convert(ws, LinkedSettingsFor(ws)); }

// Conversions that once ran on without end; the output bound turns a
// regression into a failed write instead of a hang.
inline RunResult ConvertBounded(const Worksheet& ws, host::HostSettings settings) {
    auto conversion = MakeConversion(ws.Data(), std::move(settings));
    conversion->SetOutputLimit(4'000'000);
    RunResult result;
    result.openStatus = conversion->Open();
    if (result.openStatus == 0) result.runStatus = conversion->Run();
    result.closeStatus = conversion->Close();
    result.records = conversion->Records();
    result.liveBlocksAfterClose = conversion->LiveBlocks();
    result.violations = conversion->Violations();
    EXPECT_TRUE(result.violations.empty()) << result.violations.front();
    return result;
}

inline RunResult ConvertBounded(const Worksheet& ws) {
    return ConvertBounded(ws, LinkedSettingsFor(ws));
}

// The common style of a version-2 worksheet: the default style 0xFF0F with
// a 10-point Times New Roman of colour 0.
inline StyleDescription DefaultStyle() {
    StyleDescription style;
    style.styleId = 0xFF0F;
    style.font = {0, 0x4028, 10, 0};
    return style;
}

}  // namespace vwks::test
