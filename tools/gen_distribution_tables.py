#!/usr/bin/env python3
"""Writes the sixteen weekly distribution tables of the service database.

    python3 tools/gen_distribution_tables.py [OUTPUT_DIR]

OUTPUT_DIR defaults to resources/factory beside this script's folder. The output is a
pure function of the rules below: running it again gives the same files byte for byte.

Every table has one row per weekly dose (mg/week) and 63 day columns (nine weeks). A
day holds a whole number of "units", the smallest piece the table may prescribe:

  warfarin, quarters     a quarter of the 5 mg tablet (1.25 mg), 0..16 units a day
  warfarin, no quarters  the same units, even counts only (half and whole tablets)
  acenocoumarol          1 mg (a quarter of the 4 mg tablet), 0..16 units a day
  acenocoumarol, low     half of the 1 mg tablet (0.5 mg), 0..2 units a day

How a week is built:

  S      the week is spread as evenly as the tablets allow: at most two different day
         doses, never more than half a tablet apart, with the fewest split tablets
         (a half counts one cut, a quarter two); the less frequent dose falls on days
         spaced across the week, and the same weekday pattern repeats every week.
  L, VL  (INR low) week 1 carries the larger days first: the S week sorted from the
         largest day down, then one step moved from the last day to the first one (L),
         or from each of the last two days to each of the first two (VL). A step is the
         smallest change the table's tablets allow: a quarter of a 5 mg tablet, half a
         tablet in the tables without quarters, 1 mg of acenocoumarol, half of a 1 mg
         tablet. No day of week 1 lies more than one step beyond the smallest or the
         largest day of the S week, so the patient's days stay alike. A day that cannot
         move (it would empty, or go past the largest code) passes its step to the
         nearest day that can. Weeks 2 to 9 are the S week.
  H, VH  (INR high) the mirror image: the smaller days first, one step moved from the
         first day to the last one (H), or from each of the first two days to each of
         the last two (VH); weeks 2 to 9 are the S week.

A day moves by at most one step and only once, so the shaped week stays sorted and
never empties a day the S week fills. Every 7-day block (days 1-7, 8-14, ..., 57-63)
holds exactly the row's weekly dose.

Each table also starts with a row for a weekly dose of 0 (every day suspended), so that
a calculation ending at 0 mg/week never picks up the smallest real dose instead.
"""

import os
import sys
from fractions import Fraction

DAYS = 63

WARFARIN_CODES = ["n", "q", "m", "r", "u", "uq", "um", "ur", "d", "dq", "dm", "dr",
                  "t", "tq", "tm", "tr", "o"]
ACE_CODES = [str(mg) for mg in range(17)]
LOW_CODES = ["0", "m", "u"]


class Family:
    def __init__(self, unit_mg, units_per_tablet, max_units, even_only, codes, top_units):
        self.unit_mg = Fraction(unit_mg)
        self.units_per_tablet = units_per_tablet
        self.max_units = max_units
        self.step = 2 if even_only else 1          # smallest change of a day and a week, in units
        self.allowed = [v for v in range(max_units + 1) if not even_only or v % 2 == 0]
        self.half = units_per_tablet // 2            # half a tablet, in units
        self.codes = codes
        self.top_units = top_units                   # highest weekly dose, in units

    def splits(self, v):
        if v % self.units_per_tablet == 0:
            return 0
        if v % self.half == 0:
            return 1
        return 2


WARFARIN = Family("1.25", 4, 16, False, WARFARIN_CODES, 112)      # 1.25 .. 140
WARFARIN_NO_QUARTERS = Family("1.25", 4, 16, True, WARFARIN_CODES, 112)  # 2.5 .. 140
ACENOCOUMAROL = Family("1", 4, 16, False, ACE_CODES, 112)         # 1 .. 112
ACENOCOUMAROL_LOW = Family("0.5", 2, 2, False, LOW_CODES, 14)     # 0.5 .. 7


