// SPDX-License-Identifier: MIT
// srecconv: a byte listing on standard input to Motorola S-records on standard output.

#include "core/run_filter.h"
#include "platform/standard_system.h"
#include "srec/s_record_writer.h"

int main() { hexconv::RunFilter<hexconv::SRecordWriter>(hexconv::OpenStandardSystem()); }
