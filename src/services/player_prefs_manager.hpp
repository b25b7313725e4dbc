#pragma once
// Typed access to the lasting keys. The score, best score and multiplier are
// written only in regular games, so a challenge never touches them.
#include <string>
#include <vector>

namespace cascade {

class PlayerPrefsManager {
 public:
  static inline const std::string totalScoreSaveKey = "TotalScore";
  static inline const std::string themeKey = "UnlockTheme";
  static inline const std::string challengeKey = "CompletedChallenges";
  static inline const std::string devKey = "DevPanelSettings";
  // Whether the game in play is a regular one, which alone stores its score
  // and multiplier; the app root, on the floor above, answers.
  static inline bool (*regularGame)() = nullptr;
  static inline const std::string devThemeKey = "DevThemeSettings";
  // The desktop window's: whether it fills the screen.
  static inline const std::string fullscreenKey = "Fullscreen";

  static void SetScore(int score);
  static void SetHighScore(int score);
  static void SetMultiplier(int mult);
  static void SetTotalScore(int value);
  static int GetScore();
  static int GetHighScore();
  static int GetMultiplier();
  static int GetTotalScore();
  static void SetBool(const std::string& key, bool value);
  static bool GetBool(const std::string& key);
  static void SetUnlockedThemes(const std::vector<std::string>& unlockedThemes);
  static std::vector<std::string> GetUnlockedThemes();
  static void SetCompletedChallenge(const std::vector<std::string>& completedChallenges);
  static std::vector<std::string> GetCompletedChallenges();
  static void SetDevSettings(const std::string& devSettings);
  static std::string GetDevSettings();
  static void SetDevThemeSettings(const std::vector<std::string>& devThemeSettings);
  static std::vector<std::string> GetDevThemeSettings();
  static void SetStringList(const std::string& key, const std::vector<std::string>& list);
  static std::vector<std::string> GetStringList(const std::string& key);
};

// Plain text files in the data folder; the developer tools' scratch pad.
class HandleTextFile {
 public:
  static std::string GetPathBasedOnOS();
  // False when the name would leave the folder or the file cannot be written.
  static bool WriteString(const std::string& name, const std::string& text, bool append);
  static bool WriteString(const std::string& name, const std::vector<std::string>& text, bool append);
  static std::string ReadString(const std::string& name);
};

}  // namespace cascade
