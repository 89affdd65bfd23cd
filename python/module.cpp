// The _vwks extension module under the vwks package: the library's Book,
// pages and cells as Python objects, its failures as vwks.Error subclasses.
// Every conversion runs with the GIL released; the library's own lock keeps
// them one at a time.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>

#include "vwks/vwks.h"

namespace py = pybind11;

namespace {

// Sets the four reading options that Python passes; the other members of ReadOptions keep their
// defaults. pybind11 has checked the integers by then: a codepage above 65535 or a negative
// columns fails as a TypeError before this runs.
vwks::ReadOptions OptionsOf(uint16_t codepage, std::optional<std::string> range, unsigned columns, bool formulas) {
    vwks::ReadOptions options;
    options.codePage = codepage;
    options.range = std::move(range);
    options.columns = columns;
    options.formulas = formulas;
    return options;
}

// A text that may hold a file name, as Python's os functions give names:
// bytes that are not UTF-8 become lone surrogates, so that the name can be
// opened again.
py::str FileText(const std::string& text) {
    // The call returns a new reference, which reinterpret_steal below takes over without counting
    // it again. On null the Python error is already set, and error_already_set picks it up. With a
    // UTF-8 file system encoding the byte 0xFF comes out as U+DCFF, which os.fsencode turns back
    // into 0xFF.
    PyObject* decoded = PyUnicode_DecodeFSDefaultAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
    if (decoded == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(decoded);
}

// For lists that may hold file names, such as warnings and output paths. pybind11's own conversion
// of a vector of strings decodes strictly as UTF-8 and would raise on a name that is not. It
// builds Python objects, so the caller must hold the GIL.
py::list FileTexts(const std::vector<std::string>& texts) {
    py::list list;
    for (const std::string& text : texts) list.append(FileText(text));
    return list;
}

// The switch has no default label, so a compiler can warn when an enumerator is added without a
// name here. The return after it catches a value outside the enumeration.
const char* AlignmentName(vwks::Alignment a) {
    switch (a) {
        case vwks::Alignment::Left: return "left";
        case vwks::Alignment::Centre: return "centre";
        case vwks::Alignment::Right: return "right";
        case vwks::Alignment::Other: return "other";
    }
    return "other";
}

// Gives StyleDict its words for the four cell edges; built like AlignmentName, with the return
// after the switch for values outside the enumeration.
const char* LineName(vwks::Line line) {
    switch (line) {
        case vwks::Line::None: return "none";
        case vwks::Line::Grid: return "grid";
        case vwks::Line::Border: return "border";
        case vwks::Line::Double: return "double";
        case vwks::Line::Heavy: return "heavy";
        case vwks::Line::Other: return "other";
    }
    return "other";
}

py::object ColourOf(const std::optional<vwks::Colour>& c) {
    // Both branches are wrapped as py::object because the conditional operator needs one common
    // type, and str and none do not share one by themselves.
    return c ? py::object(py::str(vwks::ColourHex(*c))) : py::object(py::none());
}

// A header or footer as the JSON output has it: left, centre and right lists
// of {"text": ...} or {"field": "page_number" | "date"}; None when absent.
py::object HeaderFooterDict(const vwks::HeaderFooter& hf) {
    // An absent header gives None, while one that is present but empty gives a dict with three
    // empty lists, so Python can tell the two apart.
    if (!hf.present) return py::none();
    py::dict d;
    // The position of a name here is the index into hf.sections: 0 left, 1 centre, 2 right. Both
    // orders have to change together.
    const char* names[3] = {"left", "centre", "right"};
    for (size_t s = 0; s < 3; ++s) {
        py::list pieces;
        for (const vwks::HeaderPiece& p : hf.sections[s]) {
            py::dict piece;
            // A piece gets exactly one key, "text" or "field", so a reader can tell the kinds
            // apart by which key is there.
            switch (p.kind) {
                case vwks::HeaderPiece::Kind::Text: piece["text"] = p.text; break;
                case vwks::HeaderPiece::Kind::PageNumber: piece["field"] = "page_number"; break;
                case vwks::HeaderPiece::Kind::Date: piece["field"] = "date"; break;
            }
            pieces.append(piece);
        }
        d[names[s]] = pieces;
    }
    return d;
}

// Builds a new dict on each call, so changing it in Python leaves the cell as it was. Every key is
// set each time; a missing font, colour or shading is None rather than a missing key.
py::dict StyleDict(const vwks::Style& s) {
    py::dict d;
    if (s.font) {
        py::dict f;
        f["face"] = s.font->face;
        f["family"] = s.font->family;
        f["bold"] = s.font->bold;
        f["italic"] = s.font->italic;
        f["points"] = s.font->points;
        d["font"] = f;
    } else {
        d["font"] = py::none();
    }
    d["colour"] = ColourOf(s.colour);
    d["shading"] = ColourOf(s.shading);
    d["alignment"] = AlignmentName(s.alignment);
    py::dict edges;
    // Must follow the order of Style::edges: index 0 is left, 1 right, 2 top and 3 bottom.
    const char* sides[4] = {"left", "right", "top", "bottom"};
    for (size_t i = 0; i < 4; ++i) edges[sides[i]] = LineName(s.edges[i]);
    d["edges"] = edges;
    d["protected"] = s.isProtected;
    d["hidden"] = s.hidden;
    return d;
}

// The cells of a page as columns for a DataFrame: the row numbers, the
// column letters, and for each column one entry per row: (kind, value) with
// kind "number", "iso", "text" or None for no cell; shown gives the texts.
py::tuple Grid(const vwks::Page& page, bool shown) {
    py::list rows, letters;
    // Sizing the vector this way constructs each py::list by itself, so every column has its own
    // list. Filling it with copies of one py::list would make all columns share a single Python
    // list.
    std::vector<py::list> columns(page.columns.size());
    for (size_t i = 0; i < page.columns.size(); ++i) letters.append(page.columns[i].letter);
    // Slots are counted from the page's first column, not from A: on a page that starts at column
    // 2 (C), a cell in column 4 (E) lands in slot 2. With no columns the 0 is harmless, since
    // there are no slots to fill.
    const uint32_t firstColumn = page.columns.empty() ? 0 : page.columns.front().index;
    for (const vwks::Row& row : page.rows) {
        rows.append(row.number);
        // One slot per column for this row, null where no cell stands. Going through slots gives
        // every column exactly one entry per row, so all column lists end up as long as the list
        // of row numbers.
        std::vector<const vwks::Cell*> at(page.columns.size(), nullptr);
        for (const vwks::Cell& c : row.cells) {
            // The first test keeps the unsigned subtraction from wrapping round, the second drops
            // a cell to the right of the last column. A cell that spans several columns fills only
            // its own slot, and of two cells in one column the later one wins.
            if (c.column >= firstColumn && c.column - firstColumn < at.size()) at[c.column - firstColumn] = &c;
        }
        for (size_t i = 0; i < at.size(); ++i) {
            const vwks::Cell* c = at[i];
            if (c == nullptr) {
                columns[i].append(py::make_tuple(py::none(), py::none()));
            } else if (shown) {
                // When display texts are asked for, every existing cell gives "text", even with an
                // empty string; only a missing cell gives (None, None).
                columns[i].append(py::make_tuple("text", c->text));
            } else if (c->iso) {
                // Tested before the number, so a cell that has both an ISO text and a value is
                // handed over as a date or time and not as its bare number.
                columns[i].append(py::make_tuple("iso", *c->iso));
            } else if (c->value) {
                columns[i].append(py::make_tuple("number", *c->value));
            } else if (!c->text.empty()) {
                columns[i].append(py::make_tuple("text", c->text));
            } else {
                // A cell with neither a value nor a text looks just like no cell at all here.
                columns[i].append(py::make_tuple(py::none(), py::none()));
            }
        }
    }
    py::list data;
    for (py::list& c : columns) data.append(c);
    return py::make_tuple(rows, letters, data);
}

// The keys and their order are those of `vwks identify --json`.
py::dict IdentityDict(const vwks::Identity& id) {
    // Takes any optional: its value converted to Python, or None when it is empty. The explicit
    // py::object gives both branches the same type.
    auto orNone = [](const auto& v) { return v ? py::cast(*v) : py::object(py::none()); };
    py::dict d;
    d["path"] = FileText(id.path);
    d["bytes"] = id.bytes;
    d["version"] = orNone(id.version);
    d["format_id"] = orNone(id.formatId);
    d["protected"] = id.isProtected;
    py::list pages;
    for (size_t i = 0; i < id.pages.size(); ++i) {
        py::dict page;
        // Pages are numbered from 1 here, as in WriteOptions::page, whereas Page.index counts from
        // 0: the page with index 0 is page 1.
        page["page"] = i + 1;
        page["name"] = orNone(id.pages[i]);
        pages.append(page);
    }
    d["pages"] = pages;
    d["extent"] = id.extent.empty() ? py::object(py::none()) : py::object(py::str(id.extent));
    d["named_ranges"] = id.namedRanges;
    d["print_range"] = id.printRange;
    d["cell_records"] = id.cellRecords;
    d["damaged"] = id.damaged;
    char status[8];
    // A 16-bit status such as 0x822A prints as six characters, which with the closing zero takes
    // seven of the eight bytes. The text is used only when the status is not 0; otherwise
    // host_status is None.
    std::snprintf(status, sizeof status, "0x%04X", static_cast<unsigned>(id.hostStatus));
    d["host_status"] = id.hostStatus == 0 ? py::object(py::none()) : py::object(py::str(status));
    d["message"] = FileText(id.message);
    d["exit_code"] = static_cast<int>(id.code);
    return d;
}

}  // namespace

PYBIND11_MODULE(_vwks, m) {
    m.doc() = "The vwks library: Vorlan DOS worksheets read into books of pages and cells.";

    py::register_exception_translator([](std::exception_ptr p) {
        try {
            // Rethrowing is how the type of a stored exception is found. Only vwks::Error is
            // caught here; another type leaves this function and pybind11 offers it to its other
            // translators.
            if (p) std::rethrow_exception(p);
        } catch (const vwks::Error& e) {
            // Imported when a failure is translated and not when this module loads, so _vwks can
            // be loaded before vwks._errors.
            py::object errors = py::module_::import("vwks._errors");
            // error_for receives the exit code and the message and returns a finished exception
            // object. The message goes through FileText because it may hold a file name that is
            // not UTF-8.
            py::object error = errors.attr("error_for")(static_cast<int>(e.Code()), FileText(e.what()));
            // Raises that very object under its own class, so an except clause for a subclass
            // matches. PyErr_SetObject takes its own references, so the local one may go when the
            // handler ends.
            PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
        }
    });

    // Copies the library's help texts into a dict when the module is imported, so that Python code
    // can show the same wording.
    py::dict help;
    help["codepage"] = vwks::help::CODEPAGE;
    help["range"] = vwks::help::RANGE;
    help["columns"] = vwks::help::COLUMNS;
    help["no_formulas"] = vwks::help::NO_FORMULAS;
    m.attr("HELP") = help;
    m.attr("GENERATOR") = vwks::Generator();

    // None of the classes below declares a constructor, and their data members are bound
    // read-only: Python gets these objects from the functions and properties of this module and
    // cannot assign to their fields. Optional members arrive as None when empty.
    py::class_<vwks::Cell>(m, "Cell", "One cell of a page.")
        .def_readonly("address", &vwks::Cell::address, "The cell's address, as \"B3\".")
        .def_readonly("row", &vwks::Cell::row, "The sheet row, from 1.")
        .def_readonly("column", &vwks::Cell::column, "The sheet column, from 0 (0 is \"A\").")
        .def_readonly("span", &vwks::Cell::span, "The columns the cell covers.")
        .def_readonly("value", &vwks::Cell::value, "The number, or None for a label or an empty cell.")
        .def_readonly("text", &vwks::Cell::text, "What the cell shows.")
        .def_readonly("iso", &vwks::Cell::iso,
                      "A date, time or date-time value in ISO 8601 (\"2023-03-15\", \"18:00:00\"), else None.")
        .def_readonly("formula", &vwks::Cell::formula, "The formula's text, or None.")
        .def_property_readonly("format", [](const vwks::Cell& c) { return vwks::FormatKindName(c.format); },
                               "The kind of display format: general, fixed, scientific, currency, percent, "
                               "comma, date, time, text, blank_zeros or bar.")
        .def_readonly("decimals", &vwks::Cell::decimals, "The decimals of the display format.")
        .def_property_readonly("style", [](const vwks::Cell& c) { return StyleDict(c.style); },
                               "Font, colour, shading, alignment, edges, protected and hidden, as a dict.")
        .def("__repr__", [](const vwks::Cell& c) {
            return "<vwks.Cell " + c.address + " " + std::string(py::repr(py::cast(c.text))) + ">";
        });

    // The index counts from sheet column A, not from the first column of the page; Grid relies on
    // this when it matches cells to columns.
    py::class_<vwks::Column>(m, "Column", "One column of a page.")
        .def_readonly("letter", &vwks::Column::letter)
        .def_readonly("index", &vwks::Column::index, "The sheet column, from 0.")
        .def_readonly("width", &vwks::Column::width, "In host units, 1200 to the inch.")
        .def_readonly("hidden", &vwks::Column::hidden)
        .def_property_readonly("format", [](const vwks::Column& c) { return vwks::FormatKindName(c.format); })
        .def_readonly("decimals", &vwks::Column::decimals);

    py::class_<vwks::Row>(m, "Row", "One row of a page that holds cells.")
        .def_readonly("number", &vwks::Row::number, "The sheet row, from 1.")
        .def_readonly("height", &vwks::Row::height)
        .def_readonly("break_before", &vwks::Row::breakBefore)
        .def_property_readonly("cells", [](py::object self) {
            const auto& row = self.cast<const vwks::Row&>();
            py::list cells;
            // Each cell is wrapped in place, not copied, and reference_internal makes it keep self
            // alive. The row keeps its page alive and the page its book in the same way, so a cell
            // stays usable after the caller drops the book. The wrappers point into the vector, so
            // its elements must not move while Python holds them.
            for (const vwks::Cell& c : row.cells) cells.append(py::cast(&c, py::return_value_policy::reference_internal, self));
            return cells;
        });

    py::class_<vwks::Page>(m, "Page", "One page of the worksheet: its name, setup, columns and rows.")
        .def_readonly("index", &vwks::Page::index, "From 0, in the order of the conversion.")
        .def_readonly("name", &vwks::Page::name)
        .def_property_readonly("setup", [](const vwks::Page& p) {
            // The dict is built anew on each access, so changes to it do not reach the page. A
            // size or margin that is not set becomes None through the cast of its optional.
            py::dict d;
            d["orientation"] = p.setup.landscape ? "landscape" : "portrait";
            d["width"] = py::cast(p.setup.width);
            d["height"] = py::cast(p.setup.height);
            d["margin_left"] = py::cast(p.setup.marginLeft);
            d["text_right"] = py::cast(p.setup.textRight);
            d["margin_top"] = py::cast(p.setup.marginTop);
            d["margin_bottom"] = py::cast(p.setup.marginBottom);
            d["header"] = HeaderFooterDict(p.setup.header);
            d["footer"] = HeaderFooterDict(p.setup.footer);
            return d;
        }, "Orientation, page size and margins (host units, 1200 to the inch; None: the default), header "
           "and footer (left, centre, right lists of {\"text\": ...} or {\"field\": \"page_number\" | "
           "\"date\"}; None: none).")
        .def_property_readonly("columns", [](py::object self) {
            const auto& page = self.cast<const vwks::Page&>();
            py::list list;
            // Wrapped in place and tied to the page, as the cells are to their row.
            for (const vwks::Column& c : page.columns) list.append(py::cast(&c, py::return_value_policy::reference_internal, self));
            return list;
        })
        .def_property_readonly("rows", [](py::object self) {
            const auto& page = self.cast<const vwks::Page&>();
            py::list list;
            for (const vwks::Row& r : page.rows) list.append(py::cast(&r, py::return_value_policy::reference_internal, self));
            return list;
        })
        .def("cell", [](py::object self, const std::string& address) -> py::object {
            const auto& page = self.cast<const vwks::Page&>();
            // A cell that is found is a view into the page and keeps the page alive. The empty
            // cell made further down belongs to no page and is moved into an object that Python
            // owns.
            if (const vwks::Cell* c = page.FindCell(address)) {
                return py::cast(c, py::return_value_policy::reference_internal, self);
            }
            // No cell there: an empty one at the address.
            vwks::Cell empty;
            std::string upper = address;
            // toupper is defined only for values of unsigned char and EOF, so a negative char has
            // to be converted first.
            for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            empty.address = upper;
            // Splits the address at its first digit. From here on the parse checks nothing itself:
            // it counts on letters A to Z followed by digits, with at least one of each. Without a
            // digit, substr would throw std::out_of_range, and without a letter the column would
            // wrap round below 0.
            const size_t digits = upper.find_first_of("0123456789");
            empty.row = static_cast<uint32_t>(std::stoul(upper.substr(digits)));
            uint32_t column = 0;
            // Reads the letters as base 26 with digits from 1 to 26, then takes 1 off to count
            // from 0. "B3" gives 2 and so column 1, row 3; "AB12" gives 1, then 1 x 26 + 2 = 28,
            // and so column 27, row 12.
            for (size_t i = 0; i < digits; ++i) column = column * 26 + static_cast<uint32_t>(upper[i] - 'A' + 1);
            empty.column = column - 1;
            return py::cast(std::move(empty));
        }, py::arg("address"),
           "The cell at an address such as \"B3\"; an empty cell (value None, text \"\") where the page holds "
           "none. A malformed address raises vwks.UsageError.")
        .def("_grid", &Grid, py::arg("shown"))
        .def("__repr__", [](const vwks::Page& p) {
            return "<vwks.Page " + std::to_string(p.index) + " " + std::string(py::repr(py::cast(p.name))) + ">";
        });

    py::class_<vwks::NamedRange>(m, "NamedRange", "One entry of the worksheet's named-range table.")
        .def_readonly("index", &vwks::NamedRange::index, "0 is the active range.")
        .def_readonly("name", &vwks::NamedRange::name)
        .def_readonly("a1", &vwks::NamedRange::a1, "The cells, as \"B3:B5\".")
        .def_readonly("range", &vwks::NamedRange::range, "The cells with their pages where the worksheet has them.")
        .def_readonly("first_row", &vwks::NamedRange::firstRow)
        .def_readonly("last_row", &vwks::NamedRange::lastRow)
        .def_readonly("first_column", &vwks::NamedRange::firstColumn)
        .def_readonly("last_column", &vwks::NamedRange::lastColumn)
        .def_readonly("first_page", &vwks::NamedRange::firstPage)
        .def_readonly("last_page", &vwks::NamedRange::lastPage)
        .def_readonly("converted", &vwks::NamedRange::converted, "Whether the book holds this range.")
        .def("__repr__", [](const vwks::NamedRange& r) {
            return "<vwks.NamedRange " + std::string(py::repr(py::cast(r.name))) + " " + r.a1 + ">";
        });

    py::class_<vwks::Book>(m, "Book", "A worksheet read into memory.")
        .def_readonly("source", &vwks::Book::source, "The file's name.")
        .def_readonly("version", &vwks::Book::version, "The worksheet's version: 1 or 2.")
        .def_readonly("format_id", &vwks::Book::formatId, "The host format id it was opened with.")
        .def_readonly("code_page", &vwks::Book::codePage)
        .def_readonly("formulas", &vwks::Book::formulas, "Whether formula texts were read.")
        .def_readonly("warnings", &vwks::Book::warnings, "What could not be carried, in the command's words.")
        .def_property_readonly("anomalies", [](const vwks::Book& b) {
            py::list list;
            for (const vwks::Anomaly& a : b.anomalies) {
                py::dict d;
                d["record"] = a.record;
                d["reason"] = a.reason;
                list.append(d);
            }
            return list;
        }, "Records of the conversion that could not be placed: record index and reason.")
        .def_property_readonly("pages", [](py::object self) {
            const auto& book = self.cast<const vwks::Book&>();
            py::list list;
            // The book is the root of the chain of references: pages, rows and cells all point
            // into the one Book object and hold it in memory as long as any of them is in use.
            for (const vwks::Page& p : book.pages) list.append(py::cast(&p, py::return_value_policy::reference_internal, self));
            return list;
        })
        .def_property_readonly("named_ranges", [](py::object self) {
            const auto& book = self.cast<const vwks::Book&>();
            py::list list;
            for (const vwks::NamedRange& r : book.namedRanges) list.append(py::cast(&r, py::return_value_policy::reference_internal, self));
            return list;
        })
        .def("_write", [](const vwks::Book& book, const std::string& format, std::optional<size_t> page) {
            // Only the format and the page (from 1) come from Python; everything else, such as the
            // CSV settings and the limit on the output's size, keeps the defaults of WriteOptions.
            vwks::WriteOptions options;
            const auto f = vwks::FormatByName(format);
            if (!f) throw vwks::Error(vwks::EXIT_USAGE, "no output format \"" + format + "\"");
            options.format = *f;
            options.page = page;
            // Collects the whole output in memory before any of it reaches Python, so a failure
            // part way raises and returns no partial bytes.
            std::ostringstream out;
            {
                // Write works on C++ data alone, so other Python threads may run meanwhile. The
                // inner block ends the release before the bytes object is made, which needs the
                // GIL again.
                py::gil_scoped_release unlocked;
                vwks::Write(book, options, out);
            }
            // Bytes and not str, because an XLSX workbook is binary.
            return py::bytes(std::move(out).str());
        }, py::arg("format"), py::arg("page") = py::none())
        .def("__repr__", [](const vwks::Book& b) {
            return "<vwks.Book " + std::string(py::repr(py::cast(b.source))) + " version " +
                   std::to_string(b.version) + ", " + std::to_string(b.pages.size()) + " page(s)>";
        });

    m.def("_read_path", [](const std::string& path, uint16_t codepage, std::optional<std::string> range,
                           unsigned columns, bool formulas) {
        const vwks::ReadOptions options = OptionsOf(codepage, std::move(range), columns, formulas);
        // Declared after the options are complete and destroyed on return, before pybind11 turns
        // the Book into a Python object. An exception also takes the GIL back while it unwinds,
        // before the translator builds the Python error.
        py::gil_scoped_release unlocked;
        return vwks::Read(path, options);
    });
    m.def("_read_bytes", [](py::bytes data, const std::string& source, uint16_t codepage,
                            std::optional<std::string> range, unsigned columns, bool formulas) {
        const vwks::ReadOptions options = OptionsOf(codepage, std::move(range), columns, formulas);
        std::string_view view = data;
        // ReadBytes gets a vector, so the data is copied out of the Python object while the GIL is
        // still held. After that the reading touches nothing that belongs to Python.
        std::vector<uint8_t> bytes(view.begin(), view.end());
        py::gil_scoped_release unlocked;
        return vwks::ReadBytes(bytes, options, source);
    });
    m.def("_identify", [](const std::string& path, uint16_t codepage) {
        vwks::ReadOptions options;
        options.codePage = codepage;
        // Declared outside the block so that it outlives the release: IdentityDict creates Python
        // objects and has to run with the GIL held.
        vwks::Identity id;
        {
            py::gil_scoped_release unlocked;
            id = vwks::Identify(path, options);
        }
        return IdentityDict(id);
    });
    m.def("_convert", [](const std::string& input, const std::string& output, std::optional<std::string> to,
                         std::optional<size_t> page, uint16_t codepage, std::optional<std::string> range,
                         unsigned columns, bool formulas) {
        const vwks::ReadOptions options = OptionsOf(codepage, std::move(range), columns, formulas);
        std::optional<vwks::WriteOptions> write;
        // With neither a format nor a page, write stays empty and ConvertFile takes the format
        // from the extension of output itself.
        if (to || page) {
            write.emplace();
            // A page alone also needs the format settled here, because filled-in options carry one
            // and its default is Text. For page 2 and "out.csv", leaving this out would write
            // plain text into the CSV file.
            const std::optional<vwks::OutputFormat> f = to ? vwks::FormatByName(*to) : vwks::FormatByExtension(output);
            if (!f) {
                throw vwks::Error(vwks::EXIT_USAGE, to ? "no output format \"" + *to + "\""
                                                       : "cannot tell the format of " + output + " from its extension");
            }
            write->format = *f;
            write->page = page;
        }
        std::vector<std::string> warnings;
        {
            py::gil_scoped_release unlocked;
            warnings = vwks::ConvertFile(input, output, options, write);
        }
        // Built only after the block above has taken the GIL back.
        return FileTexts(warnings);
    });
    m.def("_convert_to_folder", [](const std::string& input, const std::string& folder, const std::string& stem,
                                   const std::string& to, std::optional<size_t> page, uint16_t codepage,
                                   std::optional<std::string> range, unsigned columns, bool formulas) {
        const vwks::ReadOptions options = OptionsOf(codepage, std::move(range), columns, formulas);
        vwks::WriteOptions write;
        const std::optional<vwks::OutputFormat> f = vwks::FormatByName(to);
        // The format must be named here, since a folder and a stem have no extension to tell it
        // from.
        if (!f) throw vwks::Error(vwks::EXIT_USAGE, "no output format \"" + to + "\"");
        write.format = *f;
        write.page = page;
        std::vector<std::string> files, warnings;
        {
            py::gil_scoped_release unlocked;
            warnings = vwks::ConvertToFolder(input, folder, stem, options, write, files);
        }
        // Warnings first, then the paths that ConvertToFolder put into files. Both go through
        // FileTexts, so a path that is not UTF-8 can still be opened from Python.
        return py::make_tuple(FileTexts(warnings), FileTexts(files));
    });
    m.def("_formats", [] {
        py::list names;
        // Asks the library for its list, so a format added there appears here without a change, in
        // the same order.
        for (vwks::OutputFormat f : vwks::OutputFormats()) names.append(vwks::FormatName(f));
        return names;
    });
}
