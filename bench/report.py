# SPDX-License-Identifier: MIT
"""Prints the benchmark's ratios from what bench/run.sh left in the folder given."""

import glob
import json
import os
import re
import sys

import statistics

work = sys.argv[1]
# Every run of every round, by command.
times = {}
for path in sorted(glob.glob(os.path.join(work, "times-*.json"))):
    for result in json.load(open(path))["results"]:
        times.setdefault(result["command"], []).extend(result["times"])


def mean(name):
    """The median wall time: a run slowed by the machine's other work does not move it."""
    return statistics.median(times[name])


def counted(program, name, pattern):
    text = open(os.path.join(work, "%s.%s.%s" % (program, name, pattern[0]))).read()
    return int(re.search(pattern[1], text).group(1).replace(",", ""))


INSTRUCTIONS = ("callgrind", r"Collected : ([0-9,]+)")
ALLOCATIONS = ("memcheck", r"total heap usage: ([0-9,]+) allocs")

listing_bytes = os.path.getsize(os.path.join(work, "image16.lst"))
print("%-9s %-22s %-22s %-14s %-28s %-20s %-16s" % (
    "", "4 MiB listing / floor", "262 KB listing / floor", "empty / floor",
    "in-step floor: 4 MiB, 262 KB", "4 MiB: / objcopy, / srec_cat", "instr/byte, heap"))
for program, floor, peer in (("ihexconv", "floor-hex", "ihex"), ("srecconv", "floor-s19", "s19")):
    big = mean(program + ":image16") / mean(floor + ":image16")
    small = mean(program + ":image") / mean(floor + ":image")
    instep = floor.replace("floor", "instep")
    big_in_step = mean(program + ":image16") / mean(instep + ":image16")
    small_in_step = mean(program + ":image") / mean(instep + ":image")
    empty = mean(program + ":empty") / mean(floor + ":empty")
    objcopy = mean(program + ":image16") / mean("objcopy-%s:image16" % peer)
    srec_cat = mean(program + ":image16") / mean("srec_cat-%s:image16" % peer)
    per_byte = (counted(program, "image16", INSTRUCTIONS) -
                counted(program, "empty", INSTRUCTIONS)) / listing_bytes
    heap = "%d and %d" % (counted(program, "empty", ALLOCATIONS),
                          counted(program, "image16", ALLOCATIONS))
    print("%-9s %-22.2f %-22.2f %-14.2f %-6.2f %-21.2f %-6.2f %-13.2f %-5.1f %s" % (
        program, big, small, empty, big_in_step, small_in_step, objcopy, srec_cat, per_byte,
        heap))
print()
print("lstcheck on the 4 MiB listing / ihexconv: %.2f" %
      (mean("lstcheck:image16") / mean("pair-ihexconv:image16")))
print("romimage on the 4 MiB listing / ihexconv: %.2f" %
      (mean("romimage:image16") / mean("pair-ihexconv:image16")))
print("romimage with three --checksum and --sum crc32 / without them: %.2f" %
      (mean("romimage-checksums:image16") / mean("romimage:image16")))
print("hexlist on the 4 MiB listing's Intel HEX / ihexconv writing it: %.2f" %
      (mean("hexlist-hex:image16") / mean("pair-ihexconv-hexlist:image16")))
print("hexlist on the 4 MiB listing's S-records / srecconv writing them: %.2f" %
      (mean("hexlist-s19:image16") / mean("pair-srecconv-hexlist:image16")))
print("hexcmp --list on two 16 MiB binaries, 1%% apart / cmp -l: %.2f" %
      (mean("hexcmp-list:cmp16") / mean("cmp-l:cmp16")))
print("hexcmp on two Intel HEX files of 1 MiB of data / srec_cmp: %.2f" %
      (mean("hexcmp-hex:cmp1") / mean("srec_cmp:cmp1")))
for run, data in (("list", 32 << 20), ("hex", 2 << 20)):
    rss = int(open(os.path.join(work, "hexcmp-%s.rss" % run)).read()) * 1024
    print("hexcmp's most memory, %s: %.1f MiB for %.0f MiB of data" %
          (run, rss / (1 << 20), data / (1 << 20)))
print()
print("Median wall times (ms), and over how many runs:")
for name, runs in times.items():
    print("  %-22s %8.2f %5d" % (name, statistics.median(runs) * 1000, len(runs)))
