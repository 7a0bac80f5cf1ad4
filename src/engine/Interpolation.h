#pragma once

/// The piecewise-linear function through the first `n` (2 to 6) of the points
/// (x0, y0) ... (x5, y5), evaluated at `x`: flat before the first and after the last
/// point, a query on an interior abscissa belonging to the segment that ends there.
/// Computed in double precision and returned as the nearest single-precision value;
/// any other `n` gives y0.
float interpola(int n, double x, double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                double y3, double x4, double y4, double x5, double y5);
