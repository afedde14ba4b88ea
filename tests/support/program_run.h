// ProgramRun: a program the test starts, such as the real `tovra`. Its standard output and error go to
// files that the test reads while it runs; every wait keeps the test's main loop running, so servers in
// the test process go on answering it.
#pragma once

#include <gio/gio.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tovra::testing {

class ProgramRun {
 public:
  // `environment` is added to the test's own. Output goes to `outputDir`/stdout.txt and stderr.txt.
  ProgramRun(std::vector<std::string> argv, std::map<std::string, std::string> environment,
             std::filesystem::path outputDir);
  ~ProgramRun();  // kills the program if it still runs
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  bool started() const { return _process != nullptr; }
  int pid() const { return _pid; }
  std::string output() const;  // standard output so far
  std::string errors() const;  // standard error so far

  // Waits until the standard output holds `text` (at most `seconds`).
  bool waitForOutput(const std::string& text, int seconds = 60);
  void sendSignal(int signal);
  // SIGSTOP, then waits until every thread of the program has stopped (at most `seconds`): the signal
  // arrives after kill returns, and a write the program was about to make could still land meanwhile.
  bool stop(int seconds = 30);
  // Waits until the program has ended (at most `seconds`).
  bool waitForExit(int seconds = 60);

  bool ended() const { return _ended; }
  // The exit status, or -1 when it did not exit normally (a signal ended it).
  int exitStatus() const;
  bool killedBy(int signal) const;
  // The real time, in microseconds since the epoch, at which the test saw it end.
  gint64 endedAtMicros() const { return _endedAt; }

 private:
  GSubprocess* _process = nullptr;
  int _pid = 0;
  std::filesystem::path _stdout;
  std::filesystem::path _stderr;
  bool _ended = false;
  gint64 _endedAt = 0;
};

// Runs the test's main loop until `done` holds (at most `seconds`), pausing briefly between checks.
bool pumpUntil(const std::function<bool()>& done, int seconds);

}  // namespace tovra::testing
