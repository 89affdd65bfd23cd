#include "display/date_format.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "display/serial_date.h"
#include "driver/emitter.h"
#include "driver/host_interface.h"
#include "driver/output_records.h"

namespace vwks {

constexpr const char* DateTemplates[9] = {
    "1-%3-5",     // 0x0804  day-Mon-yy
    "1-%3",       // 0x180B  day-Mon
    "%3-5",       // 0x2804  Mon-yy
    "8:%9:%& 0",  // 0x3806  h:mm:ss am
    "8:%9 0",     // 0x4806  h:mm am
    "%2/%1/5",    // 0x5802  mm/dd/yy
    "%2/%1",      // 0x680A  mm/dd
    "7:%9:%& 0",  // 0x780C  hh:mm:ss am, 24-hour clock
    "7:%9 0",     // 0x880C  hh:mm am, 24-hour clock
};

namespace {

// Units the data buffer holds.
constexpr uint16_t kTextUnits = OUTPUT_DATA_SIZE / 2;
// Room the digits service may take: ten digits of a 32-bit value and its 0.
constexpr uint16_t kDigitsRoom = 11;
constexpr uint8_t kLongestMonthName = 99;
constexpr uint8_t kShortMonthName = 3;

// What one code of a template writes. A "%" is no step of its own: it
// makes the step after it padded (or its month name short).
enum DateStepKind : uint8_t {
    kStepCharacter,     // arg: the template byte, through the character service
    kStepNoon,          // "am" or "pm"
    kStepMonthName,     // arg: the most characters of the name
    kStepNumber,        // arg: the record field
    kStepPaddedNumber,  // arg: the record field, "0" before a value below 10
    kStepHour12,        // the hour on the 12-hour clock
    kStepPaddedHour12,
};

struct DateStep {
    DateStepKind kind;
    uint8_t arg;
};

// The step of a template code, pad telling whether a "%" came before it.
constexpr DateStep StepOf(char code, bool pad) {
    switch (code) {
        case '0': return {kStepNoon, 0};
        case '3': return {kStepMonthName, pad ? kShortMonthName : kLongestMonthName};
        case '1': return {pad ? kStepPaddedNumber : kStepNumber, DT_DAY};
        case '2': return {pad ? kStepPaddedNumber : kStepNumber, DT_MONTH};
        case '5': return {kStepPaddedNumber, DT_YEAR_OF_CENTURY};
        case '7': return {pad ? kStepPaddedNumber : kStepNumber, DT_HOUR};
        case '8': return {pad ? kStepPaddedHour12 : kStepHour12, 0};
        case '9': return {kStepPaddedNumber, DT_MINUTE};
        case '&': return {kStepPaddedNumber, DT_SECOND};
        default: return {kStepCharacter, static_cast<uint8_t>(code)};
    }
}

// The codes that show a date (day, month, month name or year).
constexpr bool ShowsDate(char code) {
    return code == '1' || code == '2' || code == '3' || code == '5';
}

// Steps a table template takes at most: one a byte.
constexpr unsigned kMaxDateSteps = 9;

struct DateProgram {
    DateStep steps[kMaxDateSteps] = {};
    uint8_t count = 0;
    bool showsDate = false;
};

consteval DateProgram ProgramOf(const char* dateTemplate) {
    DateProgram program;
    bool pad = false;
    for (const char* p = dateTemplate; *p != 0; ++p) {
        if (*p == '%') {
            pad = true;
            continue;
        }
        if (ShowsDate(*p)) program.showsDate = true;
        // A template longer than the table's steps does not build.
        program.steps[program.count++] = StepOf(*p, pad);
        pad = false;
    }
    return program;
}

struct DatePrograms {
    DateProgram byIndex[kDateTemplateCount];
};

consteval DatePrograms MakeDatePrograms() {
    DatePrograms programs{};
    for (unsigned i = 0; i < kDateTemplateCount; ++i) programs.byIndex[i] = ProgramOf(DateTemplates[i]);
    return programs;
}

constexpr DatePrograms kDatePrograms = MakeDatePrograms();

// The 16-bit text being built in the data buffer, never past its end, with
// the host's character and digits services looked up once for the text.
struct UnitText {
    uint8_t* data;
    CharacterFn character;
    DigitsFn digits;
    uint16_t count = 0;

