// The game scene "2_Game_Phone": the board, its templates and its managers,
// laid out on the 1080 x 1920 reference (100 px to a world unit).
#include <algorithm>

#include "app/global.hpp"
#include "board/card.hpp"
#include "challenges/challenge_manager.hpp"
#include "board/card_slot.hpp"
#include "board/deck.hpp"
#include "board/game_manager.hpp"
#include "board/templates.hpp"
#include "board/undo_button.hpp"
#include "feedback/sound_system.hpp"
#include "feedback/vibration_manager.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio.hpp"
#include "platform/core/engine.hpp"
#include "platform/physics/physics2d.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/renderers.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "progression/card_multiplier_alt.hpp"
#include "progression/card_refresh.hpp"
#include "progression/discard_button.hpp"
#include "progression/level_system.hpp"
#include "scenes/advert_ui.hpp"
#include "scenes/challenge_ui.hpp"
#include "scenes/currency_ui.hpp"
#include "scenes/game_templates.hpp"
#include "scenes/scenes.hpp"
#include "scenes/scene_data.hpp"
#include "scenes/tutorial_ui.hpp"
#include "themes/theme_components.hpp"
#include "themes/theme_selector.hpp"
#include "app/level_manager.hpp"
#include "scenes/ui_builder.hpp"
#include "services/language_manager.hpp"
#include "services/remote_setting_modifier.hpp"
#include "services/social_man.hpp"
#include "platform/i18n/localized_text.hpp"
#include "ui/game_over_manager.hpp"
#include "ui/gui_man.hpp"
#include "popups/popup_manager.hpp"
#include "ui/tutorial_manager.hpp"

