/*
 * Sends each line to stderr and then to the sinks, all through one shared state. A LogCapture is
 * itself a sink, registered for as long as it lives.
 */
#include "platform/core/log.hpp"

#include <cstdio>
#include <map>

namespace eng {

namespace {
struct LogState {
  std::map<int, Log::Sink> sinks;
  int next = 1;
  bool console = true;
  LogLevel minConsole = LogLevel::Info;
  bool writing = false;
};
LogState& State() {
  // Built on first use, so logging works even from another static's constructor.
  static LogState s;
  return s;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, const std::string& text) {
  auto& s = State();
  // Printed ahead of the recursion check, so a line logged by a sink still reaches the console
  // though no sink gets it.
  if (s.console && level >= s.minConsole) std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), text.c_str());
  if (s.writing) return;  // a sink that logs must not recurse
  s.writing = true;
  LogLine line{level, text};
  // The copy lets a sink add or remove sinks during the loop.
  auto sinks = s.sinks;
  for (auto& [id, sink] : sinks) sink(line);
  s.writing = false;
}

int Log::AddSink(Sink sink) {
  auto& s = State();
  int id = s.next++;
  s.sinks[id] = std::move(sink);
  return id;
}

void Log::RemoveSink(int id) { State().sinks.erase(id); }

void Log::SetConsole(bool on, LogLevel minLevel) {
  State().console = on;
  State().minConsole = minLevel;
}

LogCapture::LogCapture() {
  id_ = Log::AddSink([this](const LogLine& l) { lines_.push_back(l); });
}
LogCapture::~LogCapture() { Log::RemoveSink(id_); }

bool LogCapture::Contains(const std::string& text) const { return Count(text) > 0; }

int LogCapture::Count(const std::string& text) const {
  int n = 0;
  // Counts lines, not occurrences: "a a" adds one for "a".
  for (auto& l : lines_)
    if (l.text.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace eng
