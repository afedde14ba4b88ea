#include "tests/support/program_run.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/file_contents.h"

namespace tovra::testing {

bool pumpUntil(const std::function<bool()>& done, int seconds) {
  const gint64 deadline = g_get_monotonic_time() + gint64(seconds) * G_USEC_PER_SEC;
  while (!done()) {
    if (g_get_monotonic_time() >= deadline) return false;
    for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    if (!done()) g_usleep(10'000);
  }
  return true;
}

ProgramRun::ProgramRun(std::vector<std::string> argv, std::map<std::string, std::string> environment,
                       std::filesystem::path outputDir)
    : _stdout(outputDir / "stdout.txt"), _stderr(outputDir / "stderr.txt") {
  std::filesystem::create_directories(outputDir);
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
  for (const auto& [name, value] : environment) g_subprocess_launcher_setenv(launcher, name.c_str(), value.c_str(), TRUE);
  g_subprocess_launcher_set_stdout_file_path(launcher, _stdout.c_str());
  g_subprocess_launcher_set_stderr_file_path(launcher, _stderr.c_str());
  std::vector<const gchar*> args;
  for (const auto& a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  GError* error = nullptr;
  _process = g_subprocess_launcher_spawnv(launcher, args.data(), &error);
  g_object_unref(launcher);
  if (!_process) {
    g_warning("Could not start %s: %s", argv.front().c_str(), error ? error->message : "?");
    g_clear_error(&error);
    return;
  }
  _pid = std::atoi(g_subprocess_get_identifier(_process));
  g_subprocess_wait_async(
      _process, nullptr,
      [](GObject*, GAsyncResult*, gpointer data) {
        auto* self = static_cast<ProgramRun*>(data);
        self->_ended = true;
        self->_endedAt = g_get_real_time();
      },
      this);
}

ProgramRun::~ProgramRun() {
  if (!_process) return;
  if (!_ended) {
    g_subprocess_force_exit(_process);
    pumpUntil([this] { return _ended; }, 10);
  }
  g_object_unref(_process);
}

std::string ProgramRun::output() const { return readFile(_stdout); }
std::string ProgramRun::errors() const { return readFile(_stderr); }

bool ProgramRun::waitForOutput(const std::string& text, int seconds) {
  return pumpUntil([&] { return output().find(text) != std::string::npos; }, seconds);
}

void ProgramRun::sendSignal(int signal) {
  if (_process && !_ended) g_subprocess_send_signal(_process, signal);
}

namespace {

// Whether every thread of `pid` is stopped, read from the state field of its tasks' stat files.
bool allThreadsStopped(int pid) {
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  bool any = false;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream stat(task.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');  // the name may hold spaces and parentheses
    if (close == std::string::npos || close + 2 >= line.size()) return false;
    const char state = line[close + 2];
    if (state != 'T' && state != 't') return false;
    any = true;
  }
  return any;
}

}  // namespace

bool ProgramRun::stop(int seconds) {
  if (!_process || _ended) return false;
  g_subprocess_send_signal(_process, SIGSTOP);
  return pumpUntil([this] { return allThreadsStopped(_pid); }, seconds);
}

bool ProgramRun::waitForExit(int seconds) { return _process && pumpUntil([this] { return _ended; }, seconds); }

int ProgramRun::exitStatus() const {
  if (!_ended || !g_subprocess_get_if_exited(_process)) return -1;
  return g_subprocess_get_exit_status(_process);
}

bool ProgramRun::killedBy(int signal) const {
  return _ended && g_subprocess_get_if_signaled(_process) && g_subprocess_get_term_sig(_process) == signal;
}

}  // namespace tovra::testing
