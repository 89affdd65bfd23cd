// The vwks library: reads worksheets of the Vorlan DOS worksheet format
// (versions 1 and 2) into documents and writes them as the vwks command does.
//
//   vwks::Book book = vwks::Read("old.wks");
//   const vwks::Cell* cell = book.pages[0].FindCell("B3");
//   vwks::Write(book, {.format = vwks::OutputFormat::Csv}, std::cout);
//
// Failures throw vwks::Error, whose Code() is the command's exit code.
//
// One conversion at a time: the filter keeps its state per process, so the
// library runs every conversion (Read, ReadBytes, Identify, ConvertFile)
// under one process-wide lock. Calls from several threads are safe; they
// wait for each other. For conversions in parallel, use processes.
#pragma once

#include "vwks/book.h"
#include "vwks/error.h"
#include "vwks/exit_codes.h"
#include "vwks/options.h"
#include "vwks/read.h"
#include "vwks/write.h"
