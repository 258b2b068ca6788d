// SPDX-License-Identifier: MIT
#include "core/record_builder.h"

namespace hexconv {

// Passes the gathered bytes to the writer; with none it writes nothing, yet still moves the
// record's start to the current address.
void RecordBuilder::FlushRecord() {
  const auto count = static_cast<std::size_t>(recordCount_);
  if (count > 0) {
    const auto bytes = std::span(recordBuffer_.data(), count);
    // Digits go along only when digitBytes_ matches the whole record, since 2 * count of them are
    // read.
    if (digitBytes_ == count) {
      writer_.WriteDataRecordFromDigits(recordAddress_, bytes,
                                        std::span(recordDigits_.data(), 2 * count));
    } else {
      writer_.WriteDataRecord(recordAddress_, bytes);
    }
  }
  recordCount_ = 0;
  digitBytes_ = 0;
  recordAddress_ = currentAddress_;
}

}  // namespace hexconv
