# SPDX-License-Identifier: MIT
"""Makes hexcmp's inputs in the folder given: two 16 MiB binaries that differ in 1% of their
bytes, a bit flipped in each (cmp16a.bin, cmp16b.bin), and two Intel HEX files of 1 MiB of
data each from 10000 on, with 04 records, that differ in ten bytes (cmp1a.hex in records of
32 bytes, cmp1b.hex of 16), written by srec_cat as another tool's files would be."""

import os
import random
import subprocess
import sys

work = sys.argv[1]
rng = random.Random(20270102)


def write(name, data):
    with open(os.path.join(work, name), "wb") as f:
        f.write(data)


size = 16 << 20
a = bytearray(rng.randbytes(size))
b = bytearray(a)
for i in rng.sample(range(size), size // 100):
    b[i] ^= 1 << rng.randrange(8)
write("cmp16a.bin", a)
write("cmp16b.bin", b)
size = 1 << 20
c = bytearray(rng.randbytes(size))
d = bytearray(c)
for i in rng.sample(range(size), 10):
    d[i] ^= 0x10
write("cmp1a.bin", c)
write("cmp1b.bin", d)
for name, block in (("cmp1a", 32), ("cmp1b", 16)):
    subprocess.run(["srec_cat", os.path.join(work, name + ".bin"), "-binary", "-offset",
                    "0x10000", "-o", os.path.join(work, name + ".hex"), "-Intel",
                    "-Output_Block_Size", str(block)], check=True)
