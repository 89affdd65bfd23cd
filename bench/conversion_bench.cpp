// The whole conversion over generated worksheets, against its floor.
//
// Every position of a sheet's extent becomes a 1090-byte cell record that
// the host receives, so no converter of this interface can be faster than
// one walk over the file's records plus the writing of the records it must
// produce. Each iteration here converts the sheet (open, run, close, through
// the reference host, records counted where the filter wrote them, neither
// copied nor kept) and then measures that floor over the same bytes with the
// same host services: the records are read header by header (one 4-byte read
// each, as the filter reads them) and their bodies skipped to the end of the
// file, then the same sequence of records (kind, subkind, length, count, as the
// conversion wrote them) is filled, written through the write service and
// zeroed. The data buffer is zero before each record, so a record is
// filled by writing its nonzero bytes (runs of them, each with the short gaps
// of zeros inside it, as a builder writes whole fields): what any builder of
// these records must write, no more (its zero bytes need no write) and no
// less. After the write the record's length goes back to zero through the
// host's zero service, as the interface has every filter do.
//
// Beside that bench floor stand two more, timed in the same iterations:
//   the design floor  the bench floor plus what any filter of this interface
//                     must also do: go to each cell's record (the file keeps
//                     its cells column by column, the output wants them row
//                     by row: one set-position a cell), read its body, call
//                     the character service once per label character, and
//                     make both texts of every number (the width-21 text of
//                     the number block and the shown text) with a reference
//                     formatter, std::to_chars;
//   the physical floor  the file's bytes read once and the output records
//                     copied out and zeroed, at memory
//                     speed, with no service.
//
// Counters of each conversion benchmark:
//   floor_ratio      conversion time / bench floor time, summed over the iterations
//   design_floor_ratio, physical_floor_ratio  the same against the other floors
//   ns_per_position  conversion time per position of the extent
//   floor_ns_per_position, design_floor_ns_per_position,
//   physical_floor_ns_per_position
//   floor_walk_ns, floor_writes_ns  the bench floor's two parts, per position
//   design_cells_ns, design_characters_ns, design_texts_ns  what the design
//                    floor adds to it, per position
//   items_per_second positions converted per second
//   peak_rss_kb      the process's peak resident memory during the conversion
//   peak_growth_kb   that peak less the resident memory just before it began
//   heap_held_bytes  heap bytes in use after the run less those in use before
//                    the open: the WorkArea, the pool and the host's account
//                    of them
//   pool_bytes       bytes of the filter's pool blocks held after the run
//   records, output_bytes  what the conversion wrote
//   calls_reads, calls_skips, calls_positions (get and set), calls_characters,
//   calls_writes     host service calls of one conversion, per position
//   floor_calls_reads, floor_calls_skips, floor_calls_writes  the same of
//                    the bench floor
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/host_interface.h"
#include "driver/record_opcodes.h"
#include "host/reference_host.h"
#include "support/bench_sheets.h"

