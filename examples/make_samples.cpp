// Writes the bundled sample worksheets with the test worksheet builder:
//   vwks_make_samples DIR  ->  DIR/sample-v1.wks, DIR/sample-v2.wks
#include <cstdio>
#include <string>

#include "support/worksheet_builder.h"

using vwks::test::Worksheet;

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : ".";

    Worksheet v1(1);
    v1.Bof().ActiveRange({0, 0}, {2, 4}).NamedRange("COSTS", {1, 1}, {1, 3});
    v1.Window(0x71, 10).ColumnWidths({{0, 14}}).Margins(-256, -256, -128, -192);
    v1.Header("Costs|Page #");
    v1.Label({0, 0}, "Item").Label({1, 0}, "Cost", '"').Label({2, 0}, "Count", '"');
    v1.Label({0, 1}, "Paper").Number({1, 1}, 12.5, 0x82).Integer({2, 1}, 40);
    v1.Label({0, 2}, "Ink").Number({1, 2}, 30.25, 0x82).Integer({2, 2}, 3);
    v1.Label({0, 3}, "Stamps").Number({1, 3}, 0.85, 0x82).Integer({2, 3}, 100);
    v1.Label({0, 4}, "Total").Number({1, 4}, 43.6, 0x82).Integer({2, 4}, 143);
    v1.Eof();

    Worksheet v2(2);
    v2.Bof().ActiveRange({0, 0, 0}, {2, 3, 1});
    v2.Style({0xFF0F, 1, {0, 0x4028, 10, 0}, 0, 0, 0, 0x71});
    v2.Style({0x0001, 1, {1, 0x4028, 12, 4}, 0, 0, 0, 0x82});
    v2.PageBegin(0).PageName("Summary").Label({0, 0}, "Month").Label({1, 0}, "Sales");
    v2.Label({0, 1}, "January").Number({1, 1}, 1200, 0x0001);
    v2.Label({0, 2}, "February").Number({1, 2}, 950.5, 0x0001).PageEnd();
    v2.PageBegin(1).PageName("Notes").Label({0, 0, 1}, "Prepared by hand").PageEnd();
    v2.Eof();

    const bool ok = v1.WriteFile(dir + "/sample-v1.wks") && v2.WriteFile(dir + "/sample-v2.wks");
    if (!ok) std::fprintf(stderr, "cannot write the samples to %s\n", dir.c_str());
    return ok ? 0 : 1;
}
