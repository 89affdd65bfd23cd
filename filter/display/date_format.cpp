#include "display/date_format.h"

#include <cmath>

#include "display/serial_date.h"
#include "driver/emitter.h"
#include "driver/host_interface.h"
#include "driver/output_records.h"

namespace vwks {

const char* const DateTemplates[9] = {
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
constexpr int kLongestMonthName = 99;
constexpr int kShortMonthName = 3;

// The 16-bit text being built in the data buffer, never past its end.
struct UnitText {
    uint8_t* data;
    uint16_t count = 0;

    void Put(uint16_t unit) {
        if (count < kTextUnits) {
            StoreField<uint16_t>(data, 2u * count, unit);
            ++count;
        }
    }
    // A number through the host's digits service, a "0" before a value
    // below 10 when padded.
    void PutNumber(uint32_t value, bool pad) {
        if (pad && value < 10) Put('0');
        if (count > kTextUnits - kDigitsRoom) return;
        HostDigits(value, reinterpret_cast<uint16_t*>(data + 2u * count));
        for (uint16_t i = 0; i < kDigitsRoom - 1; ++i) {
            if (LoadField<uint16_t>(data, 2u * count) == 0) break;
            ++count;
        }
    }
};

// The templates that show a date (day, month, month name or year).
bool ShowsDate(const char* dateTemplate) {
    for (const char* p = dateTemplate; *p != 0; ++p) {
        if (*p == '1' || *p == '2' || *p == '3' || *p == '5') return true;
    }
    return false;
}

// The name of the record's month, at most limit characters. A month outside
// 1-12, or a name the host did not supply, writes nothing.
void PutMonthName(UnitText& text, const uint8_t* record, int limit) {
    const uint8_t month = record[DT_MONTH];
    if (month < 1 || month > 12) return;
    const auto* name = LoadField<const uint8_t*>(record, DT_MONTH_NAMES + 8u * (month - 1u));
    if (name == nullptr) return;
    for (int i = 0; i < limit; ++i) {
        const auto unit = LoadField<uint16_t>(name, 2u * static_cast<unsigned>(i));
        if (unit == 0) break;
        text.Put(unit);
    }
}

}  // namespace

void FormatDateTime(WorkArea& wa, const double& value, const char* dateTemplate) {
    // Infinities and not-a-number are no day and no time: no text.
    if (!std::isfinite(value)) return;
    uint8_t* record = HostDateTimeRecord();
    // Outside the calendar's range a date template shows nothing rather than
    // the date split for an earlier cell.
    if (!SplitSerialDate(record, value) && ShowsDate(dateTemplate)) return;

    UnitText text{OutputData()};
    bool pad = false;
    for (const char* p = dateTemplate; *p != 0; ++p) {
        const char code = *p;
        if (code == '%') {
            pad = true;
            continue;
        }
        const uint8_t hour = record[DT_HOUR];
        switch (code) {
            case '0':
                text.Put(hour < 12 ? 'a' : 'p');
                text.Put('m');
                break;
            case '3':
                PutMonthName(text, record, pad ? kShortMonthName : kLongestMonthName);
                break;
            case '1': text.PutNumber(record[DT_DAY], pad); break;
            case '2': text.PutNumber(record[DT_MONTH], pad); break;
            case '5': text.PutNumber(record[DT_YEAR_OF_CENTURY], true); break;
            case '7': text.PutNumber(hour, pad); break;
            case '8': text.PutNumber((hour + 11u) % 12u + 1u, pad); break;
            case '9': text.PutNumber(record[DT_MINUTE], true); break;
            case '&': text.PutNumber(record[DT_SECOND], true); break;
            default: text.Put(HostCharacter(static_cast<uint8_t>(code))); break;
        }
        pad = false;
    }
    if (text.count > 0) {
        EmitRecord(wa, OUT_TEXT, 0, static_cast<uint16_t>(2 * text.count), text.count);
    }
}

}  // namespace vwks
