// Runs the benchmarks, then prints each measured case beside its baseline as a ratio.
// With --check it runs each case briefly to prove it still works and prints one line: how many
// ran, and which failed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each case and the baseline of the same size it is judged against.
const std::vector<std::pair<std::string, std::string>> kComparisons = {
    {"BM_FullRedraw", "BM_CanvasFill"},
    {"BM_FullRedrawKept", "BM_FullRedraw"},
    {"BM_Export", "BM_WriteBytes/1200000"},
    {"BM_SaveProject", "BM_WriteBytes/1621620"},
    {"BM_ReadProject", "BM_ReadBytes/1621620"},
    {"BM_ImportAnsi", "BM_ReadProject"},
    {"BM_ImportSequences/1", "BM_ImportSequences/0"},
    {"BM_ImportSequences/2", "BM_ImportSequences/0"},
    {"BM_ImportSequences/3", "BM_ImportSequences/0"},
    {"BM_EncodeTerminalText", "BM_EncodeAnsi"},
    {"BM_RenderPng", "BM_DeflateRows"},
    {"BM_StrokeThroughWidget/1", "BM_BareWidgetStroke"},
    {"BM_StrokeDuringRecoveryWrite", "BM_StrokeThroughWidget/1"},
    {"BM_StrokeThroughWidget/1", "BM_PaintAndDrawTile"},
    {"BM_StrokeThroughWidget/4", "BM_StrokeThroughWidget/1"},
    {"BM_BrushMove/9", "BM_BrushMove/1"},
    {"BM_BrushStrokeThroughWidget/9", "BM_BrushStrokeThroughWidget/1"},
    {"BM_GradientBox/0/0", "BM_FillBox"},
    {"BM_GradientBox/2/0", "BM_FillBox"},
    {"BM_GradientBox/2/1", "BM_FillBox"},
    {"BM_ShadePicture/0", "BM_PictureTablePass"},
    {"BM_ShadePicture/2", "BM_PictureTablePass"},
    {"BM_ScaledPicture", "BM_PictureTablePass"},
    {"BM_BestRamp", "BM_ShadePicture/0"},
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
// Some compilers announce a sanitizer by macro, others through __has_feature, so both are asked.
// The value merely adds a remark to the --check line.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Colours only on a terminal: a log file gets plain text.
benchmark::ConsoleReporter::OutputOptions outputOptions() {
    return isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                 : benchmark::ConsoleReporter::OO_Tabular;
}

// Prints the library's usual console table while noting one time per case, from which printRatios
// works once the whole run is over.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(outputOptions()) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions, the median stands for the case; otherwise its one run does.
        for (const Run& run : runs) {
            // A failed case has no time worth keeping; leaving it out of the map also drops its
            // ratios.
            if (run.error_occurred) continue;
            if (run.run_type == Run::RT_Iteration) {
                // Keeps the first time seen for a name, so a later repetition cannot replace it,
                // nor a median already stored.
                timePerIteration_.try_emplace(run.benchmark_name(), run.GetAdjustedRealTime());
            } else if (run.aggregate_name == "median") {
                // Uses run_name because benchmark_name() would add "_median" and no longer match
                // kComparisons. Assignment replaces the time of a single repetition.
                timePerIteration_[run.run_name.str()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const {
        for (const auto& [measured, baseline] : kComparisons) {
            // Names must match exactly, arguments included, as in "BM_WriteBytes/1621620". The
            // times are in each case's own unit, so both of a pair must be registered with the
            // same one.
            const auto m = timePerIteration_.find(measured);
            const auto b = timePerIteration_.find(baseline);
            // A pair is passed over when a filter or a failure left either side without a time, or
            // when the baseline would divide by zero.
            if (m == timePerIteration_.end() || b == timePerIteration_.end() || b->second <= 0) {
                continue;
            }
            // 6 ms against a baseline of 3 ms prints 2.00; below 1 the case beat its baseline.
            std::printf("ratio %s / %s = %.2f\n", measured.c_str(), baseline.c_str(),
                        m->second / b->second);
        }
    }

  private:
    std::map<std::string, double> timePerIteration_;
};

// Counts the cases that ran and keeps the failures; shows no figures.
class CheckReporter : public benchmark::BenchmarkReporter {
  public:
    // Returning true lets the run go ahead; the machine details given here are not printed.
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregates such as the median are summaries of runs already counted.
            if (run.run_type != Run::RT_Iteration) continue;
            if (run.error_occurred) {
                failures.push_back(run.benchmark_name() + ": " + run.error_message);
            } else {
                ++passed;
            }
        }
    }

    int passed = 0;
    std::vector<std::string> failures;
};

// Failures go to stderr one by one, the summary to stdout, and the exit code is 1 if any case
// failed.
int runCheck() {
    CheckReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const std::string& failure : reporter.failures) {
        std::fprintf(stderr, "telvar-bench: %s\n", failure.c_str());
    }
    std::printf("telvar-bench: %d %s ran briefly, %zu failed; no figures shown%s\n",
                reporter.passed, reporter.passed == 1 ? "case" : "cases", reporter.failures.size(),
                kSanitized ? " (under the sanitizers they are not measurements)" : "");
    return reporter.failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // --check is ours: take it out, and give each case only a moment.
    std::vector<char*> args(argv, argv + argc);
    bool check = false;
    for (auto it = args.begin() + 1; it != args.end();) {
        if (std::strcmp(*it, "--check") == 0) {
            check = true;
            // erase returns the element after the removed one, so the iterator must not advance as
            // well; a repeated --check is removed too.
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    // A writable array, since args holds char*; it must live as long as args is in use.
    char briefly[] = "--benchmark_min_time=0.01";
    // Goes in front of the user's own arguments, so that a --benchmark_min_time among them is read
    // later and wins.
    if (check) args.insert(args.begin() + 1, briefly);
    // Counted before the closing null is added, as argc leaves out argv's terminator.
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);

    // Takes out the flags the library knows and lowers count, so whatever remains is unknown and
    // ends the program with 1.
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    if (check) {
        const int status = runCheck();
        benchmark::Shutdown();
        return status;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Has to wait for all cases, because a baseline may run after the case it is compared with.
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
