// The interface canvas headless: layout in pixels, touches routed to controls,
// layout groups, scroll views, rich text and the background gradient.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/backends/headless/headless_backend.hpp"
#include "platform/core/engine.hpp"
#include "platform/ui/ui.hpp"

using namespace eng;

namespace {

// Widgets are built in an Engine without a window, touches and keys are sent through
// HeadlessBackend, frames are stepped, and the tests read back widget state, callback logs and
// screen rectangles. UiFixture supplies the canvas, the EventSystem and helpers that place widgets
// by pixel centre, so a test can name one point both for a widget and for the touch meant to hit
// it. The touch helpers step the engine themselves, so checks after them see the input already
// handled. The rich text, gradient and fill tests need no engine and call those functions
// directly.
constexpr float kDt = 1.0f / 120.0f;

// Checks the four edges separately, so a failure names the edge that is off and the trace names
// the rectangle. The tolerance takes up the rounding that scale factors such as 1536/1080 bring
// in.
void ExpectRect(const Rect2& r, Rect2 want, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(r.min.x, want.min.x, 0.01f);
  EXPECT_NEAR(r.min.y, want.min.y, 0.01f);
  EXPECT_NEAR(r.max.x, want.max.x, 0.01f);
  EXPECT_NEAR(r.max.y, want.max.y, 0.01f);
}

// The engine owns the objects, and canvas and events only point into it. Tests that need something
// above the main canvas, which has order 0, make another with a higher order.
struct UiFixture : ::testing::Test {
  UiFixture() {
    canvas = MakeCanvas("Canvas", 0);
    auto* es = e.CreateObject("EventSystem");
    events = &es->AddComponent<EventSystem>();
  }

  // The scaler keeps its defaults. The pixel coordinates in the fixture's tests count on it giving
  // a factor of 1, as it does for a 1080x1920 screen.
  Transform* MakeCanvas(const std::string& name, int order) {
    auto* go = e.CreateObject(name);
    go->AddComponent<Canvas>().sortingOrder = order;
    go->AddComponent<CanvasScaler>();
    return &go->transform();
  }

  // Takes the centre in screen pixels, y upwards, and turns it into an offset from the parent's
  // centre: {540, 1200} becomes {0, 240}. This also works for a smaller parent as long as that
  // parent is centred on (540, 960); under any other, the widget would land elsewhere.
  RectTransform& Rect(const std::string& name, Transform* parent, Vec2 center, Vec2 size) {
    auto* go = e.CreateObject(name, parent);
    auto& rt = go->AddComponent<RectTransform>();
    rt.anchoredPosition = center - Vec2{540, 960};  // centre anchors of a 1080x1920 parent
    rt.sizeDelta = size;
    return rt;
  }

  // The Image gives the button something to be hit and carries its tint. The handler keeps the
  // clicks pointer, so the counter must outlive every frame in which the button may be clicked.
  Button& MakeButton(const std::string& name, Transform* parent, Vec2 center, Vec2 size, int* clicks) {
    auto& rt = Rect(name, parent, center, size);
    rt.gameObject()->AddComponent<Image>();
    auto& b = rt.gameObject()->AddComponent<Button>();
    b.onClick.Subscribe([clicks] { ++*clicks; });
    return b;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.Frame(kDt);
  }
  void Down(Vec2 p) {
    HeadlessBackend::TouchDown(e, p);
    Frames(1);
  }
  void Move(Vec2 p) {
    HeadlessBackend::TouchMove(e, p);
    Frames(1);
  }
  void Up(Vec2 p) {
    HeadlessBackend::TouchUp(e, p);
    // The second frame lets the checks that follow see the interface a frame after the release,
    // with the touch gone.
    Frames(2);
  }
  void Tap(Vec2 p) {
    Down(p);
    Up(p);
  }
  // Queues one Text event per code point, all ahead of the same frame, so a field takes the whole
  // batch in one update. The input field test relies on this when it counts six characters as one
  // change.
  void Type(const std::vector<std::uint32_t>& cps) {
    for (auto cp : cps) e.input().Queue({InputEvent::Text, 0, {}, Key::Unknown, cp});
    Frames(1);
  }

  Engine e;
  Transform* canvas = nullptr;
  EventSystem* events = nullptr;
};

}  // namespace

