#pragma once

#include <array>
#include <cstddef>

/// The exact step of a linear system dx/dt = K x + b u over a time `dt` with the input u
/// held constant: x' = Phi x + Gamma u, with Phi = exp(K dt) and Gamma its input column,
/// both taken from the exponential of the augmented matrix [[K, b], [0, 0]] dt.
template <std::size_t N>
struct LinearStep {
    std::array<std::array<double, N>, N> phi{};
    std::array<double, N> gamma{};

    static LinearStep make(const std::array<std::array<double, N>, N> &k, const std::array<double, N> &b, double dt);

    /// x <- Phi x + Gamma u.
    void apply(std::array<double, N> &x, double u) const
    {
        std::array<double, N> y{};
        for (std::size_t i = 0; i < N; ++i) {
            double s = gamma[i] * u;
            for (std::size_t j = 0; j < N; ++j)
                s += phi[i][j] * x[j];
            y[i] = s;
        }
        x = y;
    }
};

/// exp(A) of a small matrix by scaling and squaring of its Taylor series.
template <std::size_t M>
std::array<std::array<double, M>, M> matrixExponential(const std::array<std::array<double, M>, M> &a);

#include "LinearStep.inl"
