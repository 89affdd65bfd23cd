// A conversion written while it runs: the renderer of the format asked for
// takes each table and row as the records arrive and writes to a sink, so
// no format holds the whole document in memory.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/session.h"
#include "document/output_sink.h"
#include "document/stream_renderer.h"
#include "vwks/options.h"
#include "vwks/write.h"

namespace vwks::api {

// The render options of the write options: pages, CSV guard, date text.
doc::RenderOptions RenderOptionsOf(const WriteOptions& options);

// The renderer of the format, writing to out.
std::unique_ptr<doc::StreamRenderer> MakeRenderer(OutputFormat format, doc::OutputSink& out,
                                                  const doc::RenderOptions& render);

// Converts the session's worksheet into out as the records arrive and
// returns the warnings. Throws vwks::Error; when out failed (its bound, a
// refused write) the error names out's failure, for the sink's owner to
// word with the output's name. out is left open for its owner to close.
std::vector<std::string> ConvertInto(Session& session, const ReadOptions& read, const WriteOptions& write,
                                     doc::OutputSink& out);

// The files ConvertToFolder would write for a CSV of the input, in page
// order, found by reading the worksheet without writing anything; none when
// the input cannot be converted, or (read no further) as soon as wanted, if
// given, refuses one.
std::vector<std::string> PageFilesOf(const std::string& input, const std::string& outputDir, const std::string& stem,
                                     const ReadOptions& read, const WriteOptions& write,
                                     const std::function<bool(const std::string&)>& wanted = {});

}  // namespace vwks::api
