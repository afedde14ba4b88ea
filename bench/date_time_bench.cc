// Local wall-clock conversions run for every session time written or shown.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

#include "app/core/time/date_format.h"
#include "app/core/time/date_time.h"

namespace {

void pinZone() {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
}

void BM_DateTimeLocalFromFields(benchmark::State& state) {
  pinZone();
  int minute = 0;
  for (auto _ : state) benchmark::DoNotOptimize(tovra::DateTime::local(2024, 10, 27, 2, minute++ % 60));
}
BENCHMARK(BM_DateTimeLocalFromFields);

void BM_DateTimeLocalFields(benchmark::State& state) {
  pinZone();
  auto t = tovra::DateTime::local(2024, 3, 5, 9, 7, 3);
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.fields());
    t += std::chrono::seconds(1);
  }
}
BENCHMARK(BM_DateTimeLocalFields);

void BM_DateTimeIsoRoundTrip(benchmark::State& state) {
  pinZone();
  const auto t = tovra::DateTime::local(2024, 3, 5, 9, 7, 3, 0, 250);
  for (auto _ : state) benchmark::DoNotOptimize(tovra::DateTime::tryParse(t.toIso8601String()));
}
BENCHMARK(BM_DateTimeIsoRoundTrip);

void BM_DateFormat(benchmark::State& state) {
  pinZone();
  const tovra::DateFormat format("EEEE, MMM d, yyyy h:mm a");
  const auto t = tovra::DateTime::local(2026, 12, 13, 9, 5);
  for (auto _ : state) benchmark::DoNotOptimize(format.format(t));
}
BENCHMARK(BM_DateFormat);

}  // namespace
