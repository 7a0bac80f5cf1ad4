#include <cmath>

template <std::size_t M>
std::array<std::array<double, M>, M> matrixExponential(const std::array<std::array<double, M>, M> &a)
{
    using Matrix = std::array<std::array<double, M>, M>;
    auto multiply = [](const Matrix &x, const Matrix &y) {
        Matrix z{};
        for (std::size_t i = 0; i < M; ++i)
            for (std::size_t k = 0; k < M; ++k)
                for (std::size_t j = 0; j < M; ++j)
                    z[i][j] += x[i][k] * y[k][j];
        return z;
    };
    double norm = 0;
    for (const auto &row : a) {
        double s = 0;
        for (double v : row)
            s += std::fabs(v);
        norm = std::max(norm, s);
    }
    // Scaled until the norm is below 1/2, where 20 terms are exact to double precision.
    int squarings = 0;
    while (norm > 0.5) {
        norm /= 2;
        ++squarings;
    }
    const double scale = std::ldexp(1.0, -squarings);
    Matrix scaled{};
    for (std::size_t i = 0; i < M; ++i)
        for (std::size_t j = 0; j < M; ++j)
            scaled[i][j] = a[i][j] * scale;
    Matrix result{};
    Matrix term{};
    for (std::size_t i = 0; i < M; ++i)
        result[i][i] = term[i][i] = 1.0;
    for (int n = 1; n <= 20; ++n) {
        term = multiply(term, scaled);
        for (std::size_t i = 0; i < M; ++i)
            for (std::size_t j = 0; j < M; ++j)
                term[i][j] /= n;
        for (std::size_t i = 0; i < M; ++i)
            for (std::size_t j = 0; j < M; ++j)
                result[i][j] += term[i][j];
    }
    for (int s = 0; s < squarings; ++s)
        result = multiply(result, result);
    return result;
}

template <std::size_t N>
LinearStep<N> LinearStep<N>::make(const std::array<std::array<double, N>, N> &k, const std::array<double, N> &b,
                                  double dt)
{
    std::array<std::array<double, N + 1>, N + 1> augmented{};
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = 0; j < N; ++j)
            augmented[i][j] = k[i][j] * dt;
        augmented[i][N] = b[i] * dt;
    }
    const auto e = matrixExponential<N + 1>(augmented);
    LinearStep step;
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = 0; j < N; ++j)
            step.phi[i][j] = e[i][j];
        step.gamma[i] = e[i][N];
    }
    return step;
}
