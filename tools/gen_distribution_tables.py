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
         Empty days are spread too: read as a repeating week, z empty days never stand
         more than ceil(z / (7 - z)) in a row (never two in a row while z <= 3), and day
         1 always carries a dose, so that the INR's suspension days in front of the
         table are never lengthened by it.
  L, VL  (INR low) week 1 moves one step (L) or two (VL) from the smallest days of the
         S week to the largest ones, and puts the larger days first. A step is the
         smallest change the table's tablets allow: a quarter of a 5 mg tablet, half a
         tablet in the tables without quarters, 1 mg of acenocoumarol, half of a 1 mg
         tablet. A day moves once, by one step, so no day lies more than one step beyond
         the smallest or the largest day of the S week. Week 1 never has more empty days
         than the S week: a low INR never adds a skipped day.
  H, VH  (INR high) the same steps, with the smaller days first. Day 1 always carries a
         dose, so that the only run of skipped days is the one the INR asks for. Week 1
         may empty one day more than the S week, and only where the S week already has
         an empty day and the step cannot be taken otherwise.

  In both shaped weeks the order toward the change gives way to the empty days: days 1
  to 14 (week 1, then the S week) never hold a longer run of empty days than the S week
  allows (at least one). Among the orders the rules leave, the one with the fewest
  pairs of days out of the wanted order is taken; where no order leaves room for the
  steps, fewer steps are taken. Weeks 2 to 9 are the S week.

Every 7-day block (days 1-7, 8-14, ..., 57-63) holds exactly the row's weekly dose.

Each table also starts with a row for a weekly dose of 0 (every day suspended), so that
a calculation ending at 0 mg/week never picks up the smallest real dose instead.
"""

import hashlib
import itertools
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


def longest_empty_run(days, cyclic=False):
    """Longest run of days without a dose; `cyclic` reads the week as repeating."""
    seq = list(days)
    if cyclic:
        if all(v == 0 for v in seq):
            return len(seq)
        first = next(i for i, v in enumerate(seq) if v != 0)
        seq = seq[first:] + seq[:first]
    best = run = 0
    for v in seq:
        run = run + 1 if v == 0 else 0
        best = max(best, run)
    return best


def run_allowed(empty_days):
    """Longest run of empty days a repeating week of `empty_days` empty days may hold:
    the empty days spread as far apart as the doses allow, ceil(z / (7 - z))."""
    if empty_days == 0:
        return 0
    if empty_days >= 7:
        return 7
    return -(-empty_days // (7 - empty_days))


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
    if minority == 0:
        # Empty days sit between doses, never on day 1: a schedule that opens with the
        # INR's suspension days goes on with a dose.
        slots = [((2 * i + 1) * 7) // (2 * count) for i in range(count)]
    else:
        slots = [(i * 7) // count for i in range(count)]
    for i in slots:
        week[i] = minority
    assert longest_empty_run(week, cyclic=True) <= run_allowed(week.count(0))
    assert total == 0 or week[0] != 0
    return week


def step_multisets(fam, base, moves, may_empty):
    """The days of week 1 as a sorted list, with `moves` steps moved from the smallest
    days that can give to the largest days that can take; None when it cannot be done."""
    week = sorted(base)
    s = fam.step
    allowed = set(fam.allowed)
    top = max(base) + s
    givers = [d for d in range(7) if week[d] - s in allowed and (week[d] - s > 0 or may_empty)]
    takers = [r for r in range(6, -1, -1) if week[r] + s in allowed and week[r] + s <= top]
    # A day gives or takes once; a giver lies below its taker in the sorted week.
    givers, takers = givers[:moves], takers[:moves]
    if len(givers) < moves or len(takers) < moves:
        return None
    if any(d >= r for d, r in zip(givers, takers)):
        return None
    for d, r in zip(givers, takers):
        week[d] -= s
        week[r] += s
    return sorted(week)


def arrangements(days):
    """Every distinct order of `days`, in a fixed order."""
    return sorted(set(itertools.permutations(days)))


def shaped_week(fam, base, larger_first, moves):
    """Week 1 of the L/VL (larger_first) and H/VH tables.

    The week takes `moves` steps from its smallest days to its largest ones and is then
    ordered toward the change (the larger days first after a low INR, the smaller ones
    first after a high INR), as far as these rules allow:
      - days 1 to 14 (week 1, then the S week) hold no run of empty days longer than the
        S week does (at least one);
      - after a low INR week 1 has no more empty days than the S week; after a high INR
        at most one more, and only where the S week has an empty day already, so that
        the table never adds the first skipped day of a week;
      - after a high INR day 1 carries a dose, so that the only run of skipped days is
        the one the INR asks for, in front of the table.
    Fewer steps are taken where these rules leave no room for them.
    """
    empty = base.count(0)
    run_cap = max(1, run_allowed(empty))
    candidates = []
    for m in range(moves, -1, -1):
        for may_empty in (False, True):
            if may_empty and (larger_first or empty == 0):
                continue
            days = step_multisets(fam, base, m, may_empty)
            if days is None or days in candidates:
                continue
            if days.count(0) > empty + (0 if larger_first else 1):
                continue
            candidates.append(days)
    for days in candidates:
        best = None
        for order in arrangements(days):
            if not larger_first and order[0] == 0 and any(order):
                continue
            if longest_empty_run(list(order) + base) > run_cap:
                continue
            # Disorder against the wanted direction: pairs of days out of order.
            inversions = sum(1 for i in range(7) for j in range(i + 1, 7)
                             if (order[i] < order[j] if larger_first else order[i] > order[j]))
            key = (inversions, [-v for v in order] if larger_first else list(order))
            if best is None or key < best[0]:
                best = (key, list(order))
        if best is not None:
            return best[1]
    raise SystemExit("no first week for %s" % base)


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
    text = "\n".join(lines) + "\n"
    with open(os.path.join(out_dir, name + ".csv"), "w", newline="\n") as f:
        f.write(text)
    return text


def table_text(rows):
    """One table in the form the program fingerprints: a line per row in dose order,
    the dose in its shortest form (as printf's %.10g writes it) and the day codes."""
    return "\n".join(("%.10g" % float(dose)) + "," + ",".join(codes)
                      for dose, codes in sorted(rows, key=lambda r: float(r[0])))


def fingerprint(tables):
    """SHA-256 of a set of distribution tables ({name: [(dose, codes)]}), names in order."""
    text = "".join(name + "\n" + table_text(tables[name]) + "\n" for name in sorted(tables))
    return hashlib.sha256(text.encode("utf-8")).hexdigest()


def read_csv_rows(text):
    lines = text.strip("\n").split("\n")[1:]
    return [(line.split(",")[0], line.split(",")[1:]) for line in lines]


# The factory tables of earlier versions of the program, by fingerprint. A practice whose
# tables are exactly one of these never edited them, and is offered the current ones.
EARLIER_VERSIONS = [
    "6c02313401c35960521220a6a5d7fa058e2b8ae945148cf948ea180bb9cf850a",  # first tables
    "cd00a9970d195927c315bbd87bc156fc10020512132595acc76c32fb5f19e2e5",  # one-step shaping
]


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
    current = {}
    for name, fam, shape in TABLES:
        current[name] = read_csv_rows(write_table(out_dir, name, fam, shape))
    versions = EARLIER_VERSIONS + [fingerprint(current)]
    lines = ["versione,impronta"] + ["%d,%s" % (n + 1, v) for n, v in enumerate(versions)]
    with open(os.path.join(out_dir, "distribution_versions.csv"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
