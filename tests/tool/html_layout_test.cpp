// The pieces of the HTML page's layout that are decided without a browser:
// whether a number fits its cell, readable text on dark shading, and the
// print style sheet. The browser tests check the page they make.
#include <gtest/gtest.h>

#include "document/colour_contrast.h"
#include "document/print_css.h"
#include "document/text_fit.h"

namespace vwks::doc {
namespace {

TEST(HtmlLayout, WidthEstimateNeverBelowTheFontsAndMarkersFit) {
    const TextFace courier = FaceOf(nullptr);  // 10 pt monospace
    EXPECT_NEAR(EstimatedWidth("1234567890", courier), 10 * 0.61 * 10 * 96.0 / 72, 0.01);
    Font arial{"Arial bold", "Arial", true, false, 500};
    const TextFace bold = FaceOf(&arial);
    EXPECT_FALSE(bold.monospace);
    // DejaVu Sans Bold draws a digit 0.696 em wide.
    EXPECT_GE(EstimatedWidth("8", bold), 0.696 * bold.sizePx);
    EXPECT_LT(EstimatedWidth("1,234.5", bold), EstimatedWidth("1234567", bold));
    for (double room : {0.0, 3.0, 20.0, 60.0}) {
        const std::string marker = OverflowMarker(room, courier);
        EXPECT_LE(EstimatedWidth(marker, courier), room) << room;
        EXPECT_EQ(marker.find_first_not_of('*'), std::string::npos);
    }
    EXPECT_EQ(OverflowMarker(60, courier).size(), 7u);  // 8.13 px an asterisk
}

TEST(HtmlLayout, DefaultTextTurnsWhiteOnDarkShadingOnly) {
    const Colour black{0, 0, 0}, white{255, 255, 255}, navy{0, 0, 128}, yellow{255, 255, 0}, red{255, 0, 0};
    struct Case {
        std::optional<Colour> text, shading, shown;
    };
    const Case cases[] = {
        {std::nullopt, black, white},
        {black, black, white},  // black is the worksheet's default colour
        {std::nullopt, navy, white},
        {std::nullopt, yellow, std::nullopt},
        {black, yellow, black},
        {red, black, red},      // a colour of the cell's own is kept
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ShownTextColour(c.text, c.shading), c.shown);
    EXPECT_TRUE(IsDark(Colour{0x60, 0x60, 0x60}));
    EXPECT_FALSE(IsDark(Colour{0x80, 0x80, 0x80}));  // black reads better there
    EXPECT_FALSE(IsDark(Colour{0xC0, 0xC0, 0xC0}));
}

TEST(HtmlLayout, PrintSheetFollowsThePageSetup) {
    Document doc;
    doc.page.width = 10200;
    doc.page.height = 13200;
    doc.page.landscape = true;
    doc.page.horizontal = Margins{480, 12720};
    doc.page.top = 400;
    doc.page.bottom = 600;
    doc.header.present = true;
    doc.header.sections[0] = {{FieldKind::Text, "Q3 \"final\" </style>"}};
    doc.header.sections[2] = {{FieldKind::Text, "Page "}, {FieldKind::PageNumber, ""}};
    doc.footer.present = true;
    doc.footer.sections[1] = {{FieldKind::Date, ""}};
    const std::string css = PrintCss(doc, "31-Dec-26");
    EXPECT_NE(css.find("size:11.000in 8.500in;margin:0.333in 0.400in 0.500in 0.400in;"), std::string::npos) << css;
    EXPECT_NE(css.find("@top-left{content:\"Q3 \\\"final\\\" \\3C /style\\3E \";"), std::string::npos) << css;
    EXPECT_NE(css.find("@top-right{content:\"Page \" counter(page);"), std::string::npos) << css;
    EXPECT_NE(css.find("@bottom-center{content:\"31-Dec-26\";"), std::string::npos) << css;
    EXPECT_EQ(css.find("</style"), std::string::npos);

    doc.page.landscape = false;
    EXPECT_EQ(PaperSize(doc.page), (std::pair<double, double>{10200, 13200}));
    EXPECT_EQ(PaperSize(PageSetup{}), (std::pair<double, double>{10200, 13200}));  // letter, portrait
    EXPECT_EQ(CssString("a\nb\\"), "\"a\\A b\\\\\"");
}

}  // namespace
}  // namespace vwks::doc
