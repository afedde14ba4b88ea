// Title-rule matching: the classifier may compile every rule pattern on every sample, so both the
// compile and the match cost count.
#include <benchmark/benchmark.h>

#include "app/core/regex/regex.h"

namespace {

const char* kTitle = "Pull request #4821 \xC2\xB7 tovra/desktop \xE2\x80\x94 Mozilla Firefox";

void BM_RegexCompile(benchmark::State& state) {
  for (auto _ : state) {
    tovra::Regex re("(pull request|merge request) #\\d+");
    benchmark::DoNotOptimize(re.valid());
  }
}
BENCHMARK(BM_RegexCompile);

void BM_RegexHasMatch(benchmark::State& state) {
  const tovra::Regex re("(pull request|merge request) #\\d+");
  for (auto _ : state) benchmark::DoNotOptimize(re.hasMatch(kTitle));
}
BENCHMARK(BM_RegexHasMatch);

void BM_RegexRunawayPattern(benchmark::State& state) {
  const tovra::Regex re("(a+)+$");
  const std::string subject = std::string(64, 'a') + "b";
  for (auto _ : state) benchmark::DoNotOptimize(re.hasMatch(subject));
}
BENCHMARK(BM_RegexRunawayPattern);

}  // namespace
