#pragma once
// A saved record as a replay's head carries it: one line of key=value words,
// no value holding a space.
#include <map>
#include <optional>
#include <string>

#include "board/main_save.hpp"

namespace cascade {

std::string RecordText(const MainSave& s);
std::map<std::string, std::string> RecordWords(const std::string& text);
std::optional<MainSave> ParseRecord(const std::string& text);

}  // namespace cascade