namespace cascade {

namespace {

using eng::AnimChannel;
using eng::AnimClip;
using eng::GameObject;
using eng::Vec2;
using eng::Vec3;

// The board's own layout; the components' tuning comes through Override.
struct BoardLayout {
  // Column centres, 2.4 units apart and even about the middle. There should be one for each of
  // GameManager::kColumns: a missing entry puts its column at x = 0, and extra ones are ignored.
  std::vector<float> columnX{-3.6f, -1.2f, 1.2f, 3.6f};
  float columnY = 5.2f;
  std::string slotSprite = "ColumnSlot";
  eng::Color slotColor{1, 1, 1, 0.25f};
};
SCENE_DATA_STRUCT(BoardLayout, columnX, columnY, slotSprite, slotColor)

struct LabelLayout {
  // The localisation key. For the deck's caption an empty term means that no label is built.
  std::string term;
  Vec3 position;
  float fontSize = 0.32f;
  eng::Color color;
  bool upper = false;
};
SCENE_DATA_STRUCT(LabelLayout, term, position, fontSize, color, upper)

struct DeckLayout {
  Vec3 position{-2.6f, -6.6f, 0};
  Vec2 bodySize{2.3f, 3.0f};
  LabelLayout caption;
};
SCENE_DATA_STRUCT(DeckLayout, position, bodySize, caption)

struct DiscardLayout {
  Vec3 position{3.9f, -6.6f, 0};
  Vec2 size{2.0f, 2.8f};
  // Values below 1 are raised to 1 when the pile is built.
  int slots = 3;
  float slotSize = 0.5f;
  LabelLayout label;
};
SCENE_DATA_STRUCT(DiscardLayout, position, size, slots, slotSize, label)

// The card refresh button above the spawn deck, within the thumb's reach.
struct RefreshLayout {
  Vec3 position{-2.6f, -4.1f, 0};
  Vec2 size{1.3f, 1.3f};
  std::string sprite = "rounded";
  std::string refreshSprite = "Refresh";
  std::string advertSprite = "Advert";
  Vec2 iconPosition{0, 0.06f};
  float iconSize = 0.76f;
  Vec2 countPosition{0.4f, -0.36f};
  float countSize = 0.34f;
  // The button takes this order and the two above it: background 50, icons 51, count 52.
  int order = 50;
};
SCENE_DATA_STRUCT(RefreshLayout, position, size, sprite, refreshSprite, advertSprite, iconPosition, iconSize,
                  countPosition, countSize, order)

struct BadgeLayout {
  Vec3 position{3.9f, 8.2f, 0};
  Vec2 size{1.4f, 0.9f};
};
SCENE_DATA_STRUCT(BadgeLayout, position, size)

struct CameraLayout {
  // The camera stands back from the board, which lies at z = 0.
  Vec3 position{0, 0, -10};
  // Half the visible height: 2 x 9.6 = 19.2 units, which at 100 px to a unit is the reference's
  // 1920.
  float orthographicSize = 9.6f;
};
SCENE_DATA_STRUCT(CameraLayout, position, orthographicSize)

void BuildColumnBase(GameObject& go, int column, const SceneData& data) {
  // The base of a column is a Card itself, with value 0 and index 0, so a column has a card to
  // attach to even when it is empty. Its collider is on the board layer, where dropped cards look
  // for a target.
  const auto board = data["board"].As<BoardLayout>();
  const auto layout = data["card"].As<CardLayout>();
  go.layer = kBoardLayer;
  auto& box = go.AddComponent<eng::BoxCollider2D>();
  auto& c = go.AddComponent<Card>();
  // Read before the collider is sized on the next line; the other way round the collider would
  // keep the default size.
  data["card"].Override("boxSize", c.boxSize);
  box.size = c.boxSize;
  c.value = 0;
  c.column = column;
  c.Index = 0;
  c.order = 0;
  c.box = &box;
  // The first card covers its slot; each later one hangs below the last.
  c.attachOffset = {0, 0, 0};
  go.AddComponent<CardSlot>();
  ThemeFG(AddSprite(go, "Slot", board.slotSprite, layout.size, 0, board.slotColor));
  // Drawn one order above the slot and kept off at first; the card holds the pointer, to light it
  // as a drop target.
  auto& glow = AddSprite(go, "Glow", "OpenSlotGlow", layout.size * layout.glowScale, 1);
  glow.SetEnabled(false);
  c.cardDropGlow = &glow;
}

// A localised caption in the world, under a board object.
eng::TextMesh& AddLabel(GameObject& parent, const std::string& name, const LabelLayout& layout) {
  // The position is relative to the parent, so the label moves along with its board object.
  auto* label = eng::engine().CreateObject(name, &parent.transform());
  label->transform().localPosition = layout.position;
  auto& text = label->AddComponent<eng::TextMesh>();
  text.fontSize = layout.fontSize;
  text.color = layout.color;
  auto& term = label->AddComponent<eng::LocalizedText>();
  // Target and upper-case hook are both in place before the term is set, so the first text already
  // has somewhere to go and passes through the hook.
  term.SetTarget(&text);
  if (layout.upper) term.onModifyLocalization = [](std::string& s) { s = ui::UpperCase(s); };
  term.SetTerm(layout.term);
  return text;
}

// Builds the pile as a drop target: frame, glow, a row of slots, an icon and a label.
// DiscardButton keeps the parts, with sR and sockets filled in step, so that index i means the
// same slot in both, counted from the left.
void BuildDiscardPile(GameObject& go, const SceneData& data) {
  SceneData d = data["discard"];
  const auto layout = d.As<DiscardLayout>();
  Vec2 size = layout.size;
  go.tag = "Discard";
  go.layer = kBoardLayer;
  auto& box = go.AddComponent<eng::BoxCollider2D>();
  box.size = size;
  auto& pile = go.AddComponent<DiscardButton>();
  // The component's own values stand as defaults and the scene data may replace them.
  d.Override("discardTime", pile.discardTime);
  d.Override("clickable", pile.clickable);
  pile.border = &AddSprite(go, "Border", "DiscardBase", size, 0, {1, 1, 1, 0.5f});
  auto& glow = AddSprite(go, "Glow", "DropGlow", size * 1.15f, 1);
  glow.SetEnabled(false);
  pile.cardDropGlow = &glow;
  // Each slot: an empty socket ring, the chip shown while the slot is used,
  // and the slot's icon over both (the rules pick its sprite).
  pile.xSprite = "DiscardX";
  pile.videoSprite = "DiscardRefill";
  // At least one slot is made even if the data says 0 or less.
  int slots = std::max(1, layout.slots);
  // Neighbouring chips are 0.1 apart: chips of 0.5 stand at steps of 0.6.
  const float chip = layout.slotSize, step = layout.slotSize + 0.1f;
  for (int i = 0; i < slots; ++i) {
    // Centres the row on the pile. Three slots at a step of 0.6 stand at -0.6, 0 and 0.6, which
    // spans 1.7 of the default width of 2; a single slot stands at 0.
    float x = (i - (slots - 1) / 2.0f) * step;
    auto* slot = eng::engine().CreateObject("Slot " + std::to_string(i), &go.transform());
    slot->transform().localPosition = {x, -0.75f, 0};
    auto& used = slot->AddComponent<eng::SpriteRenderer>();
    used.sprite = "DiscardSlot";
    used.size = {chip, chip};
    used.sortingOrder = 2;
    pile.sR.push_back(&used);
    // The icon must stay the slot's second renderer.
    ThemeFG(AddSprite(*slot, "Icon", pile.xSprite, {chip * 0.62f, chip * 0.62f}, 3));
    // Made after the icon, which keeps the icon second among the slot's renderers. Its sorting
    // order of 1 still draws it behind the chip at 2 and the icon at 3.
    pile.sockets.push_back(&AddSprite(*slot, "Socket", "DiscardSocket", {chip, chip}, 1, {1, 1, 1, 0.55f}));
  }
  pile.pileIcon = &ThemeFG(AddSprite(go, "Icon", pile.pileSprite, {0.9f, 0.9f}, 2,
                                          {1, 1, 1, pile.pileIconAlpha}, {0, 0.35f, 0}));
  pile.discardText = &AddLabel(go, "Label", layout.label);
}

// Builds the button and its parts but leaves two links open: BuildGameScene sets levelSystem right
// after, and tutorialManager once the tutorial interface exists.
CardRefresh& BuildCardRefresh(GameObject& go, const SceneData& data) {
  SceneData d = data["refresh"];
  const auto layout = d.As<RefreshLayout>();
  auto& refresh = go.AddComponent<CardRefresh>();
  // These overrides come first because the parts below read the results: the background starts in
  // activeBG and the count shows refreshAvailable.
  d.Override("networkCheckTimer", refresh.networkCheckTimer);
  d.Override("refreshAvailable", refresh.refreshAvailable);
  d.Override("activeBG", refresh.activeBG);
  d.Override("inactiveBG", refresh.inactiveBG);
  d.Override("AdIconBG", refresh.AdIconBG);
  // Not on the board layer: a dropped card never lands on it.
  auto& box = go.AddComponent<eng::BoxCollider2D>();
  box.size = layout.size;
  refresh.boxCollider = &box;
  refresh.background = &AddSprite(go, "Background", layout.sprite, layout.size, layout.order, refresh.activeBG);
  const Vec3 iconAt{layout.iconPosition.x, layout.iconPosition.y, 0};
  const Vec2 icon{layout.iconSize, layout.iconSize};
  // Both icons share one place and one sorting order, so only one should be active at a time; the
  // refresh icon is the one to start with.
  refresh.cardRefreshIcon = &AddSprite(go, "RefreshIcon", layout.refreshSprite, icon, layout.order + 1,
                                       eng::Color::White(), iconAt);
  refresh.cardVideoIcon = &AddSprite(go, "AdvertIcon", layout.advertSprite, icon, layout.order + 1,
                                     eng::Color::White(), iconAt);
  refresh.cardVideoIcon->gameObject()->SetActive(false);
  auto* count = eng::engine().CreateObject("Count", &go.transform());
  count->transform().localPosition = {layout.countPosition.x, layout.countPosition.y, 0};
  auto& text = count->AddComponent<eng::TextMesh>();
  text.fontSize = layout.countSize;
  text.sortingOrder = layout.order + 2;
  text.text = std::to_string(refresh.refreshAvailable);
  refresh.cardRefreshCount = &text;
  return refresh;
}

// The HUD: score and best score on top, the pause and undo buttons, the
// second-chance offer, the pause/lose menu with its controls, and the help.
void BuildHud(GameManager& gm, LevelManager& sceneLoader, const SceneData& data) {
  // Builds the interface from the "hud" section, each part with its own set of named nodes: the
  // top bar, the second-chance offer, the shared menu, its controls and the help. GUIMan gets
  // pointers to the parts it shows, hides or fills. The theme, challenge and developer parts come
  // last, as they are handed the finished hud and root.
  SceneData d = data["hud"];
  auto& e = eng::engine();
  e.CreateObject("EventSystem")->AddComponent<eng::EventSystem>();
  auto& hud = e.CreateObject("GUIMan")->AddComponent<GUIMan>();
  d.Override("scoreSmoothDamp", hud.scoreSmoothDamp);
  // The button handlers outlive this function, so they capture these pointers to the components by
  // value.
  GUIMan* h = &hud;
  GameManager* g = &gm;
  // An empty Closer gives a frame no close action. The offer is left through its two buttons and
  // the menu through its own controls.
  auto noClose = [](GameObject&) { return ui::Closer(); };

  auto* canvas = ui::MakeCanvas(d["canvas"]);
  // The HUD keeps to the board's width however wide the screen.
  ui::Nodes top;
  // The frame is optional in the data; without it a plain root fills the whole canvas. The root's
  // nodes are added to the same set as the frame's, so top finds both.
  auto* root = d.Has("frame") ? ui::BuildNode(canvas, d["frame"], top) : ui::Fill(canvas, "Root");
  ui::BuildNodes(root, d["root"], top);
  hud.scoreText.push_back(&top.Get<eng::Text>("Score"));
  hud.highScoreText.push_back(&top.Get<eng::Text>("Best"));
  hud.highscore = &top.Object("Highscore");
  // Needs top to be filled, since it fetches the counter, icon and target from it by name.
  BuildGameCurrency(top, hud, data);
  top.OnClick("PauseButton", [h] { h->DisplayPauseMenu(true); });
  auto& undoBtn = top.Get<eng::Button>("UndoButton");
  auto& undo = undoBtn.gameObject()->AddComponent<UndoButton>();
  undo.undoButton = &undoBtn;
  undo.undoIcon = &top.Get<eng::Image>("UndoIcon");
  undo.videoIcon = &top.Get<eng::Image>("VideoIcon");
  undo.Count = &top.Get<eng::Text>("Count");
  gm.UndoButton = &undo;
  BuildLevelUi(gm, root, data);

  // The offer at a dead end.
  ui::Nodes offer;
  auto offerFrame = ui::MakePopupFrame(canvas, d["secondChance"], offer, noClose);
  offer.OnClick("ContinueButton", [g] { g->UseSecondChanceToken(); });
  offer.OnClick("NoThanksButton", [g] { g->EndGame(); });
  hud.buySecondChanceContainer = offerFrame.root;
  // Hidden from the start, until GUIMan shows it through the pointer stored above.
  offerFrame.root->SetActive(false);

  // Pause and lose share one panel; after a game over its play button starts anew.
  ui::Nodes menu;
  auto menuFrame = ui::MakePopupFrame(canvas, d["menu"], menu, noClose);
  auto& levelBG = menu.Get<eng::Image>("LevelBG");
  // The level's background and text are shared: GUIMan and GameOverManager both point to the same
  // two objects, so a change made by one is seen by the other.
  hud.levelBG = &levelBG;
  hud.levelText = &menu.Get<eng::Text>("LevelText");
  auto& over = menuFrame.root->AddComponent<GameOverManager>();
  over.LevelBG = &levelBG;
  over.LevelText = hud.levelText.get();
  ui::Rewrite(menu.Get<eng::LocalizedText>("LevelText"), GameOverManager::OnModifyLocalization);
  over.score = &menu.Get<eng::Text>("LoseScore");
  over.highScore = &menu.Get<eng::Text>("LoseBest");
  hud.menuPanel = menuFrame.root;
  hud.pauseTitle = &menu.Object("PauseTitle");
  hud.levelBGTexts.push_back(&menu.Get<eng::Text>("LoseTitle"));
  hud.newBest = &menu.Object("NewBest");

  // The menu's controls, inside its window: play and restart, the themes and
  // challenges, and the settings row (a toggle amid the buttons it shows).
  ui::Nodes controls;
  hud.MenuIcons = ui::BuildNode(menuFrame.window, d["menuIcons"], controls);
  controls.OnClick("ResumeButton", [h] { h->DisplayPauseMenu(false); });
  controls.OnClick("RestartButton", [g] { g->RestartGame(); });
  hud.restartButton = &controls.Object("RestartButton");
  hud.resumeButton = &controls.Get<eng::RectTransform>("ResumeButton");
  // The caption is optional; without one resumeCaption stays unset.
  if (auto* caption = controls.Object("ResumeButton").transform().Find("Caption"))
    hud.resumeCaption = caption->gameObject()->GetComponent<eng::LocalizedText>();
  controls.OnClick("SettingsButton", [h] { h->ToggleDisplayMenu(); });
  hud.InfoBtn = &controls.OnClick("InfoButton", [h] { h->DisplayTutorial(true); });
  hud.SoundBtn = &controls.OnClick("SoundButton", [h] { h->ToggleSound(); });
  // Two members for the same button, so both have to be set together.
  hud.soundBtn = hud.SoundBtn;
  hud.vibrationBtn = &controls.OnClick("VibrationButton", [h] { h->CycleVibration(); });
  hud.LeaderboardBtn = &controls.OnClick("LeaderboardButton", [h] { h->DisplayLeaderBoard(); });
  hud.GdprBtn = &controls.OnClick("ConsentButton", [h] { h->DisplayGDPR(); });
  controls.OnClick("ThemesButton", [h] {
    auto* game = GameManager::instance.get();
    // During a game, or with no game at all, the pause menu closes before the themes open. After a
    // game has ended it is left open beneath them, as it is then the lose menu.
    if (!game || !game->GameEnded()) h->DisplayPauseMenu(false);
    h->DisplayThemeUI(true);
  });
  controls.OnClick("ChallengesButton", [h] { h->DisplayChallengesUI(true); });
  hud.pauseBottomButtons = &controls.Get<eng::RectTransform>("PauseBottomButtons");
  // A row of labels, and a column of equal buttons, each at one size.
  ui::ShareTextSize(*hud.pauseBottomButtons->gameObject(), controls,
                    {"InfoLabel", "SoundLabel", "SettingsLabel", "VibrationLabel", "ConsentLabel"});
  ui::ShareTextSize(*hud.MenuIcons, controls, {"RestartButton", "ThemesButton", "ChallengesButton"});

  // Help: how to play, over everything, closed by its close control or a tap anywhere.
  ui::Nodes help;
  // The factory ignores the object it is given and returns a closer that goes through GUIMan, so
  // closing the help takes the same path as opening it from the info button.
  hud.tutorialPanel = ui::MakePopupFrame(canvas, d["tutorial"], help, [h](GameObject&) {
                        return ui::Closer([h] { h->DisplayTutorial(false); });
                      }).root;
  if (auto* fill = help.Object("HelpClose").transform().Find("Fill"))
    fill->gameObject()->GetComponent<eng::Image>()->color = {0.16f, 0.19f, 0.27f, 1};
  BuildThemeUi(gm, hud, root, data);
  // Looks up the popup manager for the result popup, so that object must exist by now;
  // BuildGameScene creates it before calling BuildHud.
  BuildChallengeHud(gm, hud, root, &sceneLoader);
  BuildDevPanel(hud, root, d["devPanel"]);
}

}  // namespace

// Creates the app-wide services on one object. Building the game scene calls this each time, and
// the check on the instance keeps a second set from being made.
void BuildAppRoot() {
  if (Global::instance) return;  // the first app root stays for the whole run
  auto* root = eng::engine().CreateObject("Global");
  root->AddComponent<Global>();
  auto& sound = root->AddComponent<SoundSystem>();
  // Effects and music each have a source of their own, so the volume set below lowers the effects
  // alone.
  sound.sfxSource = &root->AddComponent<eng::AudioSource>();
  sound.sfxSource->volume = 0.8f;  // headroom for effects that overlap, over the music
  sound.bgmSource = &root->AddComponent<eng::AudioSource>();
  root->AddComponent<VibrationManager>();
  root->AddComponent<LanguageManager>();
  auto& social = root->AddComponent<SocialMan>();
  social.AndroidLeaderBoardID = "cascade_best";
  social.IOSLeaderBoardID = "cascade_best";
  root->GetComponent<Global>()->socialMan = &social;
  auto& challenges = root->AddComponent<ChallengeManager>();
  // The catalogue is loaded before Global gets the manager, so whoever reaches it through Global
  // finds it filled.
  challenges.LoadCatalogue();
  root->GetComponent<Global>()->challenges = &challenges;
}

// Expects the camera section itself, not the whole scene's data.
void BuildMainCamera(const SceneData& data) {
  const auto layout = data.As<CameraLayout>();
  auto* camObj = eng::engine().CreateObject("Main Camera");
  camObj->tag = "MainCamera";
  camObj->transform().localPosition = layout.position;
  camObj->AddComponent<eng::Camera>().orthographicSize = layout.orthographicSize;
  camObj->AddComponent<eng::GradientBackground>().SetEnabled(false);  // themes with a gradient turn it on
}

// Builds the scene in order of need. The app root, level manager, level system and popup manager
// come first, then the templates, then the board objects that use them. The interface follows
// because it takes the finished GameManager. The tutorials come after it, and only then can the
// refresh button get its tutorial manager.
void BuildGameScene(eng::Scene&) {
  auto& e = eng::engine();
  const SceneData data = SceneData::Load("game");
  BuildAppRoot();
  e.CreateObject("ThemeSelector")->AddComponent<ThemeSelector>();
  BuildMainCamera(data["camera"]);
  auto& sceneLoader = e.CreateObject("LevelManager")->AddComponent<LevelManager>();
  e.CreateObject("RemoteSettingModifier")->AddComponent<RemoteSettingModifier>();

  auto& levels = e.CreateObject("LevelSystem")->AddComponent<LevelSystem>();
  // Has to exist before BuildHud, where the challenge result popup searches the scene for it.
  e.CreateObject("PopupManager")->AddComponent<PopupManager>();

  // The card burst also flies a 2048 to the score, so its particles live long
  // enough to get there.
  const SceneData effects = data["effects"];
  // Effects are registered by name and looked up by it later, so the string is part of the
  // contract. This is the only one of the three with an attractor.
  Templates::Register("CardExplosion",
                      MakeExplosion("CardExplosion", effects,
                                    {.count = 40, .speed = 7, .lifetime = 1.2f, .lifetimeRandomness = 0.1f,
                                     .size = 0.3f, .endSize = 0.4f, .fadeOut = 0.3f, .attractor = true,
                                     .pullSpeed = 14}));
  Templates::Register("WildCardExplosion",
                      MakeExplosion("WildCardExplosion", effects,
                                    {.count = 36, .speed = 8, .lifetime = 0.9f, .size = 0.24f, .gravity = 0.4f,
                                     .whiten = 0.7f}));
  Templates::Register("BombExplosion", MakeExplosion("BombExplosion", effects,
                                                     {.count = 48, .speed = 11, .lifetime = 1.1f, .size = 0.28f,
                                                      .gravity = 1.2f, .drag = 2.2f, .whiten = 0.35f}));
  // The back is made first because the card template is built with it.
  auto cardBack = MakeCardBack(data);
  auto cardTemplate = MakeCardTemplate(data, cardBack);

  auto* gmObj = e.CreateObject("GameManager");
  auto& gm = gmObj->AddComponent<GameManager>();
  gm.cardTemplate = cardTemplate;
  gm.multiplierTemplate = MakeMultiplierLabel(data);
  gm.lvlSys = &levels;
  gm.LvlMan = &sceneLoader;

  SceneData boardData = data["board"];
  const auto board = boardData.As<BoardLayout>();
  // GameManager::kColumns sets how many columns there are, and the data only places them. Each
  // base's index is its column number as well as its place in gm.slots.
  for (int i = 0; i < GameManager::kColumns; ++i) {
    auto* base = e.CreateObject("Column " + std::to_string(i));
    float x = i < static_cast<int>(board.columnX.size()) ? board.columnX[i] : 0.0f;
    base->transform().localPosition = {x, board.columnY, 0};
    BuildColumnBase(*base, i, data);
    // BuildColumnBase adds the Card, so the slot can be filled only after that call.
    gm.slots[i] = base->GetComponent<Card>();
  }
  boardData.Override("MaxColumnSize", gm.MaxColumnSize);

  SceneData deckData = data["deck"];
  const auto deckLayout = deckData.As<DeckLayout>();
  auto* deckObj = e.CreateObject("Spawn Deck 0");
  deckObj->transform().localPosition = deckLayout.position;
  auto& deck = deckObj->AddComponent<Deck>();
  deckData.Override("limit", deck.limit);
  deckData.Override("pushDir", deck.pushDir);
  deckData.Override("waitingScale", deck.waitingScale);
  deckData.Override("waitingAlpha", deck.waitingAlpha);
  deck.body = &AddSprite(*deckObj, "Body", "ColumnSlot", deckLayout.bodySize, 0);
  if (!deckLayout.caption.term.empty()) deck.caption = &AddLabel(*deckObj, "Caption", deckLayout.caption);
  auto& deckAnim = deckObj->AddComponent<eng::Animator>();
  Deck* deckPtr = &deck;
  // Playing this clip is what deals: it calls CallSpawnCard on the deck while the scale dips to
  // 0.96 halfway and returns to 1. The handler holds a plain pointer to the deck, which sits on
  // the same object as the animator.
  deckAnim.AddState(Clip(data["animation"], "Flip Spawn", {Track(AnimChannel::Scale, {{0, 1}, {0.5f, 0.96f}, {1, 1}})},
                         [deckPtr] { deckPtr->CallSpawnCard(); }, 0.05f));

  auto* pileObj = e.CreateObject("Discard Pile");
  // The pile's place is set here; BuildDiscardPile reads the same section again for the size,
  // slots and label.
  pileObj->transform().localPosition = data["discard"].As<DiscardLayout>().position;
  BuildDiscardPile(*pileObj, data);

  auto* refreshObj = e.CreateObject("CardRefresh");
  refreshObj->transform().localPosition = data["refresh"].As<RefreshLayout>().position;
  CardRefresh& refresh = BuildCardRefresh(*refreshObj, data);
  refresh.levelSystem = &levels;
  // GameManager keeps the whole object and not the component.
  gm.m_cardRefresh = refreshObj;

  const auto badge = data["multiplierBadge"].As<BadgeLayout>();
  auto* badgeObj = e.CreateObject("Multiplier Badge");
  badgeObj->transform().localPosition = badge.position;
  auto& alt = badgeObj->AddComponent<CardMultiplierAlt>();
  // Drawn at 300, far above the board's orders, with its texts at 301. Both texts are children of
  // the body and so follow its movement and scale.
  alt.body = &AddSprite(*badgeObj, "Badge", "rounded", badge.size, 300);
  auto* scoreObj = e.CreateObject("Text", &alt.body->gameObject()->transform());
  auto& badgeText = scoreObj->AddComponent<eng::TextMesh>();
  badgeText.fontSize = 0.5f;
  badgeText.sortingOrder = 301;
  alt.score = &badgeText;
  // The first 2048's badge reads "Bonus" before it turns over to "x2".
  auto* bonusObj = e.CreateObject("Bonus", &alt.body->gameObject()->transform());
  auto& bonusText = bonusObj->AddComponent<eng::TextMesh>();
  bonusText.fontSize = 0.36f;
  bonusText.sortingOrder = 301;
  // Only the drawing is off; the term is still set below, so the word is ready when the text is
  // enabled.
  bonusText.SetEnabled(false);
  auto& bonusTerm = bonusObj->AddComponent<eng::LocalizedText>();
  bonusTerm.SetTarget(&bonusText);
  bonusTerm.SetTerm("Bonus");
  alt.Bonus = &bonusText;
  gm.cardMultiplierSlotAlt = &alt;

  // Dealing and play tuning are each read as a whole struct and replace what GameManager had,
  // unlike the single overrides used for the board and the deck.
  gm.dealing = data["dealing"].Fields<DealTuning>();
  gm.play = data["play"].Fields<PlayTuning>();

  BuildHud(gm, sceneLoader, data);
  BuildTutorialUi(data["tutorials"]);
  // Has to follow BuildTutorialUi, as the search would otherwise come before the interface is
  // built. It is asked to include inactive objects.
  refresh.tutorialManager = e.FindObjectOfType<TutorialManager>(true);
  BuildAdvertUi();
  BuildConsentUi();
}

// Ties each scene name to its builder and builds nothing yet.
void RegisterScenes(eng::Engine& e) {
  e.RegisterScene(kMainMenuScene, BuildMainMenuScene);
  e.RegisterScene(kGameScene, BuildGameScene);
}

}  // namespace cascade
