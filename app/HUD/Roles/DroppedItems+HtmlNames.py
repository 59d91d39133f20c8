#!/usr/bin/env python3
"""Writes DroppedItems+HtmlNames.h from the HTML standard's entities.json.

    app/HUD/Roles/DroppedItems+HtmlNames.py entities.json > app/HUD/Roles/DroppedItems+HtmlNames.h

entities.json is the standard's table of named character references
published by the WHATWG beside the HTML standard: each spelling with its "&",
with ";" or, for the legacy names browsers also read without it, once more
without, and the code points it stands for. The build never runs this: the
header is kept in the tree, and the table changes only when the standard's
does. Run it again after taking a newer entities.json, then
scripts/check-format (the table itself is exempt from clang-format, so the
packing below is the layout).
"""

import json
import sys

WIDTH = 120
INDENT = " " * 8

PROLOGUE = """#pragma once

// The named character references of the HTML standard (its list of
// entities, {count:,} spellings): each name once, without "&" and ";", sorted by
// its bytes, with the one or two code points it stands for and whether
// browsers also read it without ";" (the legacy names). Generated from the
// standard's entities.json by DroppedItems+HtmlNames.py beside this file;
// the reader packs it at compile time.

#include <array>
#include <string_view>

namespace pelk {{

struct HtmlNamedReference {{
    std::string_view name;
    char32_t first;
    char16_t second; // 0: one code point
    bool legacy;
}};

consteval auto htmlNamedReferences()
{{
    // clang-format off
    return std::to_array<HtmlNamedReference>({{
"""

EPILOGUE = """    });
    // clang-format on
}

} // namespace pelk
"""


def rows(entities):
    """(name, code points, legacy) per name, sorted by the name's bytes."""
    names = {}
    legacy = set()
    for spelling, entry in entities.items():
        if not spelling.startswith("&"):
            raise ValueError(f"{spelling!r}: a spelling starts with '&'")
        name = spelling[1:]
        if name.endswith(";"):
            name = name[:-1]
        else:
            legacy.add(name)
        points = entry["codepoints"]
        if not 1 <= len(points) <= 2 or (len(points) == 2 and points[1] > 0xFFFF):
            raise ValueError(f"{spelling!r}: the reader holds one code point, or a second one of the BMP")
        if names.setdefault(name, points) != points:
            raise ValueError(f"{spelling!r}: its spellings stand for different code points")
    if not legacy <= names.keys():
        raise ValueError("a legacy name has no spelling with ';'")
    return [(name, names[name], name in legacy) for name in sorted(names, key=lambda n: n.encode())]


def row(name, points, legacy):
    second = f"0x{points[1]:X}" if len(points) == 2 else "0"
    return f'{{"{name}", 0x{points[0]:X}, {second}, {"true" if legacy else "false"}}}'


def header(entities):
    table = rows(entities)
    lines = []
    line = ""
    # As many rows to a line as fit in the house's width, each followed by a comma.
    for name, points, legacy in table:
        item = row(name, points, legacy) + ","
        if line and len(INDENT) + len(line) + 1 + len(item) <= WIDTH:
            line += " " + item
        else:
            if line:
                lines.append(INDENT + line)
            line = item
    if line:
        lines.append(INDENT + line)
    return PROLOGUE.format(count=len(entities)) + "\n".join(lines) + "\n" + EPILOGUE


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: DroppedItems+HtmlNames.py entities.json > DroppedItems+HtmlNames.h")
    with open(sys.argv[1], encoding="utf-8") as source:
        entities = json.load(source)
    sys.stdout.write(header(entities))


if __name__ == "__main__":
    main()