// Screen rects at a phone and a wider tablet screen, matching width or height.
TEST(UiLayout, AnchorsPivotsAndScalesGiveScreenRects) {
  struct Case {
    Vec2 screen;
    float match;
    float scale;  // expected scale factor
  };
  // Against the 1080x1920 reference, 1536x2048 is 1.4222 times as wide and 1.0667 times as high.
  // Match 0 takes the first, match 1 the second, and 0.5 their geometric mean, about 1.2317; a
  // linear blend would give 1.2444 and fail the check.
  const Case cases[] = {
      {{1080, 1920}, 0, 1},
      {{1536, 2048}, 0, 1536.0f / 1080},
      {{1536, 2048}, 1, 2048.0f / 1920},
      {{1536, 2048}, 0.5f, std::sqrt(1536.0f / 1080 * 2048.0f / 1920)},  // log blend, not linear
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
    Engine e;
    e.screenSize = c.screen;
    auto* cgo = e.CreateObject("Canvas");
    cgo->AddComponent<Canvas>();
    cgo->AddComponent<CanvasScaler>().matchWidthOrHeight = c.match;
    // No frame runs in this test, so the factor and the rectangles below have to be right at the
    // moment they are asked for.
    EXPECT_NEAR(cgo->GetComponent<Canvas>()->scaleFactor(), c.scale, 1e-4f);
    const float s = c.scale;
    // Matching width on 1536x2048 gives W = 1080 and H = 2048 / 1.4222 = 1440, so top-anchored
    // elements sit at other heights than on the 1920 high canvas. Expectations are written in
    // these units and px turns them into pixels.
    const float W = c.screen.x / s, H = c.screen.y / s;  // canvas in reference units
    auto px = [s](Rect2 r) { return Rect2{r.min * s, r.max * s}; };

    // Top-left corner element with a child pinned to its bottom right.
    auto& corner = e.CreateObject("corner", &cgo->transform())->AddComponent<RectTransform>();
    corner.SetAnchor({0, 1});
    corner.pivot = {0, 1};
    // With y upwards, -30 lowers the top edge to H - 30. The pivot is the top left corner, so the
    // 200x100 box spans x 20..220 and y H-130..H-30.
    corner.anchoredPosition = {20, -30};
    corner.sizeDelta = {200, 100};
    auto& pin = e.CreateObject("pin", &corner.transform())->AddComponent<RectTransform>();
    pin.SetAnchor({1, 0});
    // Anchor and pivot are both the bottom right corner, here (220, H - 130), so the 50 unit box
    // grows left and up from it to x 170 and y H - 80.
    pin.pivot = {1, 0};
    pin.sizeDelta = {50, 50};
    // Stretched with insets left 10, bottom 20, right 30, top 40.
    auto& panel = e.CreateObject("panel", &cgo->transform())->AddComponent<RectTransform>();
    panel.SetStretch(10, 20, 30, 40);
    // Centred, scaled 2x about its pivot; its child's scale follows.
    auto& badge = e.CreateObject("badge", &cgo->transform())->AddComponent<RectTransform>();
    badge.sizeDelta = {100, 50};
    // The pivot stays put while the size doubles: 100x50 covers 100 units to either side of the
    // centre and 50 above and below. The 10 unit dot in its top right corner likewise covers 20,
    // from W/2 + 80 to W/2 + 100.
    badge.transform().localScale = {2, 2, 1};
    auto& dot = e.CreateObject("dot", &badge.transform())->AddComponent<RectTransform>();
    dot.SetAnchor({1, 1});
    dot.pivot = {1, 1};
    dot.sizeDelta = {10, 10};

    ExpectRect(corner.ScreenRect(), px({{20, H - 130}, {220, H - 30}}), "corner");
    ExpectRect(pin.ScreenRect(), px({{170, H - 130}, {220, H - 80}}), "pin");
    ExpectRect(panel.ScreenRect(), px({{10, 20}, {W - 30, H - 40}}), "panel");
    ExpectRect(badge.ScreenRect(), px({{W / 2 - 100, H / 2 - 50}, {W / 2 + 100, H / 2 + 50}}), "badge");
    ExpectRect(dot.ScreenRect(), px({{W / 2 + 80, H / 2 + 30}, {W / 2 + 100, H / 2 + 50}}), "dot");
    // The scale adds up through the parents by multiplication: the canvas factor s times the
    // badge's 2.
    EXPECT_NEAR(dot.ScreenScale().y, 2 * s, 1e-4f);
    EXPECT_NEAR(corner.ScreenCenter().x, 120 * s, 0.01f);
  }
}

