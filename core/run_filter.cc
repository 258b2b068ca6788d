// SPDX-License-Identifier: MIT
#include "core/run_filter.h"

#include "core/convert_listing.h"
#include "core/listing_reader.h"
#include "core/record_builder.h"

namespace hexconv {

// Runs one conversion from `system` through `writer`, then ends the process instead of returning.
void RunFilter(System& system, OutputStream& output, RecordWriter& writer) {
  RecordBuilder builder(writer);
  ListingReader reader(system, output);
  ConvertListing(reader, builder);
  // Must come before Exit, which does not return to write out what is still buffered.
  output.Flush(locations::LastWriteOut);
  system.Exit(0);
}

}  // namespace hexconv
