// The conversion's failures. Every host read stores its status in status,
// so a failure would be lost to the next good read: the first failure of a
// read, a position or skip service, or a block request is kept apart in
// readFailure, and the first failed write in outputStatus (by the emitter).
// What an entry returns is formed from the three in one place.
#pragma once

#include <cstdint>

#include "driver/status_codes.h"
#include "driver/work_area.h"

namespace vwks {

// Keeps failure, a nonzero status of the host's or of the filter's own, as
// the first failure, unless one is kept already.
inline void KeepFailure(WorkArea& wa, uint16_t failure) {
    if (failure != 0 && wa.reader.readFailure == 0) wa.reader.readFailure = failure;
}

// Keeps status as the first failure unless it is 0 or STATUS_END_OF_DATA,
// which only ends a pass.
inline void KeepStatus(WorkArea& wa) {
    if (wa.reader.status != STATUS_END_OF_DATA) KeepFailure(wa, wa.reader.status);
}

// The entries whose result EntryResult forms.
enum class Entry { Open, Conversion };

// What an entry returns. The open ranks the first failed read before the
// status its header pass ended with (STATUS_PROTECTED_FILE) and that before
// a failed write of its settings records; the conversion ranks the host's
// failed write first, since the host's output is then what failed, then the
// first failed read, then the status the pass ended with. STATUS_END_OF_DATA
// is success.
inline uint16_t EntryResult(const WorkArea& wa, Entry entry) {
    const uint16_t status = wa.reader.status == STATUS_END_OF_DATA ? uint16_t{0} : wa.reader.status;
    if (entry == Entry::Open) {
        if (wa.reader.readFailure != 0) return wa.reader.readFailure;
        return status != 0 ? status : wa.outputStatus;
    }
    if (wa.outputStatus != 0) return wa.outputStatus;
    if (wa.reader.readFailure != 0) return wa.reader.readFailure;
    return status;
}

}  // namespace vwks
