#pragma once
// Small pieces shared by the test fixtures.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "platform/core/log.hpp"
#include "platform/core/target.hpp"
#include "platform/files/files.hpp"

namespace cascade::testsupport {

// A fresh folder for one test's data, removed afterwards.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "cascade-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    eng::files::Flush();
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return eng::files::Join(path_, name); }
  void Write(const std::string& name, const std::string& text) const { eng::files::AtomicWrite(*this / name, text); }
  // The names in the folder, sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    eng::files::Flush();
    for (auto& e : std::filesystem::directory_iterator(path_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::string path_;
};

// Sets or unsets an environment variable for one scope.
struct EnvVar {
  std::string name;
  std::optional<std::string> old;
  EnvVar(std::string n, const char* value) : name(std::move(n)) {
    if (const char* v = std::getenv(name.c_str())) old = v;
    value ? ::setenv(name.c_str(), value, 1) : ::unsetenv(name.c_str());
  }
  ~EnvVar() { old ? ::setenv(name.c_str(), old->c_str(), 1) : ::unsetenv(name.c_str()); }
};

// The web build's thread-free paths for one scope.
struct NoThreads {
  NoThreads() { eng::SetThreadsAllowed(false); }
  ~NoThreads() { eng::SetThreadsAllowed(true); }
  NoThreads(const NoThreads&) = delete;
  NoThreads& operator=(const NoThreads&) = delete;
};

// Keeps the console quiet for the test's lifetime.
struct QuietLog {
  QuietLog() { eng::Log::SetConsole(false); }
  ~QuietLog() { eng::Log::SetConsole(true); }
};

// Runs a shell command, appending what it prints to out; its exit status, -1
// when it did not exit normally.
inline int RunCommand(const std::string& cmd, std::string& out) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace cascade::testsupport
