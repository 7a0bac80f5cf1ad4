/*
 * Evaluates one six-point model curve through the shared interpolation routine.
 */
#include "ModelCurve.h"

#include "Interpolation.h"

float ModelCurve::at(double q) const
{
    return interpola(6, q, x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3], x[4], y[4], x[5], y[5]);
}