    void Put(uint16_t unit) {
        if (count < kTextUnits) {
            StoreField<uint16_t>(data, 2u * count, unit);
            ++count;
        }
    }
    void PutCharacter(uint8_t code) { Put(character(gBindings.driverBlock, code)); }
    // A number through the host's digits service, a "0" before a value
    // below 10 when padded.
    void PutNumber(uint32_t value, bool pad) {
        if (pad && value < 10) Put('0');
        if (count > kTextUnits - kDigitsRoom) return;
        digits(value, reinterpret_cast<uint16_t*>(data + 2u * count), 10);
        for (uint16_t i = 0; i < kDigitsRoom - 1; ++i) {
            if (LoadField<uint16_t>(data, 2u * count) == 0) break;
            ++count;
        }
    }
};

UnitText StartText() {
    return UnitText{OutputData(), HostService<CharacterFn>(HS_CHARACTER), HostService<DigitsFn>(HS_DIGITS)};
}

// The name of the record's month, at most limit characters. A month outside
// 1-12, or a name the host did not supply, writes nothing.
void PutMonthName(UnitText& text, const uint8_t* record, unsigned limit) {
    const uint8_t month = record[DT_MONTH];
    if (month < 1 || month > 12) return;
    const auto* name = LoadField<const uint8_t*>(record, DT_MONTH_NAMES + 8u * (month - 1u));
    if (name == nullptr) return;
    for (unsigned i = 0; i < limit; ++i) {
        const auto unit = LoadField<uint16_t>(name, 2u * i);
        if (unit == 0) break;
        text.Put(unit);
    }
}

// Writes one step's text. Each field is read from the record when its step
// comes, after the host calls of the steps before it.
inline void RunStep(UnitText& text, const uint8_t* record, DateStep step) {
    switch (step.kind) {
        case kStepCharacter: text.PutCharacter(step.arg); break;
        case kStepNoon:
            text.Put(record[DT_HOUR] < 12 ? 'a' : 'p');
            text.Put('m');
            break;
        case kStepMonthName: PutMonthName(text, record, step.arg); break;
        case kStepNumber: text.PutNumber(record[step.arg], false); break;
        case kStepPaddedNumber: text.PutNumber(record[step.arg], true); break;
        case kStepHour12: text.PutNumber((record[DT_HOUR] + 11u) % 12u + 1u, false); break;
        case kStepPaddedHour12: text.PutNumber((record[DT_HOUR] + 11u) % 12u + 1u, true); break;
    }
}

// The same for a step known when the filter is built.
template <DateStep Step>
[[gnu::always_inline]] inline void RunKnownStep(UnitText& text, const uint8_t* record) {
    if constexpr (Step.kind == kStepCharacter) {
        text.PutCharacter(Step.arg);
    } else if constexpr (Step.kind == kStepNoon) {
        text.Put(record[DT_HOUR] < 12 ? 'a' : 'p');
        text.Put('m');
    } else if constexpr (Step.kind == kStepMonthName) {
        PutMonthName(text, record, Step.arg);
    } else if constexpr (Step.kind == kStepNumber || Step.kind == kStepPaddedNumber) {
        text.PutNumber(record[Step.arg], Step.kind == kStepPaddedNumber);
    } else {
        text.PutNumber((record[DT_HOUR] + 11u) % 12u + 1u, Step.kind == kStepPaddedHour12);
    }
}

void EmitDateText(WorkArea& wa, const UnitText& text) {
    if (text.count > 0) {
        EmitRecord(wa, OUT_TEXT, 0, static_cast<uint16_t>(2 * text.count), text.count);
    }
}

// The text of DateTemplates[Index], its steps one after the other.
template <unsigned Index>
void WriteTemplateText(WorkArea& wa, const uint8_t* record) {
    UnitText text = StartText();
    [&]<size_t... Step>(std::index_sequence<Step...>) {
        (RunKnownStep<kDatePrograms.byIndex[Index].steps[Step]>(text, record), ...);
    }(std::make_index_sequence<kDatePrograms.byIndex[Index].count>{});
    EmitDateText(wa, text);
}

using TemplateWriter = void (*)(WorkArea& wa, const uint8_t* record);

constexpr TemplateWriter kTemplateWriters[kDateTemplateCount] = {
    WriteTemplateText<0>, WriteTemplateText<1>, WriteTemplateText<2>,
    WriteTemplateText<3>, WriteTemplateText<4>, WriteTemplateText<5>,
    WriteTemplateText<6>, WriteTemplateText<7>, WriteTemplateText<8>,
};

// Splits the value into the host's record. False when there is no text:
// the value has no day and no time, or the template shows a date and the
// value lies outside the calendar's range (rather than show the date split
// for an earlier cell).
bool SplitForTemplate(uint8_t* record, const double& value, bool showsDate) {
    if (!std::isfinite(value)) return false;
    return SplitSerialDate(record, value) || !showsDate;
}

}  // namespace

void FormatDateTime(WorkArea& wa, const double& value, const char* dateTemplate) {
    bool showsDate = false;
    for (const char* p = dateTemplate; *p != 0; ++p) showsDate = showsDate || ShowsDate(*p);
    uint8_t* record = HostDateTimeRecord();
    if (!SplitForTemplate(record, value, showsDate)) return;

    // The template is taken a step at a time, as its table form is.
    UnitText text = StartText();
    bool pad = false;
    for (const char* p = dateTemplate; *p != 0; ++p) {
        if (*p == '%') {
            pad = true;
            continue;
        }
        const DateStep step = StepOf(*p, pad);
        RunStep(text, record, step);
        pad = false;
    }
    EmitDateText(wa, text);
}

void FormatDateTimeAt(WorkArea& wa, const double& value, unsigned templateIndex) {
    if (templateIndex >= kDateTemplateCount) return;
    const DateProgram& program = kDatePrograms.byIndex[templateIndex];
    uint8_t* record = HostDateTimeRecord();
    if (!SplitForTemplate(record, value, program.showsDate)) return;
    kTemplateWriters[templateIndex](wa, record);
}

}  // namespace vwks
