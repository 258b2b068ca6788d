#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A manual page renders with no warning at all.
set -u
warnings=$(groff -man -t -ww -z "$1" 2>&1)
if [ -n "$warnings" ]; then
  echo "FAIL: $1"
  echo "$warnings"
  exit 1
fi
echo "$1: no warnings"
