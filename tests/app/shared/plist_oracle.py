#!/usr/bin/env python3
"""The second opinion on binary property lists: python3's plistlib.

    plist_oracle.py check <file>   exit 0 when <file> reads as the sample
    plist_oracle.py write <file>   write the sample with FMT_BINARY

The sample is the dictionary that binary_property_list_test.cpp builds as
Sample(); the two must be changed together.
"""

import datetime
import plistlib
import struct
import sys


def single(value):
    return struct.unpack(">f", struct.pack(">f", value))[0]


def sample():
    reference = datetime.datetime(2001, 1, 1)
    return {
        "flag": True,
        "off": False,
        "integers": [0, 1, 255, 256, 65535, 65536, 4294967295, 4294967296, -1, -9223372036854775808,
                     9223372036854775807],
        "opacity": single(0.8),
        "originX": single(123.5),
        "size": 120.25,
        "ascii": "Default",
        "unicode": "Grüße ✓ 𝄞 ünïcödé",
        "long": "a string longer than fifteen characters",
        "data": bytes(range(256)),
        "empty": b"",
        "when": reference + datetime.timedelta(seconds=700000000.5),
        "before": reference + datetime.timedelta(seconds=-86400),
        "list": [1, "two", 3.0, [], {}],
        "many": list(range(20)),
        "nested": {"inner": {"deep": [False, {"k": "v"}]}},
    }


def main():
    command, path = sys.argv[1], sys.argv[2]
    if command == "write":
        with open(path, "wb") as file:
            plistlib.dump(sample(), file, fmt=plistlib.FMT_BINARY)
        return 0
    with open(path, "rb") as file:
        read = plistlib.load(file)
    expected = sample()
    if read != expected:
        for key in sorted(set(read) | set(expected)):
            if read.get(key) != expected.get(key):
                print(f"{key}: read {read.get(key)!r}, expected {expected.get(key)!r}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
