/*
 * Feeds each record to the hash as a six-byte header followed by its data, and keeps running
 * totals.
 */
#include "support/stream_digest.h"

namespace vwks::test {

void RecordDigest::Add(const host::Record& record) {
    const auto length = static_cast<uint16_t>(record.data.size());
    const uint8_t head[6] = {record.kind,
                             record.subkind,
                             static_cast<uint8_t>(record.count & 0xFF),
                             static_cast<uint8_t>(record.count >> 8),
                             static_cast<uint8_t>(length & 0xFF),
                             static_cast<uint8_t>(length >> 8)};
    // The length in the header separates neighbouring records, so moving data bytes between them
    // changes the digest.
    hash_.Add(head, sizeof head);
    if (!record.data.empty()) hash_.Add(record.data.data(), record.data.size());
    ++records_;
    dataBytes_ += record.data.size();
}

}  // namespace vwks::test