// One counter runs through the whole test. Only the first press and release may raise it, so each
// later check for 1 means that step added no click.
TEST_F(UiFixture, UiButtonClicksOnceOnlyWhenReleasedOverItAndInteractable) {
  int clicks = 0;
  Button& b = MakeButton("Play", canvas, {540, 960}, {300, 120}, &clicks);
  Vec2 at = b.GetComponent<RectTransform>()->ScreenCenter();

  Down(at);
  EXPECT_TRUE(b.pressed());
  EXPECT_TRUE(events->IsPointerOverUI());
  EXPECT_EQ(b.GetComponent<Image>()->tint, b.pressedColor);
  Up(at);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(b.pressed());
  EXPECT_FALSE(events->IsPointerOverUI());

  // The press begins on the button, but the finger is over empty space when it lifts.
  Down(at);
  Move({100, 100});
  Up({100, 100});
  EXPECT_EQ(clicks, 1) << "released outside";

  b.interactable = false;
  Tap(at);
  EXPECT_EQ(clicks, 1) << "not interactable";
  EXPECT_EQ(b.GetComponent<Image>()->tint, b.disabledColor);

  b.interactable = true;
  // The button's own flag is true again, so only the group on its object can be what refuses this
  // tap.
  b.GetComponent<RectTransform>()->transform().gameObject()->AddComponent<CanvasGroup>().interactable = false;
  Tap(at);
  EXPECT_EQ(clicks, 1) << "group not interactable";

  // The button covers x 390..690 and y 900..1020, so this point has nothing under it.
  Down({100, 100});
  EXPECT_FALSE(events->IsPointerOverUI()) << "empty space";
  Up({100, 100});
}

TEST_F(UiFixture, UiTopMostOfOverlappingButtonsWinsAndGroupsCanLetTouchesThrough) {
  int below = 0, above = 0, overlay = 0;
  MakeButton("below", canvas, {540, 960}, {300, 300}, &below);
  // Both buttons are siblings with the same centre. The one created later lies on top and takes
  // the tap alone.
  Button& top = MakeButton("above", canvas, {540, 960}, {200, 200}, &above);
  Tap({540, 960});
  EXPECT_EQ(above, 1);
  EXPECT_EQ(below, 0);

  // A canvas created earlier but sorted higher covers both.
  Transform* popup = MakeCanvas("Popup", 5);
  Button& cover = MakeButton("cover", popup, {540, 960}, {100, 100}, &overlay);
  Tap({540, 960});
  EXPECT_EQ(overlay, 1);
  EXPECT_EQ(above, 1);

  // A group that does not block lets the touch reach the button beneath it.
  cover.gameObject()->AddComponent<CanvasGroup>().blocksRaycasts = false;
  // With the cover letting touches through and the middle button hidden, the tap can only end at
  // the lowest one.
  top.gameObject()->SetActive(false);
  Tap({540, 960});
  EXPECT_EQ(overlay, 1);
  EXPECT_EQ(below, 1);
}

