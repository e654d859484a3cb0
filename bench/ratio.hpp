#pragma once
// Shared main() for the benchmark programs: runs every registered benchmark, then prints
// one line per ratio, the last one as the program's last line:
//     RATIO <name> <value> target <op> <target>
// where value is the chosen figure of one benchmark divided by that of another benchmark
// of the same run (or by a fixed budget in nanoseconds).
//
// A ratio whose benchmark is missing (not registered, filtered out), did not run (it
// stopped with an error, such as a check of what it measured) or measured nothing (a figure
// of 0) has no value: its line reads "RATIO <name> FAILED (<why>) target <op> <target>",
// and the program exits non-zero. A ratio is never printed as 0 in place of a failure.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ironmere_bench {

struct RatioSpec {
    std::string name;  // e.g. "net_codec"
    // Benchmark names: the function's name, or with its arguments ("BM_x/1000").
    std::string numerator;
    std::string denominator;  // empty: use denominator_ns
    double denominator_ns = 0;
    std::string op = "<=";  // "<=" or ">="
    double target = 1;
    // Which figure: "time" (real ns per iteration) or a user counter's name
    // (items_per_second and the like); for counters, higher is better.
    std::string figure = "time";
};

// A ratio of one benchmark's figure to a fixed budget (in nanoseconds for "time", in the
// counter's own unit for a counter).
inline RatioSpec budget_ratio(std::string name, std::string numerator, double budget,
                              std::string op, double target, std::string figure = "time") {
    RatioSpec spec;
    spec.name = std::move(name);
    spec.numerator = std::move(numerator);
    spec.denominator_ns = budget;
    spec.op = std::move(op);
    spec.target = target;
    spec.figure = std::move(figure);
    return spec;
}

class CollectingReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            // By its function's name, and with its arguments ("BM_x/1000") when it has any.
            const std::string& function = run.run_name.function_name;
            const std::string with_args =
                run.run_name.args.empty() ? function : function + "/" + run.run_name.args;
            if (run.error_occurred) {
                errors[with_args] = run.error_message;
                errors.emplace(function, run.error_message);
                continue;
            }
            Figures f;
            f.time_ns = run.GetAdjustedRealTime() * unit_to_ns(run.time_unit);
            for (const auto& [k, counter] : run.counters)
                f.counters[k] = counter.value;
            figures[with_args] = f;
            figures.emplace(function, f);
        }
    }
    struct Figures {
        double time_ns = 0;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Figures> figures;
    // Benchmarks that stopped with an error, and the error.
    std::map<std::string, std::string> errors;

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

// The figure of one benchmark, or why there is none (the reason set, 0 returned).
inline double figure_of(const CollectingReporter& r, const std::string& bench,
                        const std::string& figure, std::string& why) {
    if (auto e = r.errors.find(bench); e != r.errors.end()) {
        why = bench + " did not run: " + e->second;
        return 0;
    }
    auto it = r.figures.find(bench);
    if (it == r.figures.end()) {
        why = bench + " is missing";
        return 0;
    }
    double value = it->second.time_ns;
    if (figure != "time") {
        auto c = it->second.counters.find(figure);
        value = c == it->second.counters.end() ? 0 : c->second;
    }
    if (!(value > 0))
        why = bench + " measured nothing";
    return value > 0 ? value : 0;
}

// The line of one ratio; false when it has no value.
inline bool print_ratio(const CollectingReporter& reporter, const RatioSpec& spec) {
    std::string why;
    const double num = figure_of(reporter, spec.numerator, spec.figure, why);
    double den = spec.denominator_ns;
    if (why.empty() && !spec.denominator.empty())
        den = figure_of(reporter, spec.denominator, spec.figure, why);
    if (why.empty() && !(den > 0))
        why = "the budget is not above 0";
    if (!why.empty()) {
        std::printf("RATIO %s FAILED (%s) target %s %g\n", spec.name.c_str(), why.c_str(),
                    spec.op.c_str(), spec.target);
        return false;
    }
    std::printf("RATIO %s %.4f target %s %g\n", spec.name.c_str(), num / den, spec.op.c_str(),
                spec.target);
    return true;
}

inline int run_with_ratios(int argc, char** argv, const std::vector<RatioSpec>& specs) {
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);
    bool all = !specs.empty();
    for (const RatioSpec& spec : specs)
        all = print_ratio(reporter, spec) && all;
    return all ? 0 : 1;
}

inline int run_with_ratio(int argc, char** argv, const RatioSpec& spec) {
    return run_with_ratios(argc, argv, {spec});
}

}  // namespace ironmere_bench
