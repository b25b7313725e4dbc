// Build: clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc tools/fuzz_nrbf.cpp src/platform/store/nrbf.cpp src/platform/store/nrbf_read.cpp src/platform/core/log.cpp -o fuzz_nrbf
// Any input must be read or rejected without a fault; whatever reads must
// survive our own writer unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/log.hpp"
#include "platform/store/nrbf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (eng::Log::SetConsole(false), true);
  (void)quiet;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto obj = eng::nrbf::Read(bytes, &error);
  if (!obj) {
    if (error.empty()) std::abort();
    return 0;
  }
  auto again = eng::nrbf::Read(eng::nrbf::Write(*obj), &error);
  if (!again || !(*again == *obj)) std::abort();
  return 0;
}
