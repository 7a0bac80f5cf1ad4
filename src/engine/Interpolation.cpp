#include "Interpolation.h"

float interpola(int n, double x, double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                double y3, double x4, double y4, double x5, double y5)
{
    if (n < 2 || n > 6)
        return float(y0);
    const double xs[6] = {x0, x1, x2, x3, x4, x5};
    const double ys[6] = {y0, y1, y2, y3, y4, y5};

    if (x > xs[n - 1])
        return float(ys[n - 1]);
    if (x <= xs[0])
        return float(ys[0]);

    int b = 1; // right end of the segment
    while (x > xs[b] && b != 5)
        ++b;
    const double xa = xs[b - 1];
    const double xb = xs[b];
    // Abscissae out of order (a hand-edited table) must not divide by zero or extrapolate
    // backwards; the model editor never saves them that way.
    if (!(xb > xa))
        return float(ys[b]);
    return float(ys[b - 1] + (ys[b] - ys[b - 1]) * (x - xa) / (xb - xa));
}
