#pragma once
// What the benchmark programs share: the clock, elapsed times, medians, the failure line and a
// writer that fills a file through the engine's batch put.

#include <QList>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/isam/isam.h"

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

inline double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The arguments "[N] [--keep DIR]" of a window benchmark: the size of its large set (`large`
// unless given, never below `least`) and the folder its files are kept in (empty: a scratch
// folder).
struct SetArguments {
    int large = 0;
    QString keep;
};
inline SetArguments ReadSetArguments(int argc, char** argv, int large, int least) {
    SetArguments args{large, {}};
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == "--keep" && i + 1 < argc)
            args.keep = QString::fromLocal8Bit(argv[++i]);
        else
            args.large = std::max(least, arg.toInt());
    }
    return args;
}

// Prints the comparison line "NAME: ours X ms, baseline Y ms, ratio R", and an "info:" line
// when R is over `target` (none when `target` is 0).
inline void Report(const QString& name, double ours, double baseline, double ratio, double target) {
    std::printf("%s: ours %.1f ms, baseline %.1f ms, ratio %.2f\n", qPrintable(name), ours,
                baseline, ratio);
    if (target > 0 && ratio > target)
        std::printf("info: %s is over its target of %.1f\n", qPrintable(name), target);
    std::fflush(stdout);
}

// Whether Error was called: the program then ends with 1 once its measuring is done.
inline bool& ErrorSeen() {
    static bool seen = false;
    return seen;
}

// Prints the "error:" line and lets the run go on.
inline void Error(const QString& what) {
    std::printf("error: %s\n", qPrintable(what));
    ErrorSeen() = true;
}

// Prints the "error:" line and ends the program.
[[noreturn]] inline void Fail(const QString& what) {
    std::printf("error: %s\n", qPrintable(what));
    std::fflush(stdout);
    std::exit(1);
}

// Writes records through the engine's batch put, 10,000 to a batch, each record written or
// replaced (put mode 0). Any record not written ends the program: nothing is measured on a
// file that is not what the benchmark built.
class BatchWriter {
  public:
    BatchWriter(isam::Engine& engine, isam::Handle handle) : engine_(engine), handle_(handle) {}
    BatchWriter(const BatchWriter&) = delete;
    BatchWriter& operator=(const BatchWriter&) = delete;
    void Add(const QString& key, isam::Fields fields) {
        items_.push_back({key, std::move(fields), isam::put::Write});
        if (items_.size() >= kBatch) Flush();
    }
    void Flush() {
        if (items_.isEmpty()) return;
        QList<int> codes;
        const int c = engine_.VMXPutMany(handle_, items_, codes);
        if (c != isam::code::Ok || std::any_of(codes.begin(), codes.end(), [](int x) { return x; }))
            Fail(QStringLiteral("batch put: code %1").arg(c));
        items_.clear();
    }

  private:
    static constexpr qsizetype kBatch = 10000;
    isam::Engine& engine_;
    isam::Handle handle_;
    QList<isam::PutItem> items_;
};

}  // namespace oravel::bench
