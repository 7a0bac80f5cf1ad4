#!/usr/bin/env python3
"""Writes the factory dose model: modello.csv (curves 1-7) and mod_default.csv
(curves 1-5, the copy the model editor restores; curves 6 and 7 have none).

    python3 tools/gen_model_curves.py [OUTPUT_DIR]

Curve 1 (dose variation) reads the distance of the last INR from the target in whole
percent of the target. Its points were first drawn against INR units around the usual
target of 2.5, where one INR unit is 40 % of the target: distances of 0.25, 0.5, 1, 1.3
and 2 INR units become 10, 20, 40, 52 and 80 %. So, at target 2.5:

    INR 2.75 or 2.25 (10 %)  ->  3.3 % of the weekly dose
    INR 3.0  or 2.0  (20 %)  ->  7.6 %   (the edge of the usual range 2-3)
    INR 3.5  or 1.5  (40 %)  -> 12.5 %
    INR 3.8  or 1.2  (52 %)  -> 20 %
    INR 4.5  or 0.5  (80 %)  -> 25 %, and no more however far the INR is

which is the size of change the common warfarin nomograms advise (5-10 % for an INR
just outside the range, 10-20 % for one well outside it), capped at a quarter of the
weekly dose. On the percent scale the same curve serves a target of 3 or 3.5: an INR
one unit off a target of 3.5 is 29 %, a smaller correction than the same unit at 2.5,
as it should be.
"""

import os
import sys

CURVES = {
    1: ([0, 10, 20, 40, 52, 80], [0, 3.3, 7.6, 12.5, 20, 25]),          # DoseVariation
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
