// Designs the free entries of the serial-bridge receivers' 95-tap low-pass
// (input/BridgePackets.h) and prints the table; with --check it compares the
// design with the table in the program and fails on any difference.
//
// The filter runs at 1024 inputs a second ahead of a decimation to 128. Its
// entries are multiples of 2^-16, symmetric (entry i = entry 94 - i); entries
// 0-4 and 45-47 and the sum (56486 units) are given. The other 40 distinct
// entries, 5..44, are chosen by weighted least squares on the amplitude
// response over a 0.25 Hz grid: the 0 Hz gain (fixed by the sum) is the
// target from 0 to 30 Hz with weight 1, and 0 from 64 to 512 Hz with weight
// 5. The sum is kept exact by writing entry 44 as the remainder of the sum,
// so the least-squares problem has 39 unknowns; it is solved through the
// singular value decomposition. The result is rounded to units of 2^-16 and
// the rounding's remainder of the sum given back one unit at a time to the
// entries that rounding moved furthest the other way.
//
// Response of the committed table: within 1.0 dB of the 0 Hz gain to 30 Hz,
// at least 37 dB below it from 64 Hz.

#include "foundation/numeric/LinearAlgebra.h"
#include "input/BridgePackets.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <numeric>

using namespace Zuvion;

namespace {

constexpr int CENTRE = 47;
constexpr int FIRST_FREE = 5;
constexpr int LAST_FREE = 44;
constexpr double RATE = 1024;
constexpr double UNITS = 65536;
const std::map<int, int> GIVEN = {{0, -36},  {1, -142},  {2, -244},  {3, -332},
                                  {4, -400}, {45, 4782}, {46, 4956}, {47, 5014}};
constexpr int SUM = 56486;

// Entry n's share of the amplitude response at w (radians per input): the
// centre once, every other entry with its mirror.
double basis(int n, double w) {
    return n == CENTRE ? 1.0 : 2 * std::cos((CENTRE - n) * w);
}

std::vector<int> design() {
    int givenSum = 0;
    for (const auto& [n, units] : GIVEN)
        givenSum += n == CENTRE ? units : 2 * units;
    const int freeSum = (SUM - givenSum) / 2; // entries 5..44, each counted once
    const double gain = SUM / UNITS;

    struct Point {
        double hz, weight, target;
    };
    std::vector<Point> grid;
    for (double hz = 0; hz <= 30; hz += 0.25)
        grid.push_back({hz, 1, gain});
    for (double hz = 64; hz <= RATE / 2; hz += 0.25)
        grid.push_back({hz, 5, 0});

    const int unknowns = LAST_FREE - FIRST_FREE; // entry 44 is the remainder
    Matrix<double> A(unsigned(grid.size()), unsigned(unknowns));
    std::vector<double> b(grid.size());
    for (std::size_t g = 0; g < grid.size(); ++g) {
        const double w = 2 * M_PI * grid[g].hz / RATE, root = std::sqrt(grid[g].weight);
        double fixed = freeSum / UNITS * basis(LAST_FREE, w);
        for (const auto& [n, units] : GIVEN)
            fixed += units / UNITS * basis(n, w);
        for (int j = 0; j < unknowns; ++j)
            A(unsigned(g), unsigned(j)) = root * (basis(FIRST_FREE + j, w) - basis(LAST_FREE, w));
        b[g] = root * (grid[g].target - fixed);
    }
    Matrix<double> U, S, V;
    svd(A, U, S, V, true, true);
    std::vector<double> x(std::size_t(unknowns), 0.0);
    for (unsigned k = 0; k < S.rows(); ++k) {
        double projection = 0;
        for (std::size_t g = 0; g < grid.size(); ++g)
            projection += U(unsigned(g), k) * b[g];
        for (int j = 0; j < unknowns; ++j)
            x[std::size_t(j)] += V(unsigned(j), k) * projection / S(k, 0);
    }
    std::vector<double> exact(x.begin(), x.end());
    exact.push_back(freeSum / UNITS - std::accumulate(x.begin(), x.end(), 0.0));

    std::vector<int> rounded;
    for (double h : exact)
        rounded.push_back(int(std::lround(h * UNITS)));
    int remainder = freeSum - std::accumulate(rounded.begin(), rounded.end(), 0);
    while (remainder != 0) {
        const int step = remainder > 0 ? 1 : -1;
        std::size_t pick = 0;
        for (std::size_t i = 1; i < rounded.size(); ++i)
            if (step * (exact[i] * UNITS - rounded[i]) > step * (exact[pick] * UNITS - rounded[pick]))
                pick = i;
        rounded[pick] += step;
        remainder -= step;
    }

    std::vector<int> table(BRIDGE_LOWPASS_TAPS);
    for (const auto& [n, units] : GIVEN)
        table[std::size_t(n)] = units;
    for (int n = FIRST_FREE; n <= LAST_FREE; ++n)
        table[std::size_t(n)] = rounded[std::size_t(n - FIRST_FREE)];
    for (int n = 0; n < CENTRE; ++n)
        table[std::size_t(BRIDGE_LOWPASS_TAPS - 1 - n)] = table[std::size_t(n)];
    return table;
}

double responseDb(const std::vector<int>& table, double hz) {
    const double w = 2 * M_PI * hz / RATE;
    double amplitude = 0;
    for (int n = 0; n <= CENTRE; ++n)
        amplitude += table[std::size_t(n)] / UNITS * basis(n, w);
    return 20 * std::log10(std::abs(amplitude));
}

} // namespace

int main(int argc, char** argv) {
    const bool check = argc > 1 && std::strcmp(argv[1], "--check") == 0;
    const std::vector<int> table = design();
    const double dc = responseDb(table, 0);
    double passband = 0, stopband = -1000;
    for (double hz = 0; hz <= 30; hz += 0.05)
        passband = std::max(passband, std::abs(responseDb(table, hz) - dc));
    for (double hz = 64; hz <= RATE / 2; hz += 0.05)
        stopband = std::max(stopband, responseDb(table, hz) - dc);
    std::printf("// sum %d units; passband within %.2f dB to 30 Hz; stopband %.1f dB from 64 Hz\n",
                std::accumulate(table.begin(), table.end(), 0), passband, stopband);
    if (!check) {
        for (std::size_t i = 0; i < table.size(); ++i)
            std::printf("%d,%s", table[i], i % 16 == 15 || i + 1 == table.size() ? "\n" : " ");
        return 0;
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i] != BRIDGE_LOWPASS_UNITS[i]) {
            std::fprintf(stderr, "entry %zu: designed %d, committed %d\n", i, table[i],
                         BRIDGE_LOWPASS_UNITS[i]);
            return 1;
        }
    }
    std::printf("the committed table is the design\n");
    return 0;
}
