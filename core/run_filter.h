// SPDX-License-Identifier: MIT
#pragma once

#include "core/address_sanitizer.h"
#include "core/convert_listing.h"
#include "core/converter_reader.h"
#include "core/listing_reader.h"
#include "core/output_stream.h"
#include "core/record_builder.h"
#include "core/record_writer.h"
#include "core/system.h"

// The whole run is made inline in main: as a call of its own it ran slower on a large
// listing, with the same instructions laid out elsewhere. Not under AddressSanitizer, which
// lifts the guards on the stack where the call was, as before any call that does not return;
// nor for coverage, where inside a test's try block each call would count as a branch.
#if defined(HEXCONV_ADDRESS_SANITIZER) || defined(HEXCONV_COVERAGE)
#define HEXCONV_INLINE_RUN inline  // NOLINT(cppcoreguidelines-macro-usage)
#else
#define HEXCONV_INLINE_RUN [[gnu::always_inline]] inline  // NOLINT(cppcoreguidelines-macro-usage)
#endif

namespace hexconv {

/// The whole program: converts standard input through a `Writer` into standard output,
/// writes everything out and exits with 0, or with the error number or 255 when the run is
/// cut short. The programs take the whole-block path; tests hold it to the line-by-line one.
template <RecordWriter Writer, ReadPath Path = ReadPath::WholeBlock>
[[noreturn]] HEXCONV_INLINE_RUN void RunFilter(System& system) {
  // The stream lives here, not in the caller: before a call that does not return,
  // AddressSanitizer lifts the guards around everything on the stack, and the caller's
  // buffer would go unguarded for the whole run.
  OutputStream output(system);
  Writer writer(output);
  RecordBuilder builder(writer);
  ListingReader reader(system, output);
  ConvertListing<Path>(reader, builder);
  output.Flush(locations::LastWriteOut);
  system.Exit(0);
}

}  // namespace hexconv
