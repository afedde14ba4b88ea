#include "app/platform/prefs/preferences_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/log/app_logger.h"
#include "tests/support/file_contents.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
using StringList = std::vector<std::string>;

using testing::readFile;

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<std::string> dirEntries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class PreferencesStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLogger::setConsoleSink([this](AppLogger::Level level, const std::string& line, const std::string*) {
      if (level == AppLogger::Level::warning) warnings.push_back(line);
    });
  }
  void TearDown() override { AppLogger::setConsoleSink(nullptr); }

  void flush(PreferencesStore& store) {
    runUntilComplete(store.flush());
    drainMainContext();  // warnings posted by the writer
  }

  testing::TempDir dir;
  fs::path file = dir / "preferences.json";
  VirtualScheduler clock{1'700'000'000'000'000};  // 2023-11-14T22:13:20Z
  ScopedScheduler scoped{clock};
  std::vector<std::string> warnings;
};

TEST_F(PreferencesStoreTest, ValuesAreReadableAtOnceAndSurviveAReopen) {
  {
    auto store = PreferencesStore::open(file);
    EXPECT_TRUE(store->keys().empty());
    store->setBool("tracking_enabled", true);
    store->setInt("idle_threshold", 300);
    store->setInt("big", -9'000'000'000'000);
    store->setDouble("zoom", 1.25);
    store->setDouble("whole", 3.0);
    store->setString("locale", "ja");
    store->setString("title", "Caf\xC3\xA9 \"quoted\"\n");
    store->setStringList("blacklist_apps", {"Slack", "", "Zoom"});
    store->setStringList("empty_list", {});
    // Memory first: readable before anything reached the disk.
    EXPECT_EQ(store->getInt("idle_threshold"), 300);
    EXPECT_EQ(store->getStringList("blacklist_apps"), (StringList{"Slack", "", "Zoom"}));
    store->setInt("idle_threshold", 600);  // overwrite keeps the key's place
    store->setString("gone", "x");
    store->remove("gone");
    flush(*store);
  }
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto store = PreferencesStore::open(file);
  EXPECT_EQ(store->getBool("tracking_enabled"), true);
  EXPECT_EQ(store->getInt("idle_threshold"), 600);
  EXPECT_EQ(store->getInt("big"), -9'000'000'000'000);
  EXPECT_EQ(store->getDouble("zoom"), 1.25);
  EXPECT_EQ(store->getDouble("whole"), 3.0);  // stays a double through the file
  EXPECT_EQ(store->getString("locale"), "ja");
  EXPECT_EQ(store->getString("title"), "Caf\xC3\xA9 \"quoted\"\n");
  EXPECT_EQ(store->getStringList("blacklist_apps"), (StringList{"Slack", "", "Zoom"}));
  EXPECT_EQ(store->getStringList("empty_list"), StringList{});
  EXPECT_FALSE(store->containsKey("gone"));
  EXPECT_EQ(store->keys(), (StringList{"tracking_enabled", "idle_threshold", "big", "zoom", "whole", "locale", "title",
                                       "blacklist_apps", "empty_list"}));
  EXPECT_TRUE(warnings.empty());
}

TEST_F(PreferencesStoreTest, DestroyingTheStoreFinishesQueuedWrites) {
  {
    auto store = PreferencesStore::open(file);
    for (int i = 0; i < 200; ++i) store->setInt("counter", i);
    store->setString("last", "yes");
  }  // no flush
  auto store = PreferencesStore::open(file);
  EXPECT_EQ(store->getInt("counter"), 199);
  EXPECT_EQ(store->getString("last"), "yes");
}

TEST_F(PreferencesStoreTest, RemoveAndClearReachTheDisk) {
  {
    auto store = PreferencesStore::open(file);
    store->setString("a", "1");
    store->setString("b", "2");
    flush(*store);
    store->remove("a");
    flush(*store);
  }
  {
    auto store = PreferencesStore::open(file);
    EXPECT_EQ(store->keys(), StringList{"b"});
    store->clear();
    EXPECT_TRUE(store->keys().empty());
    flush(*store);
  }
  EXPECT_TRUE(PreferencesStore::open(file)->keys().empty());
}

TEST_F(PreferencesStoreTest, AValueOfAnotherTypeReadsAsAbsent) {
  auto store = PreferencesStore::open(file);
  store->setBool("bool", false);
  store->setInt("int", 1);
  store->setDouble("double", 1.0);
  store->setString("string", "true");
  store->setStringList("list", {"1"});
  const StringList keys = {"bool", "int", "double", "string", "list", "missing"};
  for (const auto& key : keys) {
    EXPECT_EQ(store->getBool(key).has_value(), key == "bool") << key;
    EXPECT_EQ(store->getInt(key).has_value(), key == "int") << key;
    EXPECT_EQ(store->getDouble(key).has_value(), key == "double") << key;
    EXPECT_EQ(store->getString(key).has_value(), key == "string") << key;
    EXPECT_EQ(store->getStringList(key).has_value(), key == "list") << key;
  }
  EXPECT_EQ(store->getBool("bool"), false);
}

