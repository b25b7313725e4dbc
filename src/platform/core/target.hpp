#pragma once
// What the build target offers. The web build has no SQLite, and no threads:
// a page served without cross-origin isolation gets no shared memory.

#if defined(__EMSCRIPTEN__)
#define CASCADE_HAS_SQLITE 0
#define CASCADE_HAS_THREADS 0
#else
#define CASCADE_HAS_SQLITE 1
#define CASCADE_HAS_THREADS 1
#endif

namespace eng {

inline constexpr bool kHasThreads = CASCADE_HAS_THREADS;
inline constexpr bool kHasSqlite = CASCADE_HAS_SQLITE;

namespace detail {
inline bool& ThreadsTurnedOff() {
  static bool off = false;
  return off;
}
}  // namespace detail

// kHasThreads unless turned off: the desktop can take the thread-free path
// the web build has, so a native test covers it.
inline bool ThreadsAllowed() { return kHasThreads && !detail::ThreadsTurnedOff(); }
inline void SetThreadsAllowed(bool allowed) { detail::ThreadsTurnedOff() = !allowed; }

}  // namespace eng
