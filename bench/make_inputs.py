# SPDX-License-Identifier: MIT
"""Makes the benchmark's inputs in the folder given: a listing of a 64 KiB image (image.lst,
about 262 KB with CR LF line ends), a listing of sixteen such images (image16.lst, 4 MiB),
an empty listing, and the same images as binary files for the peers (image.bin, and
image16.bin of 1 MiB, since a binary file cannot hold sixteen images at one address)."""

import os
import random
import sys

work = sys.argv[1]
rng = random.Random(20261222)
image = bytes(rng.randrange(256) for _ in range(65536))
listing = b":0000\r\n" + b"".join(b"%02X\r\n" % byte for byte in image) + b"$0000\r\n"


def write(name, data):
    with open(os.path.join(work, name), "wb") as f:
        f.write(data)


write("empty.lst", b"")
write("image.lst", listing)
write("image16.lst", listing * 16)
write("image.bin", image)
write("image16.bin", image * 16)
