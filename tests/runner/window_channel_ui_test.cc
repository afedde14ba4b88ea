// The window channel's "getActiveWindow" for a browser: the accessibility walk runs off the main loop,
// and replies still come back on it, once each and in the order of the calls. A stand-in walk that waits
// until the test lets it go makes "the walk is still running" a state the test controls.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "runner/window_channel.h"
#include "tests/runner/private_x_server.h"
#include "tests/support/test_env.h"

namespace {

// A walk that answers `url` once released, and says which process it was asked about. Its state is
// shared with the walks it hands out, so a test that fails while one is held ends safely.
class HeldWalk {
 public:
  explicit HeldWalk(std::string url) : _state(std::make_shared<State>()) { _state->url = std::move(url); }

  AddressBarWalk walk() const {
    return [state = _state](unsigned long pid) -> std::optional<std::string> {
      std::unique_lock lock(state->mutex);
      state->askedFor.push_back(pid);
      state->released.wait(lock, [&] { return state->open; });
      return state->url;
    };
  }
  void release() {
    std::lock_guard lock(_state->mutex);
    _state->open = true;
    _state->released.notify_all();
  }
  std::vector<unsigned long> askedFor() const {
    std::lock_guard lock(_state->mutex);
    return _state->askedFor;
  }

 private:
  struct State {
    std::string url;
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    std::vector<unsigned long> askedFor;
  };
  std::shared_ptr<State> _state;
};

bool iterateUntil(const std::function<bool()>& done, int seconds = 20) {
  gint64 deadline = g_get_monotonic_time() + seconds * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
  return done();
}

std::string field(const tovra::MethodResponse& response, const char* key) {
  const auto* value = response.value.get<tovra::EncodableMap>().find(key);
  return value ? value->get<std::string>() : std::string("<absent>");
}

class WindowChannelWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_x.ok()) << "could not start Xvfb";
    _display.emplace("DISPLAY", _x.name());
    _browser = _x.createWindow();
    _x.setUtf8(_browser, "_NET_WM_NAME", "Page - Fake Browser");
    _x.setClass(_browser, "fake-browser", "Fake-browser");
    _x.setCardinal(_browser, "_NET_WM_PID", 4242);
    _editor = _x.createWindow();
    _x.setUtf8(_editor, "_NET_WM_NAME", "notes.txt");
    _x.setClass(_editor, "noentry", "NoEntryApp");
    activate(_browser);
    _handler = std::make_unique<tovra::MethodChannel>(_messenger, kWindowChannelName);
    window_channel_install_handler(_handler.get(), nullptr, _walk.walk());
  }
  void TearDown() override {
    _walk.release();  // a failed test must not leave the accessibility thread waiting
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

  PrivateXServer _x;
  std::optional<tovra::testing::ScopedEnv> _display;
  Window _browser = 0, _editor = 0;
  HeldWalk _walk{"held.example"};
  std::shared_ptr<tovra::BinaryMessenger> _messenger = std::make_shared<tovra::BinaryMessenger>();
  std::unique_ptr<tovra::MethodChannel> _handler;
  tovra::MethodChannel _caller{_messenger, kWindowChannelName};
  std::vector<std::pair<std::string, tovra::MethodResponse>> _replies;
};

TEST_F(WindowChannelWalk, TheMainLoopKeepsRunningWhileABrowserIsWalked) {
  call("browser");
  EXPECT_TRUE(_replies.empty()) << "the handler waited for the walk";
  ASSERT_TRUE(iterateUntil([&] { return !_walk.askedFor().empty(); }));
  EXPECT_EQ(_walk.askedFor(), std::vector<unsigned long>{4242});

  // A 10 ms tick on the main loop goes on firing while the walk is held.
  int ticks = 0;
  guint tick = g_timeout_add(10, +[](gpointer data) -> gboolean {
    ++*static_cast<int*>(data);
    return G_SOURCE_CONTINUE;
  }, &ticks);
  EXPECT_TRUE(iterateUntil([&] { return ticks >= 5; })) << "the main loop stalled behind the walk";
  EXPECT_TRUE(_replies.empty()) << "replied before the walk was done";
  g_source_remove(tick);

  _walk.release();
  ASSERT_TRUE(iterateUntil([&] { return !_replies.empty(); }));
  const tovra::MethodResponse& reply = _replies[0].second;
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply.value, tovra::EncodableValue(tovra::EncodableMap{{"title", "Page - Fake Browser"},
                                                                   {"appName", "Fake-browser"},
                                                                   {"bundleId", "Unknown"},
                                                                   {"url", "held.example"}}));
}

// A quick answer for an editor must not overtake the browser asked about before it; after both are
// answered, an editor is answered at once again.
TEST_F(WindowChannelWalk, RepliesKeepTheOrderOfTheCalls) {
  call("browser");
  activate(_editor);
  call("editor");
  _x.deleteActiveWindow();
  _x.focus(None);
  _x.sync();
  call("no window");
  EXPECT_TRUE(_replies.empty()) << "a later call was answered before the browser";

  _walk.release();
  ASSERT_TRUE(iterateUntil([&] { return _replies.size() == 3; }));
  EXPECT_EQ(_replies[0].first, "browser");
  EXPECT_EQ(field(_replies[0].second, "url"), "held.example");
  EXPECT_EQ(_replies[1].first, "editor");
  EXPECT_EQ(field(_replies[1].second, "title"), "notes.txt");
  EXPECT_EQ(field(_replies[1].second, "url"), "<absent>");
  EXPECT_EQ(_replies[2].first, "no window");
  EXPECT_EQ(_replies[2].second.kind, tovra::MethodResponse::Kind::error);
  EXPECT_EQ(_replies[2].second.error_message, "No focused window");

  activate(_editor);
  call("editor again");
  EXPECT_EQ(_replies.size(), 4u) << "nothing queued, so the X11 answer comes at once";
}

// The application drops its channel while quitting; a walk that finishes afterwards still answers its
// caller, once, and touches nothing of the channel.
TEST_F(WindowChannelWalk, AWalkThatOutlivesTheChannelStillRepliesOnce) {
  call("browser");
  ASSERT_TRUE(iterateUntil([&] { return !_walk.askedFor().empty(); }));
  _handler.reset();
  _walk.release();
  ASSERT_TRUE(iterateUntil([&] { return !_replies.empty(); }));
  EXPECT_EQ(field(_replies[0].second, "url"), "held.example");
  // Anything still queued for the main loop runs now; a second reply would show here.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(_replies.size(), 1u);
}

}  // namespace
