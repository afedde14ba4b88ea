// The generator is the gate for every locale's data: these are the faults it must refuse.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tovra {
namespace {

namespace fs = std::filesystem;

const char* kEnglish = R"({
  "tray": {
    "quit": "Quit Tovra",
    "title_focus_percent": {"text": "{percent}% focus", "params": {"percent": "any"}}
  },
  "auth": {
    "signup_agreement": "By signing up, you agree to our {terms} and {privacy}.",
    "google_failed": {"text": "Google Sign-In failed: {error}", "params": {"error": "any"}, "unread": true}
  }
})";

class StringsGenerator : public ::testing::Test {
 protected:
  StringsGenerator() {
    char pattern[] = "/tmp/tovra-strings-XXXXXX";
    _dir = mkdtemp(pattern);
    fs::create_directories(_dir / "data");
  }
  ~StringsGenerator() override { fs::remove_all(_dir); }

  void write(const std::string& name, const std::string& content) { std::ofstream(_dir / "data" / name) << content; }

  // Runs the generator; returns its exit code and keeps what it printed.
  int run() {
    fs::path script = fs::path(TOVRA_TEST_DATA_DIR).parent_path().parent_path() / "app/i18n/gen/generate_strings.py";
    // The system interpreter (install-deps.sh); a version manager's shim on PATH can be slow to start.
    std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    std::string command = python + " '" + script.string() + "' --data '" + (_dir / "data").string() + "' --out '" +
                          (_dir / "out").string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    _output.clear();
    std::array<char, 512> buffer;
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) _output.append(buffer.data(), n);
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path _dir;
  std::string _output;
};

TEST_F(StringsGenerator, AcceptsAPartialLocale) {
  write("en.json", kEnglish);
  write("de.json", R"({"tray": {"title_focus_percent": "{percent} % Fokus"},
                        "auth": {"signup_agreement": "Mit der Registrierung stimmen Sie unseren {terms} und unserer {privacy} zu."}})");
  ASSERT_EQ(run(), 0) << _output;
  for (const char* file : {"strings.g.h", "strings.g.cc", "strings_en.g.cc", "strings_de.g.cc", "strings_zh.g.cc"}) {
    EXPECT_TRUE(fs::exists(_dir / "out" / file)) << file;
  }
}

TEST_F(StringsGenerator, RefusesFaultyData) {
  struct Case {
    const char* what;
    const char* file;
    const char* content;
    const char* message;
  };
  const Case kCases[] = {
      {"a template drops a parameter", "de.json", R"({"tray": {"title_focus_percent": "Fokus"}})",
       "tray.title_focus_percent"},
      {"a template names an unknown parameter", "fr.json", R"({"tray": {"title_focus_percent": "{pourcent} %"}})",
       "{pourcent}"},
      {"a plain text loses a marker", "es.json", R"({"auth": {"signup_agreement": "Acepto {terms}."}})",
       "auth.signup_agreement"},
      {"a key outside the tree", "it.json", R"({"tray": {"exit": "Esci"}})", "tray.exit"},
      {"a section outside the tree", "ja.json", R"({"menu": {"quit": "終了"}})", "menu"},
      {"a file for no locale", "xx.json", R"({})", "xx.json"},
      {"a key given twice", "ru.json", R"({"tray": {"quit": "A", "quit": "B"}})", "twice"},
      {"English declares a parameter it never places", "en.json",
       R"({"tray": {"t": {"text": "Week", "params": {"week": "any"}}}})", "{week}"},
      {"English uses a C++ keyword as a key", "en.json", R"({"tray": {"delete": "Delete"}})", "delete"},
      {"English gives an unknown parameter type", "en.json",
       R"({"tray": {"t": {"text": "{n}", "params": {"n": "float"}}}})", "float"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(_dir / "data");
    fs::create_directories(_dir / "data");
    write("en.json", kEnglish);
    write(c.file, c.content);
    EXPECT_EQ(run(), 1) << _output;
    EXPECT_NE(_output.find(c.message), std::string::npos) << _output;
  }
}

}  // namespace
}  // namespace tovra
