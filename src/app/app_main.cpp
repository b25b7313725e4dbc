/*
 * Passes the value after each --data to the file layer, ignoring a trailing one, logs, and returns
 * 0.
 */
#include "app/app_main.hpp"

#include <cstdio>
#include <string>

#include "platform/core/log.hpp"
#include "platform/files/files.hpp"

namespace cascade {

int RunApp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--data" && i + 1 < argc) eng::files::SetDataFolder(argv[++i]);
  }
  eng::Log::Info("cascade");
  return 0;
}

}  // namespace cascade
