/*
 * Draws the challenge screens: the list, the info panel, the result popup and the bar, with the
 * texts they share. List items and panels hold plain pointers to catalogue entries, so they are
 * built after the catalogue is loaded. A click on an item opens the info panel, whose start sets
 * the game mode and the current challenge and then loads the game scene. There the bar eases
 * towards the progress the manager passes on, and at the end the popup shows a win or a loss and
 * leads to the next challenge, a retry or the main menu.
 */
#include "challenges/challenge_panels.hpp"

#include <algorithm>

#include "app/global.hpp"
#include "app/level_manager.hpp"
#include "app/singleton.hpp"
#include "board/game_manager.hpp"
#include "challenges/challenge.hpp"
#include "challenges/challenge_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/i18n/localization.hpp"
#include "platform/i18n/localized_text.hpp"
#include "platform/services/publisher.hpp"
#include "platform/ui/ui.hpp"
#include "progression/level_panel.hpp"
#include "services/number_display.hpp"
#include "themes/theme_selector.hpp"
#include "popups/list_items.hpp"

namespace cascade {

namespace {
// Replaces each occurrence of mark and goes on searching behind the inserted value, so a value
// that contains the mark cannot loop. The mark must not be empty: it would be found again at each
// step without end.
void Substitute(std::string& text, const std::string& mark, const std::string& value) {
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
    text.replace(at, mark.size(), value);
}
}  // namespace

std::string ChallengeGoalText(const Challenge& challenge) {
  bool timed = challenge.challengeType == Challenge::ChallengeType::time;
  std::string text = eng::Localization::Get().GetTranslation(timed ? "ChallengeGoalTime" : "ChallengeGoalScore");
  Substitute(text, "{SCORE}", ToDisplay(challenge.challengeRequirement));
  Substitute(text, "{CARDS}", std::to_string(challenge.maxSpawnCount));
  Substitute(text, "{TIME}", std::to_string(challenge.challengeTime));
  return text;
}

std::string ChallengeNameText(const Challenge& challenge) {
  const std::string& text = challenge.challengeText;
  // The tail runs from the first digit to the end of the term, so letters after the digits are
  // asked for too. No digit or no translation falls back on the catalogue's name.
  const std::size_t digits = text.find_first_of("0123456789");
  if (digits != std::string::npos)
    if (auto name = eng::Localization::Get().TryGetTranslation("ChallengeName" + text.substr(digits))) return *name;
  return challenge.challengeName;
}

// ---------------------------------------------------------------- list

void ChallengesPanel::Update() {
  // Whatever else asks for it, the promotion stays away while the list is open.
  if (m_challanegesOpen) eng::PublisherSdk::Get().HideCrossPromo();
}

// Items keep pointers to the elements, so the vector must outlive them and not be resized while
// they stand. Null just empties the list.
void ChallengesPanel::InitializeChallenges(std::vector<Challenge>* challenges) {
  DeleteUIContent();
  if (challenges)
    for (auto& c : *challenges) Add(c);
  AdjustContentSize();
}

void ChallengesPanel::DeleteUIContent() { DestroyItems(ChallengeUIItems); }

void ChallengesPanel::Add(Challenge& challenge) {
  if (!ItemTemplate || !Content) return;
  eng::GameObject* go = eng::engine().Instantiate(ItemTemplate, {}, &Content->gameObject()->transform());
  auto* item = go ? go->GetComponent<ChallengeUIItem>() : nullptr;
  if (!item) {
    eng::Log::Error("Challenge item template has no ChallengeUIItem");
    return;
  }
  ChallengeUIItems.push_back(item);
  go->name = "ChallengeItem " + std::to_string(ChallengeUIItems.size());
  // Set before UpdateItem, which does nothing without a challenge. The size after the push is the
  // item's number, so the first is 1.
  item->Challenge = &challenge;
  item->UpdateItem(static_cast<int>(ChallengeUIItems.size()));
}

void ChallengesPanel::AdjustContentSize() {
  if (!Content || !ItemGrid) return;
  FitContentToGrid(*Content, *ItemGrid, static_cast<int>(ChallengeUIItems.size()));
  // Switched back on, the grid places the items at once: they stand where they
  // will be drawn before the list has had a frame.
  ItemGrid->Apply();
}

void ChallengesPanel::Show() {
  int done = Global::Challenges() ? Global::Challenges()->GetCompletedChallengesCount() : 0;
  if (UnlockText) UnlockText->text = std::to_string(done) + "/" + std::to_string(ChallengeUIItems.size());
  // Items are filled again on each showing, since completions, theme and language may have changed
  // after they were built.
  for (std::size_t i = 0; i < ChallengeUIItems.size(); ++i)
    if (ChallengeUIItems[i]) ChallengeUIItems[i]->UpdateItem(static_cast<int>(i + 1));
  gameObject()->SetActive(true);
  if (auto* themes = Global::Themes()) themes->Refresh();
  eng::PublisherSdk::Get().HideCrossPromo();
  m_challanegesOpen = true;
}

void ChallengesPanel::Hide() {
  gameObject()->SetActive(false);
  eng::PublisherSdk::Get().ShowCrossPromo();
  // Update hides the promotion while this flag is set, so leaving it set would undo the call
  // above.
  m_challanegesOpen = false;
}

void ChallengesPanel::OnChallengeClicked(ChallengeUIItem& item) { ShowInfo(item.Challenge); }

void ChallengesPanel::InitializeAll() {
  ChallengeManager* manager = Global::Challenges();
  InitializeChallenges(manager ? &manager->GetAllChallenges() : nullptr);
}

void ChallengesPanel::ShowInfo(::cascade::Challenge* challenge) {
  if (ChallengeInfoPanel && challenge) ChallengeInfoPanel->Show(challenge);
}

void ChallengeUIItem::Start() {
  auto* button = GetComponent<eng::Button>();
  auto* list = eng::engine().FindObjectOfType<ChallengesPanel>(true);
  if (!button || !list) return;
  // The handler keeps a Ref to the panel and tests it at each click, as the panel may be gone by
  // then.
  eng::Ref<ChallengesPanel> panel = list;
  button->onClick.Subscribe(
      [this, panel] {
        if (!panel) return;
        eng::Log::Info("START: " + panel->gameObject()->name);
        panel->OnChallengeClicked(*this);
      },
      this);
}

void ChallengeUIItem::UpdateItem(int number) {
  if (!Challenge) return;
  ChallengeManager* manager = Global::Challenges();
  Done = manager && manager->CheckChallengeComplete(*Challenge);
  ThemeSelector* themes = Global::Themes();
  if (Star) Star->SetEnabled(Done);
  const eng::Color ink = themes ? themes->GetCurrentTheme().SecondaryColor : eng::Color::White();
  auto& loc = eng::Localization::Get();
  // Left of :: a name is looked up among types and namespaces only, so Challenge means the class
  // there and the member pointer before the arrow.
  const bool timed = Challenge->challengeType == Challenge::ChallengeType::time;
  auto set = [&](eng::Text* t, const std::string& text) {
    if (!t) return;
    t->text = text;
    t->color = {ink.r, ink.g, ink.b, t->color.a};
  };
  set(Number.get(), std::to_string(number));
  set(Name.get(), ChallengeNameText(*Challenge));
  set(Kind.get(), loc.GetTranslation(timed ? "ChallengeTime" : "Score"));
  set(Goal.get(), ChallengeGoalText(*Challenge));
  set(Reward.get(), "+" + std::to_string(Challenge->diamondsOnComplete));
}

// ---------------------------------------------------------------- info panel

void ChallengeInfoPanel::Show(::cascade::Challenge* challenge) {
  Challenge = challenge;
  if (challenge && challengeText) challengeText->SetTerm(challenge->challengeText);
  if (challenge && goalText) goalText->text = ChallengeGoalText(*challenge);
  if (challenge && numberText) {
    int number = 0;
    if (ChallengeManager* manager = Global::Challenges()) {
      auto& all = manager->GetAllChallenges();
      // Found by address, so the pointer must come from the manager's own list: the entry at index
      // 3 gives 4, and one from elsewhere gives 0.
      for (std::size_t i = 0; i < all.size() && !number; ++i)
        if (&all[i] == challenge) number = static_cast<int>(i + 1);
    }
    std::string title = eng::Localization::Get().GetTranslation("ChallengeNumber");
    Substitute(title, "{N}", std::to_string(number));
    numberText->text = title;
  }
  gameObject()->SetActive(true);
}

void ChallengeInfoPanel::Close() { gameObject()->SetActive(false); }

void ChallengeInfoPanel::StartChallenge() {
  if (!Challenge) return;
  // Leaving a regular game for a challenge keeps every move made since the last save.
  if (Global::IsGameModeRegular())
    if (auto* gm = GameManager::instance.get()) gm->SaveGame();
  // Comes after the save above, which depends on the mode still being regular. Mode and challenge
  // must both stand before LoadGame, as the progress bar reads its goal from the current challenge
  // in Start.
  if (Global::instance) Global::instance->SetGameModeChallenge();
  if (auto* manager = Global::Challenges()) manager->SetCurrentChallenge(Challenge);
  LevelManager* scenes = levelManager ? levelManager.get() : Global::Scenes();
  if (scenes) scenes->LoadGame();
}

// ---------------------------------------------------------------- result popup

void ChallengesPopupPanel::Awake() {
  Type = PopupType::ChallengeResult;
  if (!Container) Container = gameObject();
}

// SetChallenge has to come first: without a challenge the popup shows a loss and a target of 0.
// Input stays blocked until Hide.
void ChallengesPopupPanel::Show() {
  shown_ = true;
  if (Container) Container->SetActive(true);
  ShowOutcome(challenge && challenge->IsComplete());
  if (GameManager* gm = GameManager::instance.get()) gm->BlockInput = true;
  ShowScore();
}

// Sets both sides each time, since Update can turn a shown loss into a win.
void ChallengesPopupPanel::ShowOutcome(bool won) {
  challengeCompleted = won;
  if (completed) completed->SetActive(won);
  if (failed) failed->SetActive(!won);
  if (callToAction)
    for (auto* image : callToAction->gameObject()->GetComponentsInChildren<eng::Image>(true))
      if (image->gameObject() != callToAction->gameObject()) image->sprite = won ? playSprite : restartSprite;
  if (callToActionText) callToActionText->SetTerm(won ? nextTerm : retryTerm);
  if (closeWindow) closeWindow->gameObject()->SetActive(!won);
  // Won, Next is the only way on: the back key presses it too, as it would the close.
  if (callToAction) callToAction->back = won;
}

// The change goes one way, from loss to win; a win already shown is not tested again.
void ChallengesPopupPanel::Update() {
  if (!shown_) return;
  // The chain that ends the budget may still be scoring beneath the popup:
  // once it reaches the goal the result is a win, as the record already says.
  if (!challengeCompleted && challenge && challenge->IsComplete() && !challenge->TimeIsUp()) ShowOutcome(true);
  ShowScore();
}

void ChallengesPopupPanel::ShowScore() {
  GameManager* gm = GameManager::instance.get();
  if (scoreText && gm)
    scoreText->text = ToDisplay(gm->GetScore()) + " / " + ToDisplay(challenge ? challenge->challengeRequirement : 0);
}

void ChallengesPopupPanel::Hide() {
  shown_ = false;
  if (Container) Container->SetActive(false);
  ReportHidden();
  if (auto* gm = GameManager::instance.get()) gm->BlockInput = false;
}

void ChallengesPopupPanel::OnClose() {
  Hide();
  if (auto* scenes = Global::Scenes()) scenes->LoadMainMenu();
}

void ChallengesPopupPanel::OnCTAPress() {
  // Read before Hide, so nothing ReportHidden sets off can change the way on.
  bool won = challengeCompleted;
  Hide();
  LevelManager* scenes = Global::Scenes();
  if (!scenes) return;
  if (!won) {
    scenes->LoadGame();
    return;
  }
  // NEXT plays the next challenge of the catalogue; after the last, the list.
  ChallengeManager* manager = Global::Challenges();
  if (manager && challenge) {
    auto& all = manager->GetAllChallenges();
    // The bound leaves out the last entry: with 40 challenges index 38 leads to 39, while 39
    // matches nothing and falls through to the menu. It also keeps an empty list from being read.
    for (std::size_t i = 0; i + 1 < all.size(); ++i)
      if (all[i].UID == challenge->UID) {
        manager->SetCurrentChallenge(&all[i + 1]);
        scenes->LoadGame();
        return;
      }
  }
  if (Global::instance) Global::instance->m_cameFromChallenge = true;
  scenes->LoadMainMenu();
}

// ---------------------------------------------------------------- progress bar

void ChallengeProgressPanel::Start() {
  ChallengeManager* manager = Global::Challenges();
  if (goalText && manager && manager->GetCurrentChallenge())
    goalText->text = ToDisplay(manager->GetCurrentChallenge()->challengeRequirement);
}

void ChallengeProgressPanel::Update() {
  if (!updating) return;
  // EaseBarUp's result decides whether the next frame goes on; a missing slider ends it too.
  // SetProgress starts it again.
  updating = ProgressSlider && EaseBarUp(*ProgressSlider, target, damping);
}

void ChallengeProgressPanel::SetProgress(float progress) {
  target = std::clamp(progress, 0.0f, 1.0f);
  updating = true;
}

void ChallengeProgressPanel::UpdateColors(eng::Color fill) {
  if (ProgressFill) ProgressFill->color = fill;
  if (LeftSquare) LeftSquare->color = fill;
  // The background takes the fill's colour at a fixed alpha of 0.2, whatever alpha the fill has.
  if (ProgressBackground) ProgressBackground->color = {fill.r, fill.g, fill.b, 0.2f};
}

}  // namespace cascade