TEST_F(PreferencesStoreTest, ValuesWrittenByHandOfTheWrongShapeReadAsAbsent) {
  writeFile(file, R"({"mixed": ["a", 1], "huge": 18446744073709551615, "nested": {"x": 1}, "nothing": null})");
  auto store = PreferencesStore::open(file);
  EXPECT_EQ(store->getStringList("mixed"), std::nullopt);
  EXPECT_EQ(store->getInt("huge"), std::nullopt);
  EXPECT_EQ(store->getString("nested"), std::nullopt);
  EXPECT_EQ(store->getBool("nothing"), std::nullopt);
  EXPECT_TRUE(store->containsKey("nothing"));
  EXPECT_TRUE(warnings.empty());
}

TEST_F(PreferencesStoreTest, ACorruptFileIsReportedAndSetAside) {
  const char* contents[] = {"{\"locale\": \"ja\"", "[1, 2]", "", "null", "\xff\xfe"};
  for (const char* content : contents) {
    testing::TempDir caseDir;
    const fs::path caseFile = caseDir / "preferences.json";
    writeFile(caseFile, content);
    warnings.clear();

    auto store = PreferencesStore::open(caseFile);
    EXPECT_TRUE(store->keys().empty()) << content;
    EXPECT_TRUE(store->startedFromUnreadableFile()) << content;
    ASSERT_EQ(warnings.size(), 1u) << content;
    EXPECT_EQ(warnings[0].rfind("[PreferencesStore] ", 0), 0u) << warnings[0];
    const fs::path aside = caseDir / "preferences.json.corrupt-20231114T221320Z";
    EXPECT_EQ(dirEntries(caseDir.path()), StringList{aside.filename().string()}) << content;
    EXPECT_EQ(readFile(aside), content) << "the bad file is kept as it was";

    store->setString("locale", "en");
    flush(*store);
    auto reopened = PreferencesStore::open(caseFile);
    EXPECT_EQ(reopened->getString("locale"), "en");
    EXPECT_FALSE(reopened->startedFromUnreadableFile());
  }
  EXPECT_FALSE(PreferencesStore::open(file)->startedFromUnreadableFile());  // a new install has no file
}

TEST_F(PreferencesStoreTest, ASecondCorruptFileDoesNotReplaceTheFirst) {
  writeFile(file, "{");
  PreferencesStore::open(file);
  writeFile(file, "[");
  PreferencesStore::open(file);
  EXPECT_EQ(dirEntries(dir.path()), (StringList{"preferences.json.corrupt-20231114T221320Z",
                                                "preferences.json.corrupt-20231114T221320Z-1"}));
  EXPECT_EQ(readFile(dir / "preferences.json.corrupt-20231114T221320Z"), "{");
}

// The process dies after the temp file is written and before the rename: the old file is what the next
// start reads, and the orphaned temp file is cleaned up.
TEST_F(PreferencesStoreTest, ACrashBeforeTheRenameLeavesTheOldFile) {
  {
    auto store = PreferencesStore::open(file);
    store->setInt("version", 1);
    flush(*store);
  }
  const std::string before = readFile(file);
  {
    AtomicWriteOps dies;
    dies.rename = [](const char*, const char*) { return 0; };  // never gets to rename
    auto store = PreferencesStore::open(file, dies);
    store->setInt("version", 2);
    flush(*store);
    EXPECT_EQ(store->getInt("version"), 2);
  }
  EXPECT_EQ(readFile(file), before);
  EXPECT_EQ(dirEntries(dir.path()).size(), 2u) << "the orphaned temp file is still there";

  auto store = PreferencesStore::open(file);
  EXPECT_EQ(store->getInt("version"), 1);
  EXPECT_EQ(dirEntries(dir.path()), StringList{"preferences.json"});
  EXPECT_TRUE(warnings.empty());
}

TEST_F(PreferencesStoreTest, AFailedRenameKeepsTheOldFileAndIsReported) {
  writeFile(file, R"({"version": 1})");
  int failures = 1;
  AtomicWriteOps flaky;
  flaky.rename = [&failures](const char* from, const char* to) {
    if (failures-- > 0) {
      errno = EIO;
      return -1;
    }
    return ::rename(from, to);
  };
  auto store = PreferencesStore::open(file, flaky);
  store->setInt("version", 2);
  flush(*store);
  EXPECT_EQ(readFile(file), R"({"version": 1})");
  EXPECT_EQ(dirEntries(dir.path()), StringList{"preferences.json"}) << "no temp file left behind";
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "[PreferencesStore] Failed to write the preferences file");
  EXPECT_EQ(store->getInt("version"), 2);

  // The next change writes everything, the earlier change included.
  store->setBool("next", true);
  flush(*store);
  auto reopened = PreferencesStore::open(file);
  EXPECT_EQ(reopened->getInt("version"), 2);
  EXPECT_EQ(reopened->getBool("next"), true);
}

TEST_F(PreferencesStoreTest, InvalidUtf8InAStringDoesNotLoseTheOtherValues) {
  {
    auto store = PreferencesStore::open(file);
    store->setString("window", "bad \xff byte");
    store->setInt("kept", 7);
    EXPECT_EQ(store->getString("window"), "bad \xff byte");
    flush(*store);
  }
  auto store = PreferencesStore::open(file);
  EXPECT_EQ(store->getInt("kept"), 7);
  EXPECT_EQ(store->getString("window"), "bad \xEF\xBF\xBD byte");  // replaced on the way to disk
}

}  // namespace
}  // namespace tovra
