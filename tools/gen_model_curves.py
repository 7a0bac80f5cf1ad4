#!/usr/bin/env python3
"""Writes the factory dose model: modello.csv (curves 1-7) and mod_default.csv
(curves 1-5, the copy the model editor restores; curves 6 and 7 have none).

    python3 tools/gen_model_curves.py [OUTPUT_DIR]

Curve 1 (dose variation) reads the distance of the last INR from the target in whole
percent of the target. The starting model gives its points on the distance as a share
of the target (0.25 = a quarter of the target): on the percent scale they are 0, 25, 50,
100, 130 and 200, which also span the model editor's range of 0 to 200. At the usual
target of 2.5 this proposes:

    INR 3.1 or 1.9   (24 %)  ->  3.2 % of the weekly dose
    INR 3.5 or 1.5   (40 %)  ->  5.9 %
    INR 4.0 or 1.0   (60 %)  ->  8.6 %
    INR 5.0          (100 %) -> 12.5 %
    INR 5.75         (130 %) -> 20 %
    INR 7.5 or more  (200 %) -> 25 %, and no more however far the INR is

which stays within what the common warfarin nomograms advise (5-10 % for an INR just
outside the range, 10-15 % between 4 and 5, 10-20 % above 5 with doses withheld)
before the trend, swing and age multipliers and the minimum steps act on it, and never
asks for more than a quarter of the weekly dose. Being relative to the target, the same
curve serves a target of 3 or 3.5: one INR unit off a target of 3.5 is 28 %, a smaller
correction than the same unit at 2.5.
"""

import os
import sys

CURVES = {
    1: ([0, 25, 50, 100, 130, 200], [0, 3.3, 7.6, 12.5, 20, 25]),          # DoseVariation
    2: ([0, 0.5, 1, 1.5, 2, 3], [1, 0.87, 0.73, 0.61, 0.41, 0]),         # TrendMultiplier
    3: ([0, 0.5, 1, 1.5, 2, 3], [1, 1.12, 1.29, 1.44, 1.61, 1.89]),      # InrSwingMultiplier
    4: ([40, 50, 60, 70, 80, 85], [1, 1.06, 1.13, 1.26, 1.32, 1.4]),     # AgeFactorAbove
    5: ([40, 50, 60, 70, 80, 85], [1.5, 1.38, 1.17, 0.98, 0.62, 0.32]),  # AgeFactorBelow
    6: ([40, 50, 60, 70, 90, 120], [1, 0.9, 0.8, 0.75, 0.6, 0.5]),      # HighDoseLimitWarfarin
    7: ([28, 36, 44, 52, 60, 80], [1, 0.9, 0.8, 0.75, 0.6, 0.5]),        # HighDoseLimitAcenocoumarol
}


def write(path, keys):
    header = ["numero"] + ["x%d" % i for i in range(6)] + ["y%d" % i for i in range(6)]
    lines = [",".join(header)]
    for k in keys:
        xs, ys = CURVES[k]
        lines.append(",".join([str(k)] + [repr(v) for v in xs] + [repr(v) for v in ys]))
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "factory")
    os.makedirs(out_dir, exist_ok=True)
    write(os.path.join(out_dir, "modello.csv"), range(1, 8))
    write(os.path.join(out_dir, "mod_default.csv"), range(1, 6))


if __name__ == "__main__":
    main()
