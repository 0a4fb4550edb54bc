#pragma once
// What the benchmark programs share: the clock, elapsed times, medians and the failure line.

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace oravel::bench {

using Clock = std::chrono::steady_clock;

inline double Millis(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

inline double Micros(Clock::time_point since) {
    return std::chrono::duration<double, std::micro>(Clock::now() - since).count();
}

// The median; the mean of the middle two of an even count.
inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Prints the "error:" line and ends the program.
[[noreturn]] inline void Fail(const QString& what) {
    std::printf("error: %s\n", qPrintable(what));
    std::fflush(stdout);
    std::exit(1);
}

}  // namespace oravel::bench
