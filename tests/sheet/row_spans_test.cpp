// Spans and centring as a function of the row plan alone: no file, no host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/record_opcodes.h"
#include "sheet/cell_attributes.h"
#include "sheet/row_spans.h"

namespace vwks {
namespace {

// One position of a row: '.' empty, 'L' a label, 'C' a label centred over
// the cells after it, 'N' any other cell. A label's text length and a
// centred label's spanCount come from the row's tables.
struct SpanCase {
    const char* name;
    std::string row;
    std::vector<int32_t> textLength;  // per position; labels only
    std::vector<uint8_t> spanCount;   // per position; centred labels only
    std::vector<uint8_t> expected;
};

std::vector<RowPlanEntry> PlanOf(const SpanCase& c) {
    std::vector<RowPlanEntry> plan(c.row.size());
    for (size_t i = 0; i < c.row.size(); ++i) {
        RowPlanEntry& e = plan[i];
        const char kind = c.row[i];
        if (kind == '.') continue;
        e.opcode = kind == 'N' ? REC_NUMBER : REC_LABEL;
        if (i < c.textLength.size()) e.labelLength = c.textLength[i];
        if (kind == 'C') {
            e.attributes = kAlignmentCentred << CELL_ALIGNMENT_SHIFT;
            e.spanCount = i < c.spanCount.size() ? c.spanCount[i] : 0;
        }
    }
    return plan;
}

TEST(RowSpans, SpillAndCentringFromThePlan) {
    // Every column is 4 characters wide: a label's body (its prefix and its
    // length byte counted) spills while it passes the width and one more.
    const SpanCase cases[] = {
        {"nothing to span", "N.N.", {}, {}, {1, 1, 1, 1}},
        {"a short label stays in its column", "L...", {5}, {}, {1, 1, 1, 1}},
        {"a long label spills into empty columns", "L...", {12}, {}, {3, 0, 0, 1}},
        {"a spill stops at the next cell", "L.N.", {30}, {}, {2, 0, 1, 1}},
        {"a spill stops at the row's end", "..L.", {0, 0, 40}, {}, {1, 1, 2, 0}},
        {"a spill stops at the next label, which spills on", "L..L..", {30, 0, 0, 9}, {}, {3, 0, 0, 2, 0, 1}},
        {"a centred label takes the cells right after it", "CNNN", {1}, {2}, {3, 0, 0, 1}},
        {"an empty column ends the centring", "CN.N", {1}, {3}, {2, 0, 1, 1}},
        {"a label ends the centring and is not taken", "CNLN", {1, 0, 1}, {3}, {2, 0, 1, 1}},
        {"a centred label spills first, then takes the cell after", "C.NN", {9}, {1}, {3, 0, 0, 1}},
        {"a cell after a gap past the spill is not taken", "C..N", {9}, {1}, {2, 0, 1, 1}},
        {"spanCount 0 takes nothing", "CN", {1}, {0}, {1, 1}},
        {"a label before a centred one spills as ever", "L.CNN", {9, 0, 1}, {0, 0, 1}, {2, 0, 2, 0, 1}},
    };
    for (const SpanCase& c : cases) {
        const std::vector<RowPlanEntry> plan = PlanOf(c);
        const std::vector<uint8_t> widths(c.row.size(), 4);
        uint64_t labels = 0;
        for (size_t i = 0; i < plan.size(); ++i) labels |= uint64_t{plan[i].opcode == REC_LABEL} << i;
        const RowSpans spans = SpanRow(plan.data(), widths.data(), static_cast<uint32_t>(c.row.size()), labels);
        EXPECT_EQ(std::vector<uint8_t>(spans.spans, spans.spans + c.row.size()), c.expected) << c.name;
        EXPECT_EQ(spans.centred, c.row.find('C') != std::string::npos) << c.name;
    }
}

}  // namespace
}  // namespace vwks
