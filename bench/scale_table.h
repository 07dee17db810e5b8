// The table of a scale benchmark: each op's median time at every size, and its
// growth exponent between the two largest sizes, log(t2 / t1) / log(n2 / n1):
// 1 for a cost that grows with the work, 2 for a quadratic one. The load of the
// machine is printed beside it, since a shared machine's load moves the times.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "timing_reporter.h"

namespace vx::bench {

// The exponent above which a cost grows faster than its work.
constexpr double kGrowthGoal = 1.15;

struct ScaleRow {
    std::string label;      // as printed
    std::string benchmark;  // the benchmark's name without its size argument
};

// The load averages of the last 1, 5 and 15 minutes, or "unknown".
inline std::string machine_load() {
    std::ifstream file("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    if (!(file >> one >> five >> fifteen)) return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
    return text;
}

inline double growth_exponent(double smaller_time, double larger_time, double smaller_size,
                              double larger_size) {
    return std::log(larger_time / smaller_time) / std::log(larger_size / smaller_size);
}

// One line per row: its time at each size in ms, then the exponent, marked
// where it passes the goal.
inline void print_scale_table(const TimingReporter& times, const char* title, const std::vector<long>& sizes,
                              const std::vector<ScaleRow>& rows) {
    std::printf("\n%-42s", title);
    for (const long size : sizes)
        std::printf(" %11ld", size);
    std::printf(" %9s\n", "exponent");
    for (const ScaleRow& row : rows) {
        std::vector<double> seconds;
        seconds.reserve(sizes.size());
        for (const long size : sizes)
            seconds.push_back(times.seconds(row.benchmark + "/" + std::to_string(size)));
        std::printf("%-42s", row.label.c_str());
        for (const double s : seconds) {
            if (s > 0) {
                std::printf(" %8.3f ms", s * 1e3);
            } else {
                std::printf(" %11s", "-");
            }
        }
        const std::size_t n = sizes.size();
        if (n >= 2 && seconds[n - 2] > 0 && seconds[n - 1] > 0) {
            const double exponent =
                growth_exponent(seconds[n - 2], seconds[n - 1], double(sizes[n - 2]), double(sizes[n - 1]));
            std::printf(" %9.2f%s", exponent, exponent > kGrowthGoal ? "  over the goal" : "");
        }
        std::printf("\n");
    }
}

// The benchmark flags of a scale program: five repetitions of at least 0.2 s
// each in random order, medians reported, unless the command line says
// otherwise.
inline std::vector<char*> scale_arguments(int argc, char** argv) {
    static std::string min_time = "--benchmark_min_time=0.2";
    static std::string repetitions = "--benchmark_repetitions=5";
    static std::string aggregates = "--benchmark_report_aggregates_only=true";
    static std::string interleaving = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1,
                {min_time.data(), repetitions.data(), aggregates.data(), interleaving.data()});
    return args;
}

// Runs a scale program: the benchmarks, then `after(reporter)`, with the load
// of the machine before and after.
template <class After>
int run_scale_benchmarks(int argc, char** argv, After&& after) {
    std::vector<char*> args = scale_arguments(argc, argv);
    int count = static_cast<int>(args.size());
    const std::string load_before = machine_load();
    return run_benchmarks(count, args.data(), [&](const TimingReporter& times) {
        after(times);
        std::printf("\nmedians of the repetitions; machine load (1, 5, 15 min) before: %s, after: %s\n",
                    load_before.c_str(), machine_load().c_str());
    });
}

}  // namespace vx::bench
