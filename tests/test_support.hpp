#pragma once
// Small pieces shared by the test fixtures.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/log.hpp"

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
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Keeps the console quiet for the test's lifetime.
struct QuietLog {
  QuietLog() { eng::Log::SetConsole(false); }
  ~QuietLog() { eng::Log::SetConsole(true); }
};

}  // namespace cascade::testsupport
