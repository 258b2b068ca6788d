// SPDX-License-Identifier: MIT
#pragma once

#include "core/output_stream.h"
#include "core/record_writer.h"
#include "core/system.h"

namespace hexconv {

/// The whole program: converts standard input through `writer`, writes everything out and
/// exits with 0, or with the error number or 255 when the run is cut short.
[[noreturn]] void RunFilter(System& system, OutputStream& output, RecordWriter& writer);

}  // namespace hexconv
