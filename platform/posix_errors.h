// SPDX-License-Identifier: MIT
#pragma once

#include <cerrno>

#include "core/system.h"

namespace hexconv {

/// What a failed read or write means, from its errno: EINTR is a signal that came first, so
/// the call may be made again; a full disk, a file at its size limit and a used-up disk quota
/// are all a full disk to the user (101 for a file); anything else is a failure with that
/// error number.
constexpr IoResult PosixFailure(int error) {
  switch (error) {
    case EINTR:
      return {IoStatus::Interrupted, 0, error};
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return {IoStatus::NoSpace, 0, error};
    default:
      return {IoStatus::Failed, 0, error};
  }
}

}  // namespace hexconv
