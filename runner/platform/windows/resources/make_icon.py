#!/usr/bin/env python3
"""Writes app_icon.ico, the runner's window and file icon: the logo mark of
scripts/make-logo.py at 16, 24, 32, 48, 64, 128 and 256 pixels, 32-bit, each
image stored as PNG. Standard library only.
"""

import importlib.util
import os
import struct
import sys

SIZES = (16, 24, 32, 48, 64, 128, 256)


def load_logo(root):
    spec = importlib.util.spec_from_file_location("make_logo", os.path.join(root, "scripts", "make-logo.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def ico(images):
    # ICONDIR, then one ICONDIRENTRY per image, then the images.
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        side = 0 if size == 256 else size  # 0 stands for 256
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.abspath(os.path.join(here, "..", "..", "..", ".."))
    logo = load_logo(root)
    images = [(size, logo.png(size, logo.render(size))) for size in SIZES]
    with open(os.path.join(here, "app_icon.ico"), "wb") as handle:
        handle.write(ico(images))
    return 0


if __name__ == "__main__":
    sys.exit(main())
