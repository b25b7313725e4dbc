#pragma once
// Saved records in the data folder: "<name>.sav", one serialised MainSave each.
#include <optional>
#include <string>

#include "board/main_save.hpp"

namespace cascade {

class SaveGameSystem {
 public:
  static std::string GetSavePath(const std::string& name);
  // Replaces the file in one step: a failed write leaves the old one whole.
  static bool SaveGame(const MainSave& saveGame, const std::string& name);
  // Nothing when the file is absent, unreadable or not a MainSave.
  static std::optional<MainSave> LoadGame(const std::string& name);
  static bool DoesSaveGameExist(const std::string& name);
  static bool DeleteSave(const std::string& name);

  // The record as the serialiser sees it, and back.
  static std::string Encode(const MainSave& save);
  static std::optional<MainSave> Decode(const std::string& bytes);
};

}  // namespace cascade