namespace {

using vwks::test::BenchSheet;
using Clock = std::chrono::steady_clock;

// The shape of one record the conversion wrote.
struct Shape {
    uint8_t kind;
    uint8_t subkind;
    uint16_t length;
    uint16_t count;
    uint32_t layout;  // its written runs, an index into Prepared::layouts
};

// A stretch of a record's data that holds its nonzero bytes.
struct Run {
    uint16_t at;
    uint16_t length;
};

struct Layout {
    uint32_t first;
    uint32_t count;
};

// Zero bytes between two nonzero ones that a builder writes anyway, as part
// of its fields, rather than going around them.
constexpr size_t kRunGap = 16;

// The runs of a record's data that a builder must write on the zero buffer:
// its nonzero bytes, with gaps of fewer than kRunGap zero bytes between them
// written through. Each run is one word: its offset, then its length.
void WrittenRuns(const std::vector<uint8_t>& data, std::vector<uint32_t>& runs) {
    runs.clear();
    size_t at = 0;
    while (at < data.size()) {
        if (data[at] == 0) {
            ++at;
            continue;
        }
        size_t end = at + 1, zeros = 0;
        for (size_t i = end; i < data.size() && zeros < kRunGap; ++i) {
            if (data[i] != 0) {
                end = i + 1;
                zeros = 0;
            } else {
                ++zeros;
            }
        }
        runs.push_back(static_cast<uint32_t>(at << 16 | (end - at)));
        at = end;
    }
}

// One cell record of the file, for the design floor.
struct CellBody {
    uint32_t offset;      // of the body
    uint16_t length;
    uint16_t opcode;
    uint16_t characters;  // a label's characters
};

// A sheet generated once, with the records its conversion writes.
struct Prepared {
    BenchSheet sheet;
    std::vector<Shape> shapes;
    // The distinct written runs of the records: layout i is the runs from
    // layouts[i].first, layouts[i].count of them.
    std::vector<Run> runs;
    std::vector<Layout> layouts;
    std::vector<CellBody> cells;
    size_t cellHeader = 5;  // bytes before a cell's value: 5, or 6 on version 2
    uint64_t outputBytes = 0;
    uint16_t status = 0;
};

// Resident memory figures of this process from /proc/self/status, in kB.
uint64_t StatusField(const char* field) {
    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (file == nullptr) return 0;
    char line[256];
    uint64_t value = 0;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            value = std::strtoull(line + n + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(file);
    return value;
}

// Starts the peak resident memory (VmHWM) again from the present size.
void ResetPeakMemory() {
    std::FILE* file = std::fopen("/proc/self/clear_refs", "w");
    if (file == nullptr) return;
    std::fputs("5", file);
    std::fclose(file);
}

// Bytes of the blocks the filter holds other than its WorkArea: the pool.
uint64_t PoolBytes(vwks::host::Conversion& conversion) {
    void* workArea = vwks::LoadField<void*>(conversion.DriverBlock(), vwks::DB_WORK_AREA);
    std::map<const void*, uint16_t> live;
    for (const vwks::host::MemoryEvent& event : conversion.MemoryEvents()) {
        if (event.status != 0) continue;
        if (event.allocate)
            live[event.block] = event.size;
        else
            live.erase(event.block);
    }
    uint64_t bytes = 0;
    for (const auto& [block, size] : live)
        if (block != workArea) bytes += size;
    return bytes;
}

const Prepared& Prepare(const std::string& key, BenchSheet (*make)(uint16_t, uint16_t),
                        uint16_t a, uint16_t b) {
    static std::map<std::string, std::unique_ptr<Prepared>> cache;
    auto found = cache.find(key);
    if (found != cache.end()) return *found->second;
    auto prepared = std::make_unique<Prepared>();
    prepared->sheet = make(a, b);
    // The host's log of character codes would grow with the sheet.
    prepared->sheet.settings.keepCharacterCodes = false;
    vwks::host::Conversion conversion(prepared->sheet.settings);
    conversion.SetInputBytes(prepared->sheet.bytes);
    Prepared* p = prepared.get();
    std::map<std::vector<uint32_t>, uint32_t> layoutIndex;
    std::vector<uint32_t> runs;
    conversion.SetRecordSink([p, &layoutIndex, &runs](const vwks::host::Record& record) {
        WrittenRuns(record.data, runs);
        auto entry = layoutIndex.find(runs);
        if (entry == layoutIndex.end()) {
            entry = layoutIndex.emplace(runs, static_cast<uint32_t>(p->layouts.size())).first;
            p->layouts.push_back(Layout{static_cast<uint32_t>(p->runs.size()),
                                        static_cast<uint32_t>(runs.size())});
            for (const uint32_t run : runs)
                p->runs.push_back(Run{static_cast<uint16_t>(run >> 16), static_cast<uint16_t>(run)});
        }
        p->shapes.push_back(Shape{record.kind, record.subkind,
                                  static_cast<uint16_t>(record.data.size()), record.count,
                                  entry->second});
        p->outputBytes += record.data.size();
        return uint16_t{0};
    });
    p->status = conversion.ConvertAll();
    p->cellHeader = p->sheet.settings.formatId == 838 ? 6 : 5;
    const std::vector<uint8_t>& bytes = p->sheet.bytes;
    for (size_t at = 0; at + 4 <= bytes.size();) {
        const auto opcode = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
        const auto length = static_cast<uint16_t>(bytes[at + 2] | bytes[at + 3] << 8);
        const size_t body = at + 4;
        if (body + length > bytes.size() || opcode == vwks::REC_EOF) break;
        if (opcode >= vwks::REC_BLANK && opcode <= vwks::REC_FORMULA) {
            uint16_t characters = 0;
            if (opcode == vwks::REC_LABEL && length > p->cellHeader + 1)
                characters = bytes[body + p->cellHeader + 1];
            p->cells.push_back(CellBody{static_cast<uint32_t>(body), length, opcode, characters});
        }
        at = body + length;
    }
    return *cache.emplace(key, std::move(prepared)).first->second;
}

struct ConversionFigures {
    double seconds = 0;
    uint64_t records = 0;
    uint64_t poolBytes = 0;
    uint64_t peakKb = 0;
    uint64_t growthKb = 0;
    int64_t heapHeld = 0;
    uint16_t status = 0;
    vwks::host::ServiceCounts calls;  // the host services the conversion called
};

ConversionFigures TimeConversion(const Prepared& prepared) {
    ConversionFigures figures;
    vwks::host::Conversion conversion(prepared.sheet.settings);
    conversion.SetInputBytes(prepared.sheet.bytes);
    uint64_t records = 0;
    conversion.SetRecordViewSink([&records](const vwks::host::RecordView&) {
        ++records;
        return uint16_t{0};
    });
    ResetPeakMemory();
    const uint64_t before = StatusField("VmRSS");
    const auto heapBefore = static_cast<int64_t>(mallinfo2().uordblks);

    const auto start = Clock::now();
    uint16_t status = conversion.Open();
    if (status == 0) status = conversion.Run();
    const auto ran = Clock::now();
    figures.peakKb = StatusField("VmHWM");
    figures.heapHeld = static_cast<int64_t>(mallinfo2().uordblks) - heapBefore;
    figures.poolBytes = PoolBytes(conversion);
    const auto closing = Clock::now();
    const uint16_t closed = conversion.Close();
    const auto end = Clock::now();

    figures.seconds = std::chrono::duration<double>((ran - start) + (end - closing)).count();
    figures.growthKb = figures.peakKb > before ? figures.peakKb - before : 0;
    figures.records = records;
    figures.status = status != 0 ? status : closed;
    figures.calls = conversion.Counts();
    return figures;
}

// The parts of the floors, timed one after the other over the same bytes
// and the same record shapes: the bench floor is walk + writes, the design
// floor adds cells, characters and texts.
struct FloorParts {
    double walk = 0;        // every record header read, every body skipped
    double cells = 0;       // a set-position to each cell record, its body read
    double characters = 0;  // the character service, once per label character
    double texts = 0;       // two texts of every number, by std::to_chars
    double writes = 0;      // every record's runs filled, the record written, its length zeroed by the zero service
    vwks::host::ServiceCounts calls;  // the host services the bench floor called
    double Bench() const { return walk + writes; }
    double Design() const { return walk + cells + characters + texts + writes; }
};

FloorParts TimeFloors(const Prepared& prepared) {
    vwks::host::Conversion conversion(prepared.sheet.settings);
    conversion.SetInputBytes(prepared.sheet.bytes);
    conversion.SetRecordViewSink([](const vwks::host::RecordView&) { return uint16_t{0}; });
    conversion.Activate();

    uint8_t* driverBlock = conversion.DriverBlock();
    const uint8_t* services = vwks::LoadField<uint8_t*>(driverBlock, vwks::DB_SERVICES);
    const auto handle = vwks::LoadField<uint64_t>(driverBlock, vwks::DB_FILE_HANDLE);
    uint8_t* header = vwks::LoadField<uint8_t*>(driverBlock, vwks::DB_OUTPUT_RECORD);
    uint8_t* data = vwks::LoadField<uint8_t*>(header, vwks::OR_DATA);
    const auto skip = vwks::LoadField<vwks::SkipFn>(services, vwks::HS_SKIP);
    const auto write = vwks::LoadField<vwks::WriteRecordFn>(services, vwks::HS_WRITE_RECORD);
    const auto zero = vwks::LoadField<vwks::ZeroFn>(services, vwks::HS_ZERO);
    const auto setPosition =
        vwks::LoadField<vwks::SetPositionFn>(services, vwks::HS_SET_POSITION);
    const auto readDword = vwks::LoadField<vwks::ReadDwordFn>(services, vwks::HS_READ_DWORD);
    const auto readByte = vwks::LoadField<vwks::ReadByteFn>(services, vwks::HS_READ_BYTE);
    const auto character = vwks::LoadField<vwks::CharacterFn>(services, vwks::HS_CHARACTER);
    const uint8_t* file = prepared.sheet.bytes.data();
    const size_t valueAt = prepared.cellHeader;
    uint64_t sink = 0;
    char text[64];
    FloorParts parts;

    // Each record header is one 4-byte read (opcode, then length), as the
    // filter reads it; the body is skipped.
    auto t0 = Clock::now();
    for (;;) {
        uint32_t opcodeAndLength = 0;
        if (readDword(handle, &opcodeAndLength) != 0) break;
        const auto opcode = static_cast<uint16_t>(opcodeAndLength & 0xFFFF);
        int32_t left = static_cast<int32_t>(opcodeAndLength >> 16);
        while (left > 0) {
            const int32_t piece = left > 32767 ? 32767 : left;
            skip(handle, static_cast<int16_t>(piece));
            left -= piece;
        }
        if (opcode == vwks::REC_EOF) break;
    }
    auto t1 = Clock::now();
    parts.walk = std::chrono::duration<double>(t1 - t0).count();
    const vwks::host::ServiceCounts walkCalls = conversion.Counts();

    for (const CellBody& cell : prepared.cells) {
        setPosition(handle, cell.offset, 1);
        size_t at = 0;
        for (; at + 4 <= cell.length; at += 4) {
            uint32_t four = 0;
            readDword(handle, &four);
            sink += four;
        }
        for (; at < cell.length; ++at) {
            uint8_t one = 0;
            readByte(handle, &one);
            sink += one;
        }
    }
    t0 = Clock::now();
    parts.cells = std::chrono::duration<double>(t0 - t1).count();

    for (const CellBody& cell : prepared.cells) {
        if (cell.opcode != vwks::REC_LABEL) continue;
        const uint8_t* label = file + cell.offset + valueAt + 2;
        for (uint16_t k = 0; k < cell.characters && valueAt + 2 + k < cell.length; ++k)
            sink += character(driverBlock, label[k]);
    }
    t1 = Clock::now();
    parts.characters = std::chrono::duration<double>(t1 - t0).count();

    for (const CellBody& cell : prepared.cells) {
        if (cell.opcode == vwks::REC_LABEL || cell.opcode == vwks::REC_BLANK) continue;
        const uint8_t* value = file + cell.offset + valueAt;
        double number = 0;
        if (cell.opcode == vwks::REC_INTEGER) {
            int16_t integer = 0;
            std::memcpy(&integer, value, sizeof integer);
            number = integer;
        } else {
            std::memcpy(&number, value, sizeof number);
        }
        char* const end = text + sizeof text;
        sink += static_cast<uint64_t>(
            std::to_chars(text, end, number, std::chars_format::general, 15).ptr - text);
        sink += static_cast<uint64_t>(
            std::to_chars(text, end, number, std::chars_format::fixed, 2).ptr - text);
    }
    t0 = Clock::now();
    parts.texts = std::chrono::duration<double>(t0 - t1).count();
    benchmark::DoNotOptimize(sink);

    for (const Shape& shape : prepared.shapes) {
        const Layout layout = prepared.layouts[shape.layout];
        const Run* const runs = prepared.runs.data() + layout.first;
        header[vwks::OR_KIND] = shape.kind;
        header[vwks::OR_SUBKIND] = shape.subkind;
        vwks::StoreField<uint16_t>(header, vwks::OR_COUNT, shape.count);
        for (uint32_t i = 0; i < layout.count; ++i)
            std::memset(data + runs[i].at, 0x5A, runs[i].length);
        write(driverBlock, shape.subkind, shape.length, shape.count);
        if (shape.length != 0) zero(data, shape.length);
    }
    t1 = Clock::now();
    parts.writes = std::chrono::duration<double>(t1 - t0).count();
    parts.calls = walkCalls;
    parts.calls.writes = conversion.Counts().writes;
    benchmark::DoNotOptimize(data[0]);
    return parts;
}

// The physical floor: the file's bytes read once, each record's bytes copied
// out and zeroed, with no host service. One clearing of the whole length costs
// less than clearing only the runs a record wrote, piece by piece.
double TimePhysicalFloor(const Prepared& prepared) {
    const std::vector<uint8_t>& bytes = prepared.sheet.bytes;
    std::vector<uint8_t> data(vwks::OUTPUT_DATA_SIZE, 0), copy(vwks::OUTPUT_DATA_SIZE, 0);
    const auto start = Clock::now();
    uint64_t sum = 0;
    size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + at, sizeof word);
        sum += word;
    }
    for (; at < bytes.size(); ++at) sum += bytes[at];
    for (const Shape& shape : prepared.shapes) {
        benchmark::DoNotOptimize(data.data());
        std::memcpy(copy.data(), data.data(), shape.length);
        benchmark::ClobberMemory();
        std::memset(data.data(), 0, shape.length);
    }
    const auto end = Clock::now();
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(copy.data());
    return std::chrono::duration<double>(end - start).count();
}

