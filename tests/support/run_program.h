// SPDX-License-Identifier: MIT
#pragma once

#include "core/convert_listing.h"
#include "core/run_filter.h"
#include "tests/support/fake_system.h"

namespace hexconv {

/// A program run on a fake system, giving its exit status.
using FakeProgram = int (*)(FakeSystem&);

/// Runs a whole program with `Writer` on `system`, by `Path`, and returns its exit status.
template <class Writer, ReadPath Path = ReadPath::WholeBlock>
int RunProgram(FakeSystem& system) {
  try {
    RunFilter<Writer, Path>(system);
  } catch (const ExitCalled& exit) {
    return exit.status;
  }
}

}  // namespace hexconv
