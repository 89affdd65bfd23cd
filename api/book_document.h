// What a Book keeps for the renderers: the document model it was copied from.
#pragma once

#include "document/document.h"
#include "vwks/book.h"

namespace vwks {

struct Book::Document {
    doc::Document model;
};

}  // namespace vwks

namespace vwks::api {

// The Book of a document: every page, row and cell copied out of the model,
// which the Book keeps for the renderers.
Book MakeBook(doc::Document document, std::vector<std::string> warnings);

}  // namespace vwks::api
