// A burst of analytics events on the UI thread: the whole burst, and the longest and 99th-percentile
// single call in it. A call only queues, so none may hold the loop for more than a few milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/http/loopback_server.h"
#include "app/platform/analytics/posthog_analytics_client.h"

namespace {

void BM_AnalyticsBurstOf2000(benchmark::State& state) {
  tovra::LoopbackServer server;
  server.handle("/", [](const tovra::LoopbackRequest&) { return tovra::LoopbackResponse::json(200, "{}"); });
  double longestMicros = 0;
  std::vector<double> calls;
  for (auto _ : state) {
    tovra::PostHogAnalyticsClient client;
    tovra::runUntilComplete(client.initialize("phc_bench", server.baseUrl(), true, "bench-install"));
    for (int i = 0; i < 2000; ++i) {
      const auto start = std::chrono::steady_clock::now();
      client.sendEvent("screen_view_cust", {{"screen_name", std::string("DashboardScreen")},
                                            {"screen_sequence", std::int64_t{i}},
                                            {"screen_flow", std::string("AuthScreen>OnboardingScreen>DashboardScreen")}});
      const auto took = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
      longestMicros = std::max(longestMicros, took);
      calls.push_back(took);
    }
    state.PauseTiming();
    tovra::runUntilComplete(client.flush());
    state.ResumeTiming();
  }
  std::sort(calls.begin(), calls.end());
  state.counters["longest_call_us"] = longestMicros;
  state.counters["p99_call_us"] = calls.empty() ? 0 : calls[calls.size() * 99 / 100];
}
BENCHMARK(BM_AnalyticsBurstOf2000)->Unit(benchmark::kMillisecond);

}  // namespace
