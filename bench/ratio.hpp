#pragma once
// Shared main() for the benchmark programs: runs every registered benchmark, then prints
// as the last line
//     RATIO <name> <value> target <op> <target>
// where value is the chosen figure of one benchmark divided by that of another benchmark
// of the same run (or by a fixed budget in nanoseconds). A run in which either figure is
// missing or 0 exits non-zero.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace ironmere_bench {

struct RatioSpec {
    std::string name;         // e.g. "net_codec"
    std::string numerator;    // benchmark name (as registered, without arguments' suffix)
    std::string denominator;  // benchmark name; empty: use denominator_ns
    double denominator_ns = 0;
    std::string op = "<=";  // "<=" or ">="
    double target = 1;
    // Which figure: "time" (real ns per iteration) or a user counter's name
    // (items_per_second and the like); for counters, higher is better.
    std::string figure = "time";
};

class CollectingReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            std::string name = run.run_name.function_name;
            Figures& f = figures[name];
            f.time_ns = run.GetAdjustedRealTime() * unit_to_ns(run.time_unit);
            for (const auto& [k, counter] : run.counters)
                f.counters[k] = counter.value;
        }
    }
    struct Figures {
        double time_ns = 0;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Figures> figures;

  private:
    static double unit_to_ns(benchmark::TimeUnit u) {
        switch (u) {
            case benchmark::kSecond:
                return 1e9;
            case benchmark::kMillisecond:
                return 1e6;
            case benchmark::kMicrosecond:
                return 1e3;
            default:
                return 1;
        }
    }
};

inline double figure_of(const CollectingReporter& r, const std::string& bench,
                        const std::string& figure) {
    auto it = r.figures.find(bench);
    if (it == r.figures.end())
        return 0;
    if (figure == "time")
        return it->second.time_ns;
    auto c = it->second.counters.find(figure);
    return c == it->second.counters.end() ? 0 : c->second;
}

inline int run_with_ratio(int argc, char** argv, const RatioSpec& spec) {
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    double num = figure_of(reporter, spec.numerator, spec.figure);
    double den = spec.denominator.empty() ? spec.denominator_ns
                                          : figure_of(reporter, spec.denominator, spec.figure);
    double ratio = den > 0 ? num / den : 0;
    // A figure of 0 means a benchmark did not run, failed or measured nothing: that is a
    // failed run, never a ratio of 0.
    const bool measured = num > 0 && den > 0;
    if (!measured) {
        std::fprintf(stderr, "RATIO %s: %s measured nothing\n", spec.name.c_str(),
                     num > 0 ? (spec.denominator.empty() ? "the budget" : spec.denominator.c_str())
                             : spec.numerator.c_str());
    }
    std::printf("RATIO %s %.3f target %s %g\n", spec.name.c_str(), ratio, spec.op.c_str(),
                spec.target);
    return measured ? 0 : 1;
}

}  // namespace ironmere_bench