// Hits asked several times within a frame see what opened, closed or went
// away earlier in it; a cover moved in a frame is seen by the next one.
TEST_F(UiFixture, UiRaycastsWithinAFrameSeeWhatChangedEarlierInIt) {
  int clicks = 0;
  Button& below = MakeButton("below", canvas, {540, 960}, {300, 300}, &clicks);
  RectTransform& cover = Rect("cover", MakeCanvas("Popup", 5), {540, 960}, {100, 100});
  auto& coverImage = cover.gameObject()->AddComponent<Image>();
  cover.gameObject()->SetActive(false);
  // Runs a callback from inside Update, so the raycasts and the changes between them happen in the
  // middle of a frame, not after one has finished.
  struct Asker : Component {
    std::function<void()> each;
    void Update() override { each(); }
  };
  std::vector<std::string> seen;
  // Records the name of the graphic found at the shared centre, or "none" when the raycast returns
  // null.
  auto hit = [&] {
    const Graphic* g = events->Raycast({540, 960});
    seen.push_back(g ? g->gameObject()->name : "none");
  };
  auto& asker = e.CreateObject("asker")->AddComponent<Asker>();
  // The first frame asks four times: "below" while the cover is inactive, "cover" once it is
  // active, "below" while the cover's image is disabled, and "none" when one is off the canvas and
  // the other inactive.
  asker.each = [&] {
    hit();
    cover.gameObject()->SetActive(true);
    hit();
    coverImage.SetEnabled(false);
    hit();
    coverImage.SetEnabled(true);
    below.gameObject()->transform().SetParent(nullptr);  // off the canvas
    cover.gameObject()->SetActive(false);
    hit();
    below.gameObject()->transform().SetParent(canvas);
    // Puts the cover at x 890..990, clear of the point asked about. Nothing asks again in this
    // frame, as a move need only show from the next one, where the fifth answer is "below".
    cover.anchoredPosition = {400, 0};
    cover.gameObject()->SetActive(true);
    // Must stay the last statement: it replaces the function that is running, and the captures go
    // with it. From the second frame on, only a single hit is asked.
    asker.each = hit;
  };
  Frames(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"below", "cover", "below", "none", "below"}));
}

TEST_F(UiFixture, UiToggleFlipsOnTapAndShowsItsCheckmark) {
  auto& rt = Rect("sound", canvas, {540, 960}, {100, 100});
  rt.gameObject()->AddComponent<Image>();
  auto& t = rt.gameObject()->AddComponent<Toggle>();
  auto& check = e.CreateObject("check", &rt.transform())->AddComponent<Image>();
  t.graphic = &check;
  std::vector<bool> seen;
  t.onValueChanged.Subscribe([&](bool on) { seen.push_back(on); });
  // Gives the toggle a frame to bring the checkmark in line with its starting state, off, before
  // any tap.
  Frames(1);
  EXPECT_FALSE(check.enabled());
  // Three taps go on, off, on, so the callback hears true, false, true and the checkmark ends up
  // shown.
  Tap({540, 960});
  Tap({540, 960});
  Tap({540, 960});
  EXPECT_TRUE(t.isOn);
  EXPECT_TRUE(check.enabled());
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
}

namespace {
// Updates before the EventSystem (created first) and asks about the touch.
class BoardProbe : public Component {
 public:
  std::vector<bool> seen;
  void Update() override {
    auto& in = engine().input();
    // Looks only in the frame a touch begins, so each press adds one entry and its release none.
    if (in.touchCount() && in.GetTouch(0).phase == TouchPhase::Began) seen.push_back(EventSystem::current()->IsPointerOverUI());
  }
};
}  // namespace

// The probe's object is created before the EventSystem, so its question comes before that
// component's update for the frame. The answer must already be about the new touch, not the one
// before.
TEST(UiPointer, OverUIIsKnownToComponentsThatUpdateBeforeTheEventSystem) {
  Engine e;
  auto& probe = e.CreateObject("board")->AddComponent<BoardProbe>();
  auto* cgo = e.CreateObject("Canvas");
  cgo->AddComponent<Canvas>();
  cgo->AddComponent<CanvasScaler>();
  auto& rt = e.CreateObject("bar", &cgo->transform())->AddComponent<RectTransform>();
  // The bar spans the full width and hangs from the top edge. Its height of 200 covers y
  // 1720..1920, so the touch at 1850 is on it and the one at 500 is not.
  rt.SetAnchors({0, 1}, {1, 1});
  rt.pivot = {0.5f, 1};
  rt.sizeDelta = {0, 200};
  rt.gameObject()->AddComponent<Image>();
  e.CreateObject("EventSystem")->AddComponent<EventSystem>();
  for (Vec2 p : {Vec2{540, 1850}, Vec2{540, 500}}) {
    HeadlessBackend::TouchDown(e, p);
    e.Frame(kDt);
    HeadlessBackend::TouchUp(e, p);
    e.Frame(kDt);
  }
  EXPECT_EQ(probe.seen, (std::vector<bool>{true, false}));
}

