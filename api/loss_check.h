// What a conversion left out, said in words: cells of the file that did not
// arrive, columns past the column limit, named ranges the filter's table
// could not hold. The census (cell_census.h) is taken once the range is
// marked; the rows of the document are handed over as they are built; the
// warnings and anomalies come at the end.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "api/cell_census.h"
#include "api/session.h"
#include "document/document.h"

namespace vwks::api {

// Addresses a warning line names before it says "...".
inline constexpr size_t LOSS_ADDRESSES_SHOWN = 5;
// Lost cells listed one by one among the document's anomalies.
inline constexpr size_t LOSS_ANOMALIES_KEPT = 1000;

class LossCheck {
public:
    // The census of the session's file over the range it marked (Select has
    // run), with the session's column limit; none with the reason when the
    // file cannot be walked again.
    static std::optional<LossCheck> ForSession(const Session& session, unsigned columnLimit, std::string& error);
    LossCheck(CellCensus census, const CensusExtent& extent, size_t publishedRanges);

    // A row of table `table` as the document holds it; origin: the sheet
    // row, column of table row 0, column 0.
    void AddRow(size_t table, const doc::Row& row, uint32_t originRow, uint32_t originCol);

    // One line a kind of loss, for the command to print after "warning: ".
    std::vector<std::string> Warnings() const;
    // The same losses as anomalies of the document: one for each lost cell
    // (the first LOSS_ANOMALIES_KEPT), one for the dropped columns, one for
    // the named ranges.
    std::vector<doc::Anomaly> Anomalies() const;

private:
    std::string Address(const FileCell& cell) const;
    std::string Addresses(const std::vector<FileCell>& cells, size_t total) const;

    CellCensus census_;
    CensusExtent extent_;
    size_t publishedRanges_;
};

}  // namespace vwks::api
