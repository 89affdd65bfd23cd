// Line styles: the host learns each style's definition once per conversion,
// before the first record that uses it.
#include <cstdint>

#include "driver/emitter.h"
#include "driver/host_interface.h"
#include "driver/output_records.h"
#include "sheet/line_styles.h"
#include "sheet/table_output.h"

namespace vwks {

namespace {

struct LineStyle {
    uint16_t lineCode;
    uint8_t componentCount;
    uint16_t componentWidth[2];
    uint16_t componentGap[2];
    uint8_t lineKind;
    uint8_t onceBit;
};

// Style 1 is the grid line, 2 the border of the table and of cells, 3 and 4
// the heavier edges a cell's attributes can ask for.
constexpr LineStyle LineStyleTable[] = {
    {0, 0, {0, 0}, {0, 0}, 0, 0x00},     // 0 no line
    {1, 1, {4, 0}, {0, 0}, 1, 0x01},     // 1 grid
    {2, 1, {16, 0}, {0, 0}, 5, 0x02},    // 2 border
    {3, 2, {16, 16}, {16, 0}, 2, 0x04},  // 3 double
    {4, 1, {40, 0}, {0, 0}, 6, 0x08},    // 4 heavy
};
constexpr uint16_t kLineStyleCount = sizeof LineStyleTable / sizeof LineStyleTable[0];
static_assert(kLineStyleCount == kLineStyleLast + 1);

// The cell records take a style's code and bit from line_styles.h.
constexpr bool CodesAreIndices() {
    for (uint16_t i = 0; i < kLineStyleCount; ++i) {
        if (LineStyleTable[i].lineCode != i || LineStyleTable[i].onceBit != LineStyleBit(i))
            return false;
    }
    return true;
}
static_assert(CodesAreIndices());

// Layout of the line style definition record.
constexpr size_t kCountAt = 2;
constexpr size_t kComponentAt = 3;
constexpr size_t kComponentStride = 29;
constexpr size_t kComponentShareAt = 5;  // within a component block
constexpr uint8_t kComponentShare = 100;
constexpr size_t kGapAt = 148;
constexpr size_t kTotalAt = 156;
constexpr size_t kKindAt = 158;

}  // namespace

uint16_t UseLineStyle(WorkArea& wa, uint16_t index) {
    if (index == 0 || index >= kLineStyleCount) return 0;
    const LineStyle& style = LineStyleTable[index];
    if ((wa.lineStylesSent & style.onceBit) != 0) return style.lineCode;

    uint8_t* data = OutputData();
    StoreField<uint16_t>(data, 0, style.lineCode);
    data[kCountAt] = style.componentCount;
    uint16_t total = 0;
    for (unsigned i = 0; i < style.componentCount; ++i) {
        const size_t block = kComponentAt + kComponentStride * i;
        StoreField<uint16_t>(data, block, style.componentWidth[i]);
        data[block + kComponentShareAt] = kComponentShare;
        StoreField<uint16_t>(data, kGapAt + 2 * i, style.componentGap[i]);
        total = static_cast<uint16_t>(total + style.componentWidth[i] + style.componentGap[i]);
    }
    StoreField<uint16_t>(data, kTotalAt, total);
    data[kKindAt] = style.lineKind;
    EmitRecord(wa, OUT_ATTRIBUTE, SUB_LINE_STYLE, LEN_LINE_STYLE, 0);
    wa.lineStylesSent |= style.onceBit;
    return style.lineCode;
}

}  // namespace vwks
