// Runs the benchmarks, then prints each measured case beside its baseline as a ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each case and the baseline of the same size it is judged against.
const std::vector<std::pair<std::string, std::string>> kComparisons = {
    {"BM_FullRedraw", "BM_CanvasFill"},
    {"BM_Export", "BM_WriteBytes/1200000"},
    {"BM_SaveProject", "BM_WriteBytes/1621620"},
    {"BM_LoadProject", "BM_ReadBytes/1621620"},
    {"BM_ImportAnsi", "BM_LoadProject"},
    {"BM_EncodeTerminalText", "BM_EncodeAnsi"},
    {"BM_RenderPng", "BM_DeflateRows"},
    {"BM_StrokeThroughWidget", "BM_BareWidgetStroke"},
    {"BM_StrokeThroughWidget", "BM_PaintAndDrawTile"},
};

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions, the median stands for the case; otherwise its one run does.
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            if (run.run_type == Run::RT_Iteration) {
                timePerIteration_.try_emplace(run.benchmark_name(), run.GetAdjustedRealTime());
            } else if (run.aggregate_name == "median") {
                timePerIteration_[run.run_name.str()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const {
        for (const auto& [measured, baseline] : kComparisons) {
            const auto m = timePerIteration_.find(measured);
            const auto b = timePerIteration_.find(baseline);
            if (m == timePerIteration_.end() || b == timePerIteration_.end() || b->second <= 0) {
                continue;
            }
            std::printf("ratio %s / %s = %.2f\n", measured.c_str(), baseline.c_str(),
                        m->second / b->second);
        }
    }

  private:
    std::map<std::string, double> timePerIteration_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
