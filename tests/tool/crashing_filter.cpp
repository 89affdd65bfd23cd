// A filter for the tests of the command's worker processes: it hands every
// call to the real filter and then misbehaves on a file that names a range
// CRASH (it dies on SIGSEGV), EXIT (it ends the process with status 0) or
// HANG (it waits for a signal, so a test can stop a run half-way).
// With $VWKS_TEST_PID_LOG set, each open appends the process id to that file.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Entry = uint16_t (*)(uint8_t*);

Entry RealEntry() {
    static Entry entry = [] {
        void* library = dlopen(VWKS_REAL_FILTER, RTLD_NOW | RTLD_LOCAL);
        void* symbol = library != nullptr ? dlsym(library, "WcvtDrvrInitFr") : nullptr;
        Entry e = nullptr;
        std::memcpy(&e, &symbol, sizeof e);
        return e;
    }();
    return entry;
}

// True when an entry of the published named-range table has this name.
bool NamesRange(const uint8_t* driverBlock, const char* wanted) {
    uint8_t* table = nullptr;
    uint16_t count = 0;
    std::memcpy(&table, driverBlock + 98, sizeof table);
    std::memcpy(&count, driverBlock + 106, sizeof count);
    for (uint16_t i = 0; table != nullptr && i < count; ++i) {
        uint16_t* name = nullptr;
        std::memcpy(&name, table + 16 * i, sizeof name);
        size_t k = 0;
        while (name != nullptr && k < 16 && wanted[k] != '\0' && name[k] == static_cast<uint8_t>(wanted[k])) ++k;
        if (name != nullptr && wanted[k] == '\0' && (k == 16 || name[k] == 0)) return true;
    }
    return false;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) uint16_t WcvtDrvrInitFr(uint8_t* driverBlock) {
    if (const char* log = std::getenv("VWKS_TEST_PID_LOG")) {
        const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            char line[32];
            const int n = std::snprintf(line, sizeof line, "%d\n", static_cast<int>(getpid()));
            if (write(fd, line, static_cast<size_t>(n)) < 0) {}
            close(fd);
        }
    }
    Entry real = RealEntry();
    if (real == nullptr) return 0x2008;
    const uint16_t status = real(driverBlock);
    if (NamesRange(driverBlock, "CRASH")) {
        // A sanitizer build catches SIGSEGV itself and exits; the worker must
        // die of the signal as a release build would.
        signal(SIGSEGV, SIG_DFL);
        raise(SIGSEGV);
    }
    if (NamesRange(driverBlock, "EXIT")) _exit(0);
    if (NamesRange(driverBlock, "HANG")) pause();
    return status;
}
