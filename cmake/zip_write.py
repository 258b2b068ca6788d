# SPDX-License-Identifier: MIT
"""Writes a .zip of the files in a folder that is the same bytes whoever makes it.

Usage: zip_write.py ZIP FOLDER FILE...

The entries are in the order given, each with the time SOURCE_DATE_EPOCH (in UTC) where that
is set, else the file's own, the mode 0755 for a program (.exe) and 0644 for all else, and
no extra field: no owner, whose ids would differ from one builder to the next.
"""
import os
import sys
import time
import zipfile


def main():
    zip_path, folder, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    with zipfile.ZipFile(zip_path, "w") as archive:
        for name in names:
            path = os.path.join(folder, name)
            stamp = int(epoch) if epoch else int(os.stat(path).st_mtime)
            entry = zipfile.ZipInfo(name, time.gmtime(stamp)[:6])
            entry.create_system = 3  # Unix, so that unzip takes the mode
            mode = 0o755 if name.endswith(".exe") else 0o644
            entry.external_attr = (0o100000 | mode) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as data:
                archive.writestr(entry, data.read(), compresslevel=9)


if __name__ == "__main__":
    main()
