#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Who signs each entry of the changelog made of NEWS.md, newest first: MAINTAINER, unless the
# entry names its signer in a line "<!-- signed-by: Full Name <address> -->".
# Usage: news_signers.sh NEWS.md MAINTAINER
awk -v maintainer="$2" '
  /^## [0-9.]+ \([0-9-]+\)$/ {if (entries++) print signer; signer = maintainer; next}
  /^<!-- signed-by: .+ -->$/ && entries {
    signer = $0; sub(/^<!-- signed-by: /, "", signer); sub(/ -->$/, "", signer)
  }
  END {if (entries) print signer}' "$1"