TEST_F(UiFixture, UiSliderFollowsTheTouchAcrossItsRect) {
  auto& rt = Rect("volume", canvas, {540, 960}, {800, 60});  // x 140..940
  rt.gameObject()->AddComponent<Image>();  // the bar: what the touch hits
  auto& s = rt.gameObject()->AddComponent<Slider>();
  auto& fill = e.CreateObject("fill", &rt.transform())->AddComponent<RectTransform>();
  s.fillRect = &fill;
  s.maxValue = 10;
  s.wholeNumbers = true;
  std::vector<float> seen;
  s.onValueChanged.Subscribe([&](float v) { seen.push_back(v); });

  // 0.26 of the range is 2.6, which whole numbers round to 3.
  Down({140 + 800 * 0.26f, 960});  // press sets the value too
  EXPECT_FLOAT_EQ(s.value(), 3);
  Move({140 + 800 * 0.7f, 990});   // off the bar vertically still drags
  EXPECT_FLOAT_EQ(s.value(), 7);
  // Beyond the right end at x 940 the value stays at the maximum. The release there changes
  // nothing further, so the callback has been heard three times in all.
  Move({2000, 960});
  Up({2000, 960});
  EXPECT_FLOAT_EQ(s.value(), 10);
  // The fill's right anchor is the value's share of the range: 10 of 10 gives 1.
  EXPECT_FLOAT_EQ(fill.anchorMax.x, 1);
  EXPECT_EQ(seen, (std::vector<float>{3, 7, 10}));
}

TEST_F(UiFixture, UiInputFieldTypesEditsAndEndsTheEdit) {
  auto& rt = Rect("name", canvas, {540, 1200}, {600, 100});
  rt.gameObject()->AddComponent<Image>();
  auto& field = rt.gameObject()->AddComponent<InputField>();
  auto& label = e.CreateObject("label", &rt.transform())->AddComponent<Text>();
  auto& hint = e.CreateObject("hint", &rt.transform())->AddComponent<Text>();
  field.textComponent = &label;
  field.placeholder = &hint;
  // The limit counts code points, not bytes: the five characters kept below take 1 + 2 + 3 + 4 + 1
  // = 11 bytes.
  field.characterLimit = 5;
  // Without a caret the label can be compared with the field's text exactly.
  field.showCaret = false;
  std::vector<std::string> changes, ends;
  field.onValueChanged.Subscribe([&](std::string s) { changes.push_back(s); });
  field.onEndEdit.Subscribe([&](std::string s) { ends.push_back(s); });

  Type({'x'});
  EXPECT_EQ(field.text, "") << "not focused yet";
  Tap(rt.ScreenCenter());
  ASSERT_TRUE(field.isFocused());
  Type({'A', 0xE9, 0x20AC, 0x1F600, 'z', 'q'});  // A é € 😀 z, then past the limit
  EXPECT_EQ(field.text, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
  EXPECT_EQ(label.text, field.text);
  EXPECT_FALSE(hint.enabled());
  // The first Backspace takes the z and the second all four bytes of the emoji. Removing single
  // bytes would leave broken UTF-8 behind.
  for (int i = 0; i < 2; ++i) {
    HeadlessBackend::KeyDown(e, Key::Backspace);
    Frames(1);
  }
  EXPECT_EQ(field.text, "A\xC3\xA9\xE2\x82\xAC") << "whole codepoints removed";
  HeadlessBackend::KeyDown(e, Key::Return);
  Frames(1);
  EXPECT_FALSE(field.isFocused());
  Type({'k'});
  EXPECT_EQ(field.text, "A\xC3\xA9\xE2\x82\xAC");
  // The typed batch counts as one change and each Backspace as one more. The x typed before the
  // focus and the k typed after Return add none.
  EXPECT_EQ(changes.size(), 3u);
  EXPECT_EQ(ends, (std::vector<std::string>{"A\xC3\xA9\xE2\x82\xAC"}));

  // A press elsewhere also ends the edit.
  Tap(rt.ScreenCenter());
  // The field covers x 240..840 and y 1150..1250, so this press lands outside it and ends the
  // second edit, adding a second entry to ends.
  Tap({50, 50});
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(ends.size(), 2u);
}

TEST_F(UiFixture, UiGridPlacesActiveChildrenInRowsFromTheTopLeft) {
  auto& grid = Rect("grid", canvas, {540, 960}, {500, 400});  // x 290..790, y 760..1160
  auto& g = grid.gameObject()->AddComponent<GridLayoutGroup>();
  g.cellSize = {100, 50};
  g.spacing = {10, 20};
  // The first value is the left inset and the third the top one, as the expected left and top
  // below show.
  g.padding = {5, 0, 7, 0};
  g.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  g.constraintCount = 2;
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 6; ++i) {
    auto& c = e.CreateObject("cell" + std::to_string(i), &grid.transform())->AddComponent<RectTransform>();
    if (i == 1) c.pivot = {0, 0};  // pivots are kept and do not move the cell
    cells.push_back(&c);
  }
  // An inactive child takes no slot, so the five others close up, with cell3 third in line.
  cells[2]->gameObject()->SetActive(false);
  ForEachGraphic([](const Graphic&, const Rect2&, float) {});  // walks apply layouts before drawing

  const float left = 290 + 5, top = 1160 - 7;
  ExpectRect(cells[0]->ScreenRect(), {{left, top - 50}, {left + 100, top}}, "cell0");
  ExpectRect(cells[1]->ScreenRect(), {{left + 110, top - 50}, {left + 210, top}}, "cell1");
  ExpectRect(cells[3]->ScreenRect(), {{left, top - 120}, {left + 100, top - 70}}, "cell3 takes the hidden one's place");
  // It is the fifth active cell, so in two columns it starts the third row. Rows are 50 + 20 = 70
  // apart, which puts its top 140 below the first.
  ExpectRect(cells[5]->ScreenRect(), {{left, top - 190}, {left + 100, top - 140}}, "cell5");

  g.constraint = GridLayoutGroup::Constraint::Flexible;
  EXPECT_EQ(g.columns(5), 4);  // (500 - 5 + 10) / 110
  g.fitHeight = true;
  g.Apply();
  // Five active cells in four columns need two rows: 7 of top padding, two cells of 50 and one gap
  // of 20 make 127.
  EXPECT_NEAR(grid.size().y, 7 + 2 * 50 + 20, 1e-3f);
}

