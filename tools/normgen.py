#!/usr/bin/python3
"""Writes resources/normatives_RU.xml, the Russian normative sets, from tools/normatives_RU.csv.

The table holds one threshold a line: set_id (the set's id in the file), gender (0 men,
1 women), rounds (2: the total of all rounds; 1: the sum of one round), level (the sport-level
code: 1 "3юн" ... 9 "МСМК") and result (points). Its values are those of the Unified
All-Russian Sports Classification (ЕВСК) 2026–2029 for archery, appendix 34 to the Ministry of
Sport's order of 10.03.2026 No. 201, sheet «Нормы КЛ БЛ» (rows 9–47), as transcribed in a
public table (not yet compared line by line with the order's own workbook).

The sets themselves -- ids, titles and the levels each one lists -- are laid out below; the
table fills in their results. A level of a set without a line in the table is written with
result="0" (no threshold); a line that fits no level of its set stops the tool. The file is
committed as a resource; tests/exchange/tst_normatives checks that it equals this tool's
output.

    tools/normgen.py                 rewrite resources/normatives_RU.xml
    tools/normgen.py --output FILE   write FILE instead
"""

import argparse
import csv
import os
import sys

MEN_AND_WOMEN = (0, 1)
MEN = (0,)

# id, title, genders, the levels with a threshold on the total (lowest, highest), the levels
# with a threshold on one round (None: the set has none).
SETS = [
    (1, "18+18 БЛ", MEN_AND_WOMEN, (1, 9), (1, 6)),
    (2, "18+18 КЛ", MEN_AND_WOMEN, (1, 9), (1, 6)),
    (3, "50+30 БЛ", MEN_AND_WOMEN, (1, 6), None),
    (4, "50+30 КЛ", MEN_AND_WOMEN, (1, 6), None),
    (5, "70+70 БЛ", MEN_AND_WOMEN, (4, 9), None),
    (6, "70+70 КЛ", MEN_AND_WOMEN, (4, 9), None),
    (7, "90+90 БЛ", MEN, (4, 8), None),
    (8, "90+90 КЛ", MEN, (4, 8), None),
    (9, "М1 БЛ", MEN_AND_WOMEN, (4, 9), None),
    (10, "М1 КЛ", MEN_AND_WOMEN, (4, 9), None),
    (11, "50+50 БЛ", MEN_AND_WOMEN, (4, 9), None),
    (12, "12+12 КЛ", MEN_AND_WOMEN, (1, 3), (1, 3)),
    (13, "12+12 БЛ", MEN_AND_WOMEN, (1, 3), (1, 3)),
    (14, "3Д - БЛ - 5-45м", MEN_AND_WOMEN, (4, 9), None),
    (15, "3Д - КЛ - 5-30м", MEN_AND_WOMEN, (4, 9), None),
    (16, "3Д - составной лук - 5-30м", MEN_AND_WOMEN, (4, 9), None),
    (17, "3Д - длинный лук - 5-30м", MEN_AND_WOMEN, (4, 9), None),
    (18, "КЛ - бесприцельный - 18м", MEN_AND_WOMEN, (4, 9), (4, 6)),
]

HEADER = """<?xml version="1.0" encoding="UTF-8"?>
<!--
  Normative sets of the Russian sport classification for archery, one "competition" element
  per set. A normative gives the result (points) that awards a level: rounds="2" the total of
  all rounds, rounds="1" the sum of one round (round 1 or round 2). result="0" means that the
  level has no threshold in the set, so it is never awarded from it. Thresholds never rise as
  the level falls.

  The thresholds are those of the Unified All-Russian Sports Classification (ЕВСК) 2026–2029
  for archery, appendix 34 to the Ministry of Sport's order of 10.03.2026 No. 201. The
  classification's conditions of age and competition status are not carried here.

  Written by tools/normgen.py from tools/normatives_RU.csv: change the table, not this file.
-->
"""


def read_table(path):
    """The thresholds as a map (set id, gender, rounds, level) -> result."""
    table = {}
    with open(path, encoding="utf-8", newline="") as f:
        for line, row in enumerate(csv.DictReader(f), start=2):
            try:
                key = tuple(int(row[name]) for name in ("set_id", "gender", "rounds", "level"))
                result = int(row["result"])
            except (KeyError, TypeError, ValueError):
                raise SystemExit(f"{path}:{line}: not a threshold line: {row}")
            if key in table:
                raise SystemExit(f"{path}:{line}: a second threshold for {key}")
            if result <= 0:
                raise SystemExit(f"{path}:{line}: a threshold must be positive")
            table[key] = result
    return table


def normatives(table, set_id, genders, levels, rounds, used):
    lines = []
    if levels is None:
        return lines
    low, high = levels
    for gender in genders:
        for level in range(high, low - 1, -1):
            key = (set_id, gender, rounds, level)
            used.add(key)
            lines.append(f'      <normative gender="{gender}" level="{level}" '
                         f'result="{table.get(key, 0)}" rounds="{rounds}"/>\n')
    return lines


def build(table):
    used = set()
    out = [HEADER, "<competitions>\n"]
    for set_id, title, genders, total, one_round in SETS:
        out.append(f'  <competition id="{set_id}" title="{title}">\n    <normatives>\n')
        out += normatives(table, set_id, genders, total, 2, used)
        out += normatives(table, set_id, genders, one_round, 1, used)
        out.append("    </normatives>\n  </competition>\n")
    out.append("</competitions>\n")
    stray = sorted(set(table) - used)
    if stray:
        raise SystemExit("thresholds that fit no level of their set (set, gender, rounds, "
                         f"level): {stray}")
    return "".join(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--table", default=os.path.join(here, "normatives_RU.csv"),
                        help="the thresholds (CSV)")
    parser.add_argument("--output", default=os.path.join(here, "..", "resources",
                                                         "normatives_RU.xml"),
                        help="the file to write")
    args = parser.parse_args()
    text = build(read_table(args.table))
    with open(args.output, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
