#pragma once
// The developer panel: a hidden HUD page for tuning and testing on a device.
// It tunes power-up dealing, switches the popups and the all-themes flag,
// edits the current theme's colours, loads test boards and forces the next
// card. Only a scene whose data sets debugMode (or a --dev launch) opens it.
// Also the two developer key tests, RandomTest and ChineseTest.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/global.hpp"
#include "board/card_type.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/prefab.hpp"

namespace eng {
class Button;
class Image;
class InputField;
class Toggle;
}  // namespace eng

namespace cascade {

class Theme;
class ThemeSelector;

// "DevPanelSettings": 12 items joined by ",". An item is stored with "%" as
// "%25" and "," as "%2C", so a typed comma (or a decimal comma) cannot shift
// the items after it; plain items read the same in the older form.
namespace devsettings {
inline constexpr int kItems = 12;
std::string Join(const std::vector<std::string>& items);
std::vector<std::string> Split(const std::string& stored);
// A decimal number as the panel takes it: "." or "," as the mark; nothing
// when the whole text is not one.
std::optional<float> ParseDecimal(const std::string& text);
std::optional<int> ParseInteger(const std::string& text);
// Shortest form, with the interface language's decimal mark.
std::string FormatDecimal(float value);
}  // namespace devsettings

class DevPanel : public eng::Component {
 public:
  // Set by a developer build's --dev switch; opens the panel whatever the
  // scene data says. A launch option, so it outlives every scene.
  static inline bool developerBuild = false;

  bool debugMode = false;
  eng::Ref<eng::Button> devBtn;
  eng::Ref<eng::InputField> wildCardPercentage, wildCardScore, wildCardLevel;
  eng::Ref<eng::InputField> undoCardPercentage, undoCardScore, undoCardLevel;
  eng::Ref<eng::InputField> bombCardPercentage, bombCardScore, bombCardLevel;
  eng::Ref<eng::Toggle> EnableLevelupPopup, EnablePowerupPopup, EnableAllThemes;
  eng::Ref<eng::Image> cardSelection;
  std::vector<eng::Ref<eng::Image>> cards;
  int currentCard = -1;
  // The theme selector's merged current theme, edited in place; null until
  // the panel first opens.
  Theme* currentTheme = nullptr;
  // The typed colour texts (background and card); their end of edit applies them.
  eng::Ref<eng::InputField> bgColorHex, cardColorHex;

  // Called as each game scene is built, before any of it starts.
  static void DropForcedCardOnModeChange();

  bool IsShown() const;
  void CheckDebugMode();
  // Opens the panel (debug mode only) and shows the stored and current settings.
  void Show();
  // Applies and stores the settings, then closes; nothing when it is not open.
  void Hide();

  void LoadSettings();
  void SaveSettings();
  void LoadThemeSettings();
  void SaveThemeSettings();

  void LoadGame1();
  void LoadGame2();
  void LoadGame3();
  void LoadGame4();
  void CustomGameLoad(int score, int highscore, const std::array<std::string, 4>& slotData,
                      const std::array<std::string, 4>& slotCardTypes, const std::array<std::string, 2>& spawn,
                      const std::string& spawnCardTypes, const std::vector<int>& customSpawnCards, int level);

  void SpawnWildCard() { ForceNextCard(CardType::Wild); }
  void SpawnUndoCard() { ForceNextCard(CardType::Undo); }
  void SpawnBombCard() { ForceNextCard(CardType::Bomby); }
  void SpawnDiamondCard() { ForceNextCard(CardType::Diamond); }

  void SetBGHexColor(const std::string& hex);
  void SetBGColor(eng::Color color);
  void SetBGColor(const eng::Image& swatch);
  void SelectCard(const eng::Image& card);
  void SetCardColor(const std::string& hex);
  void AddDebugLog();

  // The nine fields in the order of "DevPanelSettings".
  std::array<eng::InputField*, 9> Fields() const;

 private:
  void ForceNextCard(CardType type);
  void ShowLevelValues();
  // The 12 items of "DevPanelSettings" as the panel shows them.
  std::vector<std::string> Items() const;
  void ApplyFields();
  void ApplyItems(const std::vector<std::string>& items);
  void SetCardColorAt(int index, eng::Color color);
  // The mode the last forced card was armed in; it is dropped when the next
  // game scene starts in another mode.
  static inline std::optional<eGameMode> forcedIn;
  static inline std::vector<int> forcedDeal;
  friend void ResetDevPanelClassState();
};

void ResetDevPanelClassState();

// Key p (seed 314159265) or g (seed 161803398): reseeds the generator, draws
// 20 values of 0..5 and lays a marker per draw at the drawn height.
class RandomTest : public eng::Component {
 public:
  static constexpr int pi = 314159265;
  static constexpr int goldenNumber = 161803398;
  std::array<int, 6> PiCounts{};
  std::array<int, 6> GoldenCounts{};
  eng::PrefabRef Cube;
  int piCount = -25;
  int goldenCount = -25;

  // P belongs to the draw test here, not to the pause shortcut.
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void Draw(int seed, std::array<int, 6>& counts, int& count, float y);
};

// Key c: logs Number in Chinese numerals.
class ChineseTest : public eng::Component {
 public:
  int Number = 0;
  void Update() override;
};

}  // namespace cascade