void RunSheet(benchmark::State& state, const Prepared& prepared) {
    if (prepared.status != 0) {
        state.SkipWithError("the sheet does not convert");
        return;
    }
    double conversionSeconds = 0, physicalSeconds = 0;
    FloorParts floors;
    ConversionFigures last;
    vwks::host::ServiceCounts floorCalls;
    uint64_t peakKb = 0, growthKb = 0;
    for (auto _ : state) {
        last = TimeConversion(prepared);
        if (last.status != 0) {
            state.SkipWithError("the conversion failed");
            return;
        }
        const FloorParts parts = TimeFloors(prepared);
        floorCalls = parts.calls;
        floors.walk += parts.walk;
        floors.cells += parts.cells;
        floors.characters += parts.characters;
        floors.texts += parts.texts;
        floors.writes += parts.writes;
        physicalSeconds += TimePhysicalFloor(prepared);
        state.SetIterationTime(last.seconds);
        conversionSeconds += last.seconds;
        if (last.peakKb > peakKb) peakKb = last.peakKb;
        if (last.growthKb > growthKb) growthKb = last.growthKb;
    }
    const double positions = static_cast<double>(prepared.sheet.positions);
    const double iterations = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(prepared.sheet.positions));
    const double perPosition = 1e9 / (positions * iterations);
    state.counters["floor_ratio"] = conversionSeconds / floors.Bench();
    state.counters["design_floor_ratio"] = conversionSeconds / floors.Design();
    state.counters["physical_floor_ratio"] = conversionSeconds / physicalSeconds;
    state.counters["ns_per_position"] = conversionSeconds * perPosition;
    state.counters["floor_ns_per_position"] = floors.Bench() * perPosition;
    state.counters["design_floor_ns_per_position"] = floors.Design() * perPosition;
    state.counters["physical_floor_ns_per_position"] = physicalSeconds * perPosition;
    // The parts of the floors, per position.
    state.counters["floor_walk_ns"] = floors.walk * perPosition;
    state.counters["floor_writes_ns"] = floors.writes * perPosition;
    state.counters["design_cells_ns"] = floors.cells * perPosition;
    state.counters["design_characters_ns"] = floors.characters * perPosition;
    state.counters["design_texts_ns"] = floors.texts * perPosition;
    state.counters["positions"] = positions;
    state.counters["peak_rss_kb"] = static_cast<double>(peakKb);
    state.counters["peak_growth_kb"] = static_cast<double>(growthKb);
    state.counters["pool_bytes"] = static_cast<double>(last.poolBytes);
    state.counters["heap_held_bytes"] = static_cast<double>(last.heapHeld);
    state.counters["records"] = static_cast<double>(last.records);
    state.counters["output_bytes"] = static_cast<double>(prepared.outputBytes);
    state.counters["input_bytes"] = static_cast<double>(prepared.sheet.bytes.size());
    // Host service calls a position, of one conversion and of the bench floor.
    auto perPositionOf = [positions](uint32_t calls) { return calls / positions; };
    const vwks::host::ServiceCounts& calls = last.calls;
    state.counters["calls_reads"] = perPositionOf(calls.reads);
    state.counters["calls_skips"] = perPositionOf(calls.skips);
    state.counters["calls_positions"] = perPositionOf(calls.getPositions + calls.setPositions);
    state.counters["calls_characters"] = perPositionOf(calls.characters);
    state.counters["calls_writes"] = perPositionOf(calls.writes);
    state.counters["floor_calls_reads"] = perPositionOf(floorCalls.reads);
    state.counters["floor_calls_skips"] = perPositionOf(floorCalls.skips);
    state.counters["floor_calls_writes"] = perPositionOf(floorCalls.writes);
    state.SetLabel(prepared.sheet.name);
}

