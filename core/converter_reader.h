// SPDX-License-Identifier: MIT
#pragma once

#include "core/input_file.h"
#include "core/listing_reader.h"
#include "core/location.h"
#include "core/output_stream.h"

namespace hexconv {

/// The converters' way for a ListingReader of standard input to stop: a failed read or a break
/// ends the run through the output stream, as every failure of theirs does. Their reader is
/// `ListingReader reader(input, output)`.
class EndOfRun {
 public:
  explicit EndOfRun(OutputStream& output) : output_(output) {}

  static constexpr bool HearsBreaks = true;

  [[noreturn]] void Failed(int errorNumber, Location where) { output_.Fail(errorNumber, where); }
  [[noreturn]] void Interrupted() { output_.Interrupt(); }

 private:
  OutputStream& output_;
};

ListingReader(InputFile&, OutputStream&)->ListingReader<EndOfRun>;

}  // namespace hexconv