def even_week(fam, total):
    """The S week for `total` units: (values in day order)."""
    best = None
    for lo in fam.allowed:
        for hi in fam.allowed:
            if hi < lo or hi - lo > fam.half:
                continue
            for n_lo in range(0, 8):
                n_hi = 7 - n_lo
                if lo == hi and n_lo != 7:
                    continue
                if n_lo * lo + n_hi * hi != total:
                    continue
                distinct = 1 if lo == hi else 2
                if distinct == 2 and (n_lo == 0 or n_hi == 0):
                    continue
                splits = n_lo * fam.splits(lo) + n_hi * fam.splits(hi)
                key = (distinct, splits, hi - lo, -lo)
                if best is None or key < best[0]:
                    best = (key, lo, hi, n_lo)
    if best is None:
        raise SystemExit("no even week for %d units" % total)
    _, lo, hi, n_lo = best
    if lo == hi:
        return [lo] * 7
    n_hi = 7 - n_lo
    # The less frequent dose goes on days spread across the week.
    minority, majority, count = (hi, lo, n_hi) if n_hi <= n_lo else (lo, hi, n_lo)
    week = [majority] * 7
    for i in range(count):
        week[(i * 7) // count] = minority
    return week


def shaped_week(fam, base, larger_first, moves):
    """Week 1 of the L/VL (larger_first) and H/VH tables: `moves` steps shifted."""
    week = sorted(base, reverse=larger_first)
    s = fam.step
    allowed = set(fam.allowed)
    front, back = list(range(7)), list(range(6, -1, -1))
    givers_order, takers_order = (back, front) if larger_first else (front, back)
    # A day that has a dose keeps some of it: the shape moves doses, it does not add
    # suspension days (those come from the INR, not from the table).
    givers = [d for d in givers_order if week[d] - s in allowed and week[d] - s > 0][:moves]
    takers = [r for r in takers_order if week[r] + s in allowed][:moves]
    for d, r in zip(givers, takers):
        # The giving day must lie on the far side of the receiving day.
        if (larger_first and d <= r) or (not larger_first and d >= r):
            break
        week[d] -= s
        week[r] += s
    assert week == sorted(week, reverse=larger_first)
    return week


def row_for(fam, total, shape):
    base = even_week(fam, total)
    if shape == "S":
        first = base
    elif shape in ("L", "VL"):
        first = shaped_week(fam, base, True, 2 if shape == "VL" else 1)
    else:
        first = shaped_week(fam, base, False, 2 if shape == "VH" else 1)
    days = first + base * 8
    assert len(days) == DAYS
    return days


def dose_text(fam, units):
    mg = fam.unit_mg * units
    if mg.denominator == 1:
        return str(mg.numerator)
    return ("%.2f" % float(mg)).rstrip("0")


def write_table(out_dir, name, fam, shape):
    lines = ["dose," + ",".join("g%d" % k for k in range(1, DAYS + 1))]
    lines.append("0," + ",".join([fam.codes[0]] * DAYS))
    for total in range(fam.step, fam.top_units + 1, fam.step):
        days = row_for(fam, total, shape)
        for b in range(0, DAYS, 7):
            assert sum(days[b:b + 7]) == total
        lines.append(dose_text(fam, total) + "," + ",".join(fam.codes[v] for v in days))
    with open(os.path.join(out_dir, name + ".csv"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


TABLES = [
    ("tb_w5_stand", WARFARIN, "S"),
    ("tb_w5_low", WARFARIN, "L"),
    ("tb_w5_high", WARFARIN, "H"),
    ("tb_w5_vlow", WARFARIN, "VL"),
    ("tb_w5_vhigh", WARFARIN, "VH"),
    ("sq_std", WARFARIN_NO_QUARTERS, "S"),
    ("sq_decr", WARFARIN_NO_QUARTERS, "L"),
    ("sq_incr", WARFARIN_NO_QUARTERS, "H"),
    ("sq_decrv", WARFARIN_NO_QUARTERS, "VL"),
    ("sq_incrv", WARFARIN_NO_QUARTERS, "VH"),
    ("tavola_ace_standard", ACENOCOUMAROL, "S"),
    ("tavola_ace_low", ACENOCOUMAROL, "L"),
    ("tavola_ace_high", ACENOCOUMAROL, "H"),
    ("tavola_ace_vlow", ACENOCOUMAROL, "VL"),
    ("tavola_ace_vhigh", ACENOCOUMAROL, "VH"),
    ("ace_low_dose", ACENOCOUMAROL_LOW, "S"),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "factory")
    os.makedirs(out_dir, exist_ok=True)
    for name, fam, shape in TABLES:
        write_table(out_dir, name, fam, shape)


if __name__ == "__main__":
    main()
