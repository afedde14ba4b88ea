// tovra-dev-backend [--port N] [--db FILE] [--seed-demo] [--anon-key KEY]
//
// Runs the local development backend until interrupted. Port 0 picks a free port; the line
// "Listening on http://127.0.0.1:<port>" tells which. The database defaults to
// $XDG_DATA_HOME/tovra/dev-backend.sqlite; --db :memory: keeps nothing.
#include <glib-unix.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "tools/dev-backend/dev_backend.h"

namespace {

void usage(FILE* out) {
  std::fprintf(out, "usage: tovra-dev-backend [--port N] [--db FILE] [--seed-demo] [--anon-key KEY]\n");
}

std::string defaultDatabase() {
  const std::string dir = std::string(g_get_user_data_dir()) + "/tovra";
  g_mkdir_with_parents(dir.c_str(), 0700);
  return dir + "/dev-backend.sqlite";
}

gboolean quit(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  tovra::devbackend::DevBackend::Options options;
  bool seedDemo = false;
  bool databaseGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        usage(stderr);
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--port") {
      try {
        options.port = std::stoi(value());
      } catch (const std::exception&) {
        usage(stderr);
        return 2;
      }
    } else if (arg == "--db") {
      options.databasePath = value();
      databaseGiven = true;
    } else if (arg == "--anon-key") {
      options.anonKey = value();
    } else if (arg == "--seed-demo") {
      seedDemo = true;
    } else if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    } else {
      usage(stderr);
      return 2;
    }
  }
  if (!databaseGiven) options.databasePath = defaultDatabase();
  options.onRequest = [](const tovra::devbackend::LoggedRequest& r) {
    std::printf("%s %s %d\n", r.method.c_str(), r.path.c_str(), r.status);  // never the query or the body
    std::fflush(stdout);
  };

  try {
    tovra::devbackend::DevBackend backend(options);
    std::printf("Listening on %s\n", backend.baseUrl().c_str());
    if (seedDemo) {
      const std::string password = backend.seedDemoAccount();
      std::printf("Demo account: %s  password: %s\n", tovra::devbackend::kDemoEmail, password.c_str());
    }
    std::fflush(stdout);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(SIGINT, quit, loop);
    g_unix_signal_add(SIGTERM, quit, loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tovra-dev-backend: %s\n", e.what());
    return 1;
  }
  return 0;
}