TEST_F(UiFixture, UiScrollDragMovesContentWithinBoundsAndDoesNotClick) {
  auto& view = Rect("view", canvas, {540, 960}, {400, 400});  // y 760..1160
  view.gameObject()->AddComponent<Image>();
  view.gameObject()->AddComponent<RectMask2D>();
  auto& scroll = view.gameObject()->AddComponent<ScrollRect>();
  auto& content = e.CreateObject("content", &view.transform())->AddComponent<RectTransform>();
  // The content takes the viewport's width and hangs from its top edge. Being 1000 high in a view
  // of 400, it can scroll by 600.
  content.SetAnchors({0, 1}, {1, 1});
  content.pivot = {0.5f, 1};
  content.sizeDelta = {0, 1000};
  scroll.content = &content;
  int clicks = 0, lowClicks = 0;
  auto& item = e.CreateObject("item", &content.transform())->AddComponent<RectTransform>();
  item.SetAnchor({0.5f, 1});
  item.anchoredPosition = {0, -100};
  item.sizeDelta = {300, 100};  // y 1010..1110 before scrolling
  item.gameObject()->AddComponent<Image>();
  item.gameObject()->AddComponent<Button>().onClick.Subscribe([&] { ++clicks; });
  auto& low = e.CreateObject("low", &content.transform())->AddComponent<RectTransform>();
  low.SetAnchor({0.5f, 1});
  low.anchoredPosition = {0, -700};  // below the viewport: masked
  low.sizeDelta = {300, 100};
  low.gameObject()->AddComponent<Image>();
  low.gameObject()->AddComponent<Button>().onClick.Subscribe([&] { ++lowClicks; });
  Frames(1);

  Tap({540, 1060});
  EXPECT_EQ(clicks, 1) << "a tap still clicks";
  Tap({540, 360});
  EXPECT_EQ(lowClicks, 0) << "content outside the viewport is not hit";
  EXPECT_FLOAT_EQ(scroll.normalizedPosition().y, 1);

  Down({540, 1060});
  Move({540, 1066});  // under the threshold: still a press
  EXPECT_TRUE(item.GetComponent<Button>()->pressed());
  Move({540, 1080});  // past it: a scroll from here on
  Move({540, 1280});
  Up({540, 1280});
  EXPECT_EQ(clicks, 1);
  // Scrolling counts from the move that passed the threshold: 1280 - 1080 = 200, not the 220 since
  // the press at 1060.
  EXPECT_NEAR(content.ScreenRect().max.y, 1160 + 200, 0.01f);

  Down({540, 1000});
  Move({540, 1100});
  Move({540, 2000});  // far past the end: clamped
  Up({540, 2000});
  // The content already stood at 200 and the last move asks for 900 more. It stops at 600, where
  // its bottom meets the viewport's bottom at 760.
  EXPECT_NEAR(content.ScreenRect().min.y, 760, 0.01f);
  // The normalized position runs from 1 at the top of the content to 0 at its end.
  EXPECT_NEAR(scroll.normalizedPosition().y, 0, 1e-4f);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiFixture, UiWalkDrawsCanvasesInOrderSkippingHiddenAndMultiplyingAlpha) {
  // Created before any of the graphics, yet its image must come last, because order 3 puts this
  // canvas after the one at 0.
  Transform* top = MakeCanvas("Top", 3);
  auto& a = Rect("a", canvas, {540, 960}, {10, 10});
  a.gameObject()->AddComponent<Image>();
  a.gameObject()->AddComponent<CanvasGroup>().alpha = 0.5f;
  auto& a1 = Rect("a1", &a.transform(), {540, 960}, {10, 10});
  a1.gameObject()->AddComponent<Text>();
  a1.gameObject()->AddComponent<CanvasGroup>().alpha = 0.5f;
  Rect("hidden", &a.transform(), {540, 960}, {10, 10}).gameObject()->AddComponent<Image>();
  // Here the whole object is inactive, while "off" below keeps an active object and disables only
  // its Image. The walk has to skip both.
  e.Find("hidden")->SetActive(false);
  Rect("off", canvas, {540, 960}, {10, 10}).gameObject()->AddComponent<Image>().SetEnabled(false);
  Rect("b", canvas, {540, 960}, {10, 10}).gameObject()->AddComponent<Image>();
  Rect("t", top, {540, 960}, {10, 10}).gameObject()->AddComponent<Image>();

  std::vector<std::string> order;
  std::vector<float> alphas;
  ForEachGraphic([&](const Graphic& g, const Rect2&, float alpha) {
    order.push_back(g.gameObject()->name);
    alphas.push_back(alpha);
  });
  EXPECT_EQ(order, (std::vector<std::string>{"a", "a1", "b", "t"}));
  // Alphas multiply down the tree, so a1 gets 0.5 * 0.5 = 0.25 while b, outside the group, keeps
  // 1. These values are exact in binary, so plain equality is enough.
  EXPECT_EQ(alphas, (std::vector<float>{0.5f, 0.25f, 1, 1}));
}

