// The window channel's "getActiveWindow" for a browser, on a private X server, with a stand-in for the
// address-bar helper whose answers the test chooses by the window's process id
// (address_walker_stand_in.h). The reply waits for the helper while the main loop runs on; replies come
// back once each and in the order of the calls.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "runner/window_channel.h"
#include "tests/runner/address_walker_stand_in.h"
#include "tests/runner/private_x_server.h"
#include "tests/support/test_env.h"

namespace {

using tovra::EncodableMap;
using tovra::EncodableValue;

std::string field(const tovra::MethodResponse& response, const char* key) {
  const auto* value = response.value.get<EncodableMap>().find(key);
  return value ? value->get<std::string>() : std::string("<absent>");
}

void addTicksTo(const tovra::testing::TempDir& dir, int count) {
  std::ofstream(dir / "ticks", std::ios::app) << std::string(size_t(count), 'x');
}

class WindowChannelWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_x.ok()) << "could not start Xvfb";
    _display.emplace("DISPLAY", _x.name());
    _browser = _x.createWindow();
    _x.setUtf8(_browser, "_NET_WM_NAME", "Page - Fake Browser");
    _x.setClass(_browser, "fake-browser", "Fake-browser");
    _editor = _x.createWindow();
    _x.setUtf8(_editor, "_NET_WM_NAME", "notes.txt");
    _x.setClass(_editor, "noentry", "NoEntryApp");
    _handler = std::make_unique<tovra::MethodChannel>(_messenger, kWindowChannelName);
    window_channel_install_handler(_handler.get(), nullptr, {TOVRA_ADDRESS_WALKER_STAND_IN, _dir.path().string()});
  }

  // The browser window, made the active one, belongs to process `pid`: the stand-in's cue.
  void activateBrowser(unsigned long pid) {
    _x.setCardinal(_browser, "_NET_WM_PID", pid);
    activate(_browser);
  }
  void activate(Window w) {
    _x.setActiveWindow(w);
    _x.sync();
  }
  // Calls "getActiveWindow"; the replies land in `_replies` in the order they arrive.
  void call(std::string tag) {
    _caller.invoke_method("getActiveWindow", {}, [this, tag](tovra::MethodResponse r) {
      _replies.emplace_back(tag, std::move(r));
    });
  }
  void waitForReplies(size_t count) {
    while (_replies.size() < count) g_main_context_iteration(nullptr, TRUE);
  }
  void addTicks(int count) { addTicksTo(_dir, count); }

  PrivateXServer _x;
  std::optional<tovra::testing::ScopedEnv> _display;
  tovra::testing::TempDir _dir;
  Window _browser = 0, _editor = 0;
  std::shared_ptr<tovra::BinaryMessenger> _messenger = std::make_shared<tovra::BinaryMessenger>();
  std::unique_ptr<tovra::MethodChannel> _handler;
  tovra::MethodChannel _caller{_messenger, kWindowChannelName};
  std::vector<std::pair<std::string, tovra::MethodResponse>> _replies;
};

// A quick answer for an editor must not overtake the browser asked about before it, and the main loop
// runs on while the browser waits: the stand-in answers only after the loop's ticks.
TEST_F(WindowChannelWalk, RepliesKeepTheOrderOfTheCallsWhileTheLoopRunsOn) {
  activateBrowser(stand_in::kAfterTicks);
  call("browser");
  activate(_editor);
  call("editor");
  _x.deleteActiveWindow();
  _x.focus(None);
  _x.sync();
  call("no window");
  EXPECT_TRUE(_replies.empty()) << "a later call was answered before the browser";

  guint tick = g_timeout_add(
      10,
      +[](gpointer data) -> gboolean {
        addTicksTo(*static_cast<tovra::testing::TempDir*>(data), 1);
        return G_SOURCE_CONTINUE;
      },
      &_dir);
  waitForReplies(3);
  g_source_remove(tick);
  EXPECT_EQ(_replies[0].first, "browser");
  EXPECT_EQ(field(_replies[0].second, "url"), stand_in::kAfterTicksAddress);
  EXPECT_EQ(_replies[1].first, "editor");
  EXPECT_EQ(field(_replies[1].second, "title"), "notes.txt");
  EXPECT_EQ(field(_replies[1].second, "url"), "<absent>");
  EXPECT_EQ(_replies[2].first, "no window");
  EXPECT_EQ(_replies[2].second.kind, tovra::MethodResponse::Kind::error);
  EXPECT_EQ(_replies[2].second.error_message, "No focused window");

  activate(_editor);
  call("editor again");
  EXPECT_EQ(_replies.size(), 4u) << "nothing queued, so the X11 answer should come at once";
}

TEST_F(WindowChannelWalk, ABrowserReplyCarriesWhatTheHelperRead) {
  struct Case {
    const char* name;
    unsigned long pid;
    std::optional<std::string> url;
  };
  const Case cases[] = {
      {"an address with a newline and quotes, unchanged", stand_in::kAwkward, stand_in::kAwkwardAddress},
      {"no address: no url", stand_in::kNoAddress, std::nullopt},
      {"a helper that dies: no url", stand_in::kDies, std::nullopt},
      {"the next helper reads again", 77, stand_in::addressFor(77)},
  };
  for (const Case& c : cases) {
    _replies.clear();
    activateBrowser(c.pid);
    call(c.name);
    waitForReplies(1);
    EncodableMap want{{"title", "Page - Fake Browser"}, {"appName", "Fake-browser"}, {"bundleId", "Unknown"}};
    if (c.url) want.set("url", *c.url);
    ASSERT_TRUE(_replies[0].second.ok()) << c.name;
    EXPECT_EQ(_replies[0].second.value, EncodableValue(want)) << c.name;
  }
}

// The application drops its channel while quitting; a walk that finishes afterwards still answers its
// caller, once.
TEST_F(WindowChannelWalk, AWalkThatOutlivesTheChannelStillRepliesOnce) {
  activateBrowser(stand_in::kAfterTicks);
  call("browser");
  _handler.reset();
  addTicks(stand_in::kTicksNeeded);
  waitForReplies(1);
  EXPECT_EQ(field(_replies[0].second, "url"), stand_in::kAfterTicksAddress);
  // Anything still queued for the main loop runs now; a second reply would show here.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(_replies.size(), 1u);
}

}  // namespace
