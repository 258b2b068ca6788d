// SPDX-License-Identifier: MIT
#include "core/record_builder.h"

namespace hexconv {

void RecordBuilder::FlushRecord() {
  if (recordCount_ > 0) {
    writer_.WriteDataRecord(
        recordAddress_, std::span(recordBuffer_.data(), static_cast<std::size_t>(recordCount_)));
  }
  recordCount_ = 0;
  recordAddress_ = currentAddress_;
}

}  // namespace hexconv