BenchSheet Numbers(uint16_t rows, uint16_t) { return vwks::test::NumberSheet(rows); }
BenchSheet Labels(uint16_t rows, uint16_t) { return vwks::test::LabelSheet(rows); }
BenchSheet Formulas(uint16_t rows, uint16_t) { return vwks::test::FormulaSheet(rows); }
BenchSheet Styles(uint16_t pages, uint16_t rows) { return vwks::test::StyleSheet(pages, rows); }
BenchSheet Sparse(uint16_t rows, uint16_t) { return vwks::test::SparseSheet(rows); }

void BM_ConvertNumbers(benchmark::State& state) {
    RunSheet(state, Prepare("numbers", Numbers, 8192, 0));
}
void BM_ConvertLabels(benchmark::State& state) {
    RunSheet(state, Prepare("labels", Labels, 8192, 0));
}
void BM_ConvertFormulas(benchmark::State& state) {
    RunSheet(state, Prepare("formulas", Formulas, 8192, 0));
}
void BM_ConvertStyles(benchmark::State& state) {
    RunSheet(state, Prepare("styles", Styles, 8, 2048));
}
void BM_ConvertSparse(benchmark::State& state) {
    RunSheet(state, Prepare("sparse", Sparse, 8192, 0));
}
// The label sheet (numbers, labels that spill and repeat, attribute records)
// at 64 columns by 16, 160, 1600 and 16384 rows.
void BM_ConvertSweep(benchmark::State& state) {
    const auto rows = static_cast<uint16_t>(state.range(0));
    RunSheet(state, Prepare("sweep" + std::to_string(rows), Labels, rows, 0));
}

// At least two seconds of conversions each, so that the large sheets take
// several iterations.
constexpr double kMinTime = 2.0;

BENCHMARK(BM_ConvertNumbers)->UseManualTime()->MinTime(kMinTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertLabels)->UseManualTime()->MinTime(kMinTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertFormulas)->UseManualTime()->MinTime(kMinTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertStyles)->UseManualTime()->MinTime(kMinTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertSparse)->UseManualTime()->MinTime(kMinTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertSweep)
    ->ArgName("rows")
    ->Arg(16)
    ->Arg(160)
    ->Arg(1600)
    ->Arg(16384)
    ->UseManualTime()
    ->MinTime(kMinTime)
    ->Unit(benchmark::kMillisecond);

}  // namespace
