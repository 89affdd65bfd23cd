// The layer map of docs/layers.txt: draws it as an SVG picture, and checks
// that the committed picture is the one the map draws and that every
// #include of the sources keeps to it.
//
//   vwks_layers svg LAYERS                 writes the picture to standard output
//   vwks_layers check LAYERS SVG ROOT      exit 1, with the reasons, when the
//                                          picture or an include breaks the map
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One line of the map. The name is the key by which uses, the boxes of the picture and the
// messages refer to a layer; folders claim source files and prefixes claim include paths, so Owner
// can place both ends of an include.
struct Layer {
    std::string name;
    int row = 0;
    std::vector<std::string> folders;   // relative to the root
    std::vector<std::string> prefixes;  // include paths that reach it
    std::set<std::string> uses;         // layers it may include
    std::string what;
};

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Strips spaces and tabs only. Text with nothing else in it returns early, because substr would
// throw on a start of npos.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Reads one layer a line from five fields parted by bars: name, row, folders, prefixes, and uses
// with an optional description. Blank lines and lines starting with # are skipped. On false,
// layers may already hold the lines read before a bad one, so callers must not go on with it.
bool ReadLayers(const std::string& path, std::vector<Layer>& layers) {
    std::ifstream in(path);
    if (!in) return false;
    for (std::string line; std::getline(in, line);) {
        if (Trim(line).empty() || Trim(line)[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream parts(line);
        // getline yields nothing after a bar that ends the line, so a|1|b|c| counts as four fields
        // and is refused, while a blank after the last bar makes an empty fifth.
        for (std::string f; std::getline(parts, f, '|');) fields.push_back(Trim(f));
        if (fields.size() != 5) {
            std::cerr << path << ": not five fields: " << line << "\n";
            return false;
        }
        Layer layer;
        layer.name = fields[0];
        layer.row = std::stoi(fields[1]);
        layer.folders = Words(fields[2]);
        layer.prefixes = Words(fields[3]);
        // The first double dash parts the uses from the description: "core text -- shared types"
        // gives the uses core and text and the description "shared types". Without dashes, npos
        // makes substr take the whole field as uses.
        const size_t dashes = fields[4].find("--");
        for (const std::string& use : Words(fields[4].substr(0, dashes))) layer.uses.insert(use);
        if (dashes != std::string::npos) layer.what = Trim(fields[4].substr(dashes + 2));
        layers.push_back(layer);
    }
    return !layers.empty();
}

// Makes text fit to stand between SVG tags. Quotes pass unchanged, so the result suits element
// content and not attribute values.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// Splits text into lines of at most width characters, at spaces.
std::vector<std::string> Wrap(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& word : Words(text)) {
        // The 1 is the space that would join the word to the line. A word longer than width is not
        // split; the test for an empty line keeps a blank line from being pushed ahead of it.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

struct Box {
    int x = 0, y = 0, width = 0;
};

constexpr int kPictureWidth = 760;
constexpr int kMargin = 20;
constexpr int kGap = 16;
// From the top of one row to the top of the next; less kBoxHeight, this leaves 30 units between
// rows for the arrows.
constexpr int kRowHeight = 90;
constexpr int kBoxHeight = 60;

// Places the boxes first, then draws arrows, then boxes over them, so a line that crosses a box is
// hidden behind it. Rows, boxes and uses sit in ordered containers, so the same map gives the same
// text each time, which the check command needs for its exact comparison.
std::string Svg(const std::vector<Layer>& layers) {
    std::map<int, std::vector<size_t>> rows;
    for (size_t i = 0; i < layers.size(); ++i) rows[layers[i].row].push_back(i);
    std::map<std::string, Box> boxes;
    // Counts the rows in use, not their numbers: rows 1, 5 and 9 of the map are drawn as 0, 1 and
    // 2, without gaps.
    int rowIndex = 0;
    for (const auto& [row, members] : rows) {
        const int n = static_cast<int>(members.size());
        // The boxes of a row share what margins and gaps leave: three boxes get (760 - 40 - 32) /
        // 3 = 229 units each, and the second starts at 20 + 229 + 16 = 265.
        const int width = (kPictureWidth - 2 * kMargin - (n - 1) * kGap) / n;
        for (int k = 0; k < n; ++k) {
            Box box;
            box.x = kMargin + k * (width + kGap);
            box.y = kMargin + rowIndex * kRowHeight;
            box.width = width;
            boxes[layers[members[static_cast<size_t>(k)]].name] = box;
        }
        ++rowIndex;
    }
    // The last row adds only its box, not a full row step: three rows give 40 + 2 * 90 + 60 = 280.
    // ReadLayers refuses an empty map, so there is at least one row.
    const int height = 2 * kMargin + (rowIndex - 1) * kRowHeight + kBoxHeight;

    std::ostringstream out;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kPictureWidth << "\" height=\""
        << height << "\" viewBox=\"0 0 " << kPictureWidth << " " << height
        << "\" font-family=\"sans-serif\">\n"
        << "<defs><marker id=\"arrow\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" "
           "markerWidth=\"8\" markerHeight=\"8\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" "
           "fill=\"#444\"/></marker></defs>\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    // An arrow for each include that the others do not already imply.
    for (const Layer& from : layers) {
        for (const std::string& to : from.uses) {
            // If A uses B and C, and B uses C, the arrow from A to C is left out. Only one layer
            // in between is looked for, so a longer chain hides an arrow only where the map also
            // lists a use that shortcuts it.
            bool implied = false;
            for (const Layer& via : layers)
                if (via.name != to && from.uses.count(via.name) && via.uses.count(to)) implied = true;
            // A use that names no layer of the map gets no arrow. The test must come before
            // boxes[to], which would otherwise add an empty box under that name.
            if (implied || !boxes.count(to)) continue;
            const Box& a = boxes[from.name];
            const Box& b = boxes[to];
            out << "<line x1=\"" << a.x + a.width / 2 << "\" y1=\"" << a.y + kBoxHeight
                << "\" x2=\"" << b.x + b.width / 2 << "\" y2=\"" << b.y
                << "\" stroke=\"#444\" stroke-width=\"1.5\" marker-end=\"url(#arrow)\"/>\n";
        }
    }
    for (const Layer& layer : layers) {
        const Box& box = boxes[layer.name];
        out << "<rect x=\"" << box.x << "\" y=\"" << box.y << "\" width=\"" << box.width
            << "\" height=\"" << kBoxHeight
            << "\" rx=\"6\" fill=\"#eef3fb\" stroke=\"#35598f\" stroke-width=\"1.5\"/>\n";
        std::string folders;
        for (const std::string& f : layer.folders) folders += (folders.empty() ? "" : " ") + f + "";
        out << "<text x=\"" << box.x + 10 << "\" y=\"" << box.y + 20
            << "\" font-size=\"14\" font-weight=\"bold\">" << Escape(layer.name)
            << "</text>\n<text x=\"" << box.x + box.width - 10 << "\" y=\"" << box.y + 20
            << "\" font-size=\"11\" text-anchor=\"end\" fill=\"#35598f\">" << Escape(folders)
            << "</text>\n";
        // Allows about six units a character at this font size, within 10 units of padding on each
        // side: a box 229 wide takes 209 / 6 = 34 characters a line.
        const size_t chars = static_cast<size_t>(std::max(20, (box.width - 20) / 6));
        int y = box.y + 40;
        for (const std::string& line : Wrap(layer.what, chars)) {
            // Lines sit at 40 and 54 below the top of the box, and 54 is the limit, so two lines
            // are shown and the rest of the description is dropped.
            if (y > box.y + kBoxHeight - 6) break;
            out << "<text x=\"" << box.x + 10 << "\" y=\"" << y << "\" font-size=\"11\">"
                << Escape(line) << "</text>\n";
            y += 14;
        }
    }
    out << "</svg>\n";
    return out.str();
}

// The layer a path (of a source file, or of an include) belongs to: the one
// whose folder or prefix is the longest that the path starts with.
const Layer* Owner(const std::vector<Layer>& layers, const std::string& path, bool byFolder) {
    const Layer* owner = nullptr;
    size_t longest = 0;
    for (const Layer& layer : layers) {
        for (const std::string& start : byFolder ? layer.folders : layer.prefixes) {
            // A folder must end at a path separator, so the folder "doc" does not claim
            // "docs/a.cpp". An include prefix is matched as plain leading text and needs its own
            // slash to be as strict.
            const bool inside = path.compare(0, start.size(), start) == 0 &&
                                (!byFolder || path.size() == start.size() || path[start.size()] == '/');
            // Strictly longer, so of equal matches the first in map order wins, and an empty start
            // never matches. The result points into layers and lasts only as long as that vector
            // is unchanged.
            if (inside && start.size() > longest) {
                owner = &layer;
                longest = start.size();
            }
        }
    }
    return owner;
}

// Returns the number of includes that break the map, each reported on standard error. Only uses
// listed directly count: if A uses B and B uses C, A still needs C in its own list to include it.
// A folder that does not exist adds no files and no error.
int CheckIncludes(const std::vector<Layer>& layers, const std::filesystem::path& root) {
    int broken = 0;
    std::set<std::string> seen;
    for (const Layer& layer : layers) {
        for (const std::string& folder : layer.folders) {
            const std::filesystem::path start = root / folder;
            std::vector<std::filesystem::path> files;
            if (std::filesystem::is_regular_file(start)) {
                files.push_back(start);
            } else if (std::filesystem::is_directory(start)) {
                for (const auto& entry : std::filesystem::recursive_directory_iterator(start))
                    if (entry.is_regular_file()) files.push_back(entry.path());
            }
            for (const std::filesystem::path& file : files) {
                const std::string ext = file.extension().string();
                if (ext != ".h" && ext != ".cpp" && ext != ".c") continue;
                const std::string relative = std::filesystem::relative(file, root).string();
                // Folders may nest or repeat, so a file can be reached twice; it is checked once.
                // Its layer comes from Owner and not from the loop, so the deepest matching folder
                // decides.
                if (!seen.insert(relative).second) continue;
                const Layer* self = Owner(layers, relative, true);
                if (self == nullptr) continue;
                std::ifstream in(file);
                int number = 0;
                for (std::string line; std::getline(in, line);) {
                    ++number;
                    const std::string text = Trim(line);
                    if (text.rfind("#include", 0) != 0) continue;
                    const size_t open = text.find_first_of("\"<");
                    const size_t close = text.find_first_of("\">", open + 1);
                    if (open == std::string::npos || close == std::string::npos) continue;
                    const std::string target = text.substr(open + 1, close - open - 1);
                    const Layer* used = Owner(layers, target, false);
                    // Includes that no prefix claims, such as standard headers, are let through.
                    // Comparing pointers is enough for the same layer, since both come from the
                    // same vector.
                    if (used == nullptr || used == self || self->uses.count(used->name)) continue;
                    std::cerr << relative << ":" << number << ": the " << self->name
                              << " layer includes " << target << " of the " << used->name
                              << " layer\n";
                    ++broken;
                }
            }
        }
    }
    return broken;
}

}  // namespace

// Exits with 2 for wrong arguments or an unusable map, which sets these apart from the 1 of a
// failed check.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<Layer> layers;
    if (args.size() == 2 && args[0] == "svg") {
        if (!ReadLayers(args[1], layers)) return 2;
        std::cout << Svg(layers);
        return 0;
    }
    if (args.size() == 4 && args[0] == "check") {
        if (!ReadLayers(args[1], layers)) return 2;
        std::ifstream in(args[2]);
        std::stringstream committed;
        // A picture that can't be opened leaves committed empty, which differs from any drawn
        // picture and so counts as a failure. The includes are checked first either way, so one
        // run reports both kinds.
        committed << in.rdbuf();
        int failures = CheckIncludes(layers, args[3]);
        if (committed.str() != Svg(layers)) {
            std::cerr << args[2] << " is not the picture of " << args[1]
                      << ": redraw it with vwks_layers svg\n";
            ++failures;
        }
        if (failures == 0) std::cout << "layers: picture and includes keep to the map\n";
        return failures == 0 ? 0 : 1;
    }
    std::cerr << "usage: vwks_layers svg LAYERS | vwks_layers check LAYERS SVG ROOT\n";
    return 2;
}
