// The agent server in the app's provider graph: it follows the switch, listens on the configured port,
// its tools raise the refresh counter, and a taken port is one warning.
#include "app/providers/mcp_server_providers.h"

#include <gtest/gtest.h>

#include "app/core/async/spawn.h"
#include "app/core/http/http_client.h"
#include "app/core/http/loopback_server.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/mcp_server_enabled_notifier.h"
#include "app/services/mcp/mcp_http_server.h"
#include "tests/providers/provider_graph_fixture.h"
#include "tests/support/database_gate.h"

namespace tovra {
namespace {

class McpServerProvidersTest : public testing::ProviderGraphTest {
 protected:
  McpServerProvidersTest() {
    DataPreferences::setCurrent(DataStoragePreference::offlineOnly);
    configure();
    {
      LoopbackServer probe;
      port = probe.port();
    }
    AppConfig config = AppConfig::builtIn();
    config.mcpServerPort = port;
    AppConfig::replaceForTesting(config);
  }

  std::shared_ptr<McpHttpServer> server() { return graph().read(mcpServerProvider); }
  void setEnabled(bool enabled) {
    runUntilComplete(graph().read(mcpServerEnabledProvider.notifier()).setEnabled(enabled));
    testing::settle();
  }
  static Task<HttpResponse> send(int port, std::string body) {
    HttpClient client;
    HttpRequest request{.method = "POST", .url = McpHttpServer::endpointUrl(port)};
    request.headers = {{"Content-Type", "application/json"}};
    request.body = std::move(body);
    co_return co_await client.send(std::move(request));
  }
  HttpResponse post(const std::string& body) { return runUntilComplete(send(port, body)); }

  int port = 0;
};

TEST_F(McpServerProvidersTest, ListensWhileTheSwitchIsOnAndItsToolsRefreshTheScreens) {
  ProviderSubscription alive = graph().listen(mcpServerProvider, [](const auto&, const auto&) {});
  testing::settle();
  std::shared_ptr<McpHttpServer> first = server();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->state(), McpHttpServer::State::listening);
  EXPECT_TRUE(logs.has("[McpHttpServer] MCP server listening on http://127.0.0.1:" + std::to_string(port) + "/mcp"));

  const int before = graph().read(dashboardRefreshProvider);
  const HttpResponse created = post(
      R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"create_task","arguments":{"title":"Plan"}}})");
  EXPECT_EQ(created.status, 200);
  EXPECT_EQ(created.body.find("isError"), std::string::npos) << created.body;
  EXPECT_EQ(graph().read(dashboardRefreshProvider), before + 1);

  setEnabled(false);
  EXPECT_FALSE(server());
  EXPECT_EQ(first->state(), McpHttpServer::State::stopped);
  EXPECT_NO_THROW(LoopbackServer(LoopbackServer::Options{.port = port}));

  setEnabled(true);
  std::shared_ptr<McpHttpServer> second = server();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->state(), McpHttpServer::State::listening);
  EXPECT_EQ(post(R"({"jsonrpc":"2.0","id":2,"method":"ping"})").body, R"({"jsonrpc":"2.0","id":2,"result":{}})");
}

TEST_F(McpServerProvidersTest, ARequestWaitingOnTheStoreDoesNotHoldUpTheNext) {
  ProviderSubscription alive = graph().listen(mcpServerProvider, [](const auto&, const auto&) {});
  testing::settle();
  auto first = std::make_shared<std::optional<HttpResponse>>();
  auto listBacklog = [](int port, std::shared_ptr<std::optional<HttpResponse>> into) -> Task<void> {
    *into = co_await send(port, R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_backlog"}})");
  };
  {
    testing::DatabaseGate gate(repository().localDatabase().database());
    spawn(listBacklog(port, first), "test");
    EXPECT_EQ(post(R"({"jsonrpc":"2.0","id":2,"method":"ping"})").status, 200);
    EXPECT_FALSE(first->has_value());  // still waiting on the store
  }
  testing::settle();
  ASSERT_TRUE(first->has_value());
  EXPECT_EQ((*first)->status, 200);
  EXPECT_NE((*first)->body.find(R"(\"tasks\")"), std::string::npos) << (*first)->body;
}

TEST_F(McpServerProvidersTest, ATakenPortIsOneWarningAndTheAppGoesOn) {
  LoopbackServer taken(LoopbackServer::Options{.port = port});
  ProviderSubscription alive = graph().listen(mcpServerProvider, [](const auto&, const auto&) {});
  testing::settle();
  ASSERT_TRUE(server());
  EXPECT_EQ(server()->state(), McpHttpServer::State::failed);
  EXPECT_EQ(logs.matching("[Providers] Failed to start MCP server").size(), 1u);
}

}  // namespace
}  // namespace tovra
