// RecordingBrowser: the user's browser played by a test. It records every address it is asked to open,
// can refuse to open any, and answers a Trello authorization address the way Trello and the relay page
// would: a GET of the return address with "?token=".
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/spawn.h"
#include "app/core/http/http_client.h"
#include "app/core/http/url.h"
#include "app/platform/desktop/open_url.h"

namespace tovra::testing {

struct RecordingBrowser {
  std::vector<std::string> opened;
  bool fails = false;
  std::optional<std::string> trelloToken;
  std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();

  UrlLauncher launcher() {
    return [this](std::string url) -> Task<void> {
      opened.push_back(url);
      if (fails) throw std::runtime_error("no browser could open the address");
      if (trelloToken) spawn(_returnToTrelloListener(http, url, *trelloToken), "RecordingBrowser");
      co_return;
    };
  }

 private:
  static Task<void> _returnToTrelloListener(std::shared_ptr<HttpClient> http, std::string url, std::string token) {
    const auto query = url.find('?');
    if (query == std::string::npos) co_return;
    for (const auto& [key, value] : parseQuery(std::string_view(url).substr(query + 1))) {
      if (key != "return_url") continue;
      HttpRequest request;
      request.method = "GET";
      request.url = value + "?token=" + encodeUriComponent(token);
      co_await http->send(std::move(request));
    }
  }
};

}  // namespace tovra::testing