TEST(UiRichText, ParsesTagsIntoRuns) {
  const Color red{1, 0, 0, 1};
  // The alpha digits 80 in the tag are hexadecimal for 128, giving about 0.502.
  const Color halfGreen{0, 1, 0, 128 / 255.0f};
  struct Case {
    std::string in;
    std::vector<TextRun> want;
  };
  // Closing an inner tag brings back the style around it, so the last r is red again. A tag left
  // open lasts to the end of the text, and an empty pair gives no run. A closing tag with no
  // opening one, a bad colour and an unknown tag stay in the text as typed.
  const Case cases[] = {
      {"plain", {{"plain"}}},
      {"a <b>bold</b> c", {{"a "}, {"bold", {}, true}, {" c"}}},
      {"<color=#FF0000>r<color=#00FF0080>g</color>r</color>",
       {{"r", red}, {"g", halfGreen}, {"r", red}}},
      {"<size=60><b>big</b></size>!", {{"big", {}, true, false, 60.0f}, {"!"}}},
      {"<b>open to the end", {{"open to the end", {}, true}}},
      {"1 < 2 </b> <color=#XYZ>x</color> <wave>", {{"1 < 2 </b> <color=#XYZ>x</color> <wave>"}}},
      {"<b></b>", {}},
      {"line\n<b>two</b>", {{"line\n"}, {"two", {}, true}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRichText(c.in), c.want) << c.in;
  // The run's own alpha is multiplied by that of the base colour: 0.502 * 0.5 is about 0.251.
  EXPECT_FLOAT_EQ((TextRun{"x", halfGreen}.Resolve({1, 1, 1, 0.5f}).a), halfGreen.a * 0.5f);
}

TEST(UiGradient, ColorAtCornersForEachShape) {
  const Color B = Color::Black(), W = Color::White(), G{0.5f, 0.5f, 0.5f, 1};
  // Width over height. The fit shapes need it to stay round on screen: a quarter of the width is
  // 0.25 * 0.5625 = 0.1406 of the height, and a quarter of the height is 0.4444 of the width.
  const float aspect = 9.0f / 16;
  struct Case {
    GradientType type;
    bool inverted;
    Vec2 uv;
    Color want;
  };
  // Distances past the edge keep the last colour. The corner (0, 0) is farther from the centre
  // than an edge is, so inverted it shows black, the first colour.
  const Case cases[] = {
      {GradientType::Horizontal, false, {0, 0.3f}, B},
      {GradientType::Horizontal, false, {1, 0.3f}, W},
      {GradientType::Horizontal, true, {0, 0.3f}, W},
      {GradientType::Vertical, false, {0.2f, 1}, B},  // first colour on top
      {GradientType::Vertical, false, {0.2f, 0}, W},
      {GradientType::Vertical, true, {0.2f, 1}, W},
      {GradientType::Radial, false, {0.5f, 0.5f}, B},
      {GradientType::Radial, false, {1, 0.5f}, W},   // reaches the last colour at each edge
      {GradientType::Radial, false, {0.5f, 0.75f}, G},
      {GradientType::Radial, true, {0, 0}, B},
      {GradientType::RadialFitWidth, false, {1, 0.5f}, W},
      {GradientType::RadialFitWidth, false, {0.5f, 0.5f + 0.25f * aspect}, G},  // a circle: quarter width up
      {GradientType::RadialFitHeight, false, {0.5f, 1}, W},
      {GradientType::RadialFitHeight, false, {0.5f + 0.25f / aspect, 0.5f}, G},  // a circle: quarter height sideways
  };
  for (const Case& c : cases) {
    GradientBackground g;
    g.colors = {B, W};
    g.type = c.type;
    g.inverted = c.inverted;
    Color got = g.ColorAt(c.uv, aspect);
    SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.type) << " inv " << c.inverted << " uv "
                                    << c.uv.x << "," << c.uv.y);
    // Every colour in the table is a grey, so the red channel stands for all three.
    EXPECT_NEAR(got.r, c.want.r, 1e-4f);
  }

  GradientBackground g;
  g.colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  g.type = GradientType::Radial;
  // The radius stays half the width when the origin moves to a corner, so the three colours are
  // used up at u = 0.5. The middle one is at 0.25, and (1, 1) lies past the end and gets the last.
  g.radialOrigin = {0, 0};
  EXPECT_EQ(g.ColorAt({0, 0}, aspect), (Color{1, 0, 0, 1}));
  EXPECT_NEAR(g.ColorAt({0.25f, 0}, aspect).g, 1, 1e-4f) << "middle colour halfway to the edge";
  EXPECT_EQ(g.ColorAt({1, 1}, aspect), (Color{0, 0, 1, 1}));
}

TEST(UiImage, FillShowsTheFilledPart) {
  Image img;
  img.fillMethod = FillMethod::Radial360;
  img.fillOrigin = 2;  // top, clockwise
  img.fillAmount = 0.25f;
  // A quarter clockwise from the top is the top right quadrant, so only this point of the three is
  // shown. Turning the other way fills the top left instead.
  EXPECT_TRUE(img.FillShows({0.9f, 0.9f}));
  EXPECT_FALSE(img.FillShows({0.1f, 0.9f}));
  EXPECT_FALSE(img.FillShows({0.9f, 0.1f}));
  img.fillClockwise = false;
  EXPECT_TRUE(img.FillShows({0.1f, 0.9f}));
  img.fillMethod = FillMethod::Horizontal;
  img.fillOrigin = 1;  // from the right
  // A quarter of the 100 wide rectangle, measured from its right edge, is x 75..100.
  ExpectRect(img.FillRect({{0, 0}, {100, 10}}), {{75, 0}, {100, 10}}, "horizontal fill");
}
