// The game window's fixed layout: its own properties, then every control and
// timer in creation order, each with its parent, rectangle (window
// coordinates), locks, initial state and the handlers of its events. Read it
// as the table it is.
#include <cstring>

#include "app/App.h"
#include "app/GameWindow.h"

namespace {

// Adds a control: name, parent, rectangle, locks ("LTRB" letters), shown.
template <class T>
T* Place(winGame& w, const char* name, fw::Control* parent, int left, int top, int width, int height,
         const char* locks, bool shown) {
  // The control is built and set up while a unique_ptr owns it, then moved into the window; the
  // member keeps the pointer that AddControl returns. Each lock letter is looked for on its own,
  // so order does not matter and "" clears all four: "TRB" sets top, right and bottom but not
  // left.
  auto c = std::make_unique<T>(name);
  c->SetBounds(left, top, width, height);
  c->LockLeft = std::strchr(locks, 'L') != nullptr;
  c->LockTop = std::strchr(locks, 'T') != nullptr;
  c->LockRight = std::strchr(locks, 'R') != nullptr;
  c->LockBottom = std::strchr(locks, 'B') != nullptr;
  c->SetVisible(shown);
  return w.AddControl(std::move(c), parent);
}

// Named values for Place's last argument, so each call reads as shown or hidden.
constexpr bool kShown = true;
constexpr bool kHidden = false;

// Used by the debug pop-ups, the check box and the debug buttons; only stDebug passes 9 instead of
// the default 11.
void StyleNative(fw::NativeControl* c, double size = 11) {
  c->SetTextFont("System");
  c->SetTextSize(size);
  c->SetBold(false);
}

// Applied alike to stInfo, stLevel and stHints, so all three start as white Impact 13 with the
// same text.
void StyleInfoLabel(ShadowText* t) {
  t->TextFont = "Impact";
  t->TextSize = 13;
  t->TextColor = 0xFFFFFF;
  t->Align = 0;
  t->SetText("NEEDS INIT");
}

}  // namespace

// timers_ owns the timer. The raw pointer stays valid when the vector grows, because only the
// unique_ptr moves, not the timer.
template <class T>
T* winGame::MakeTimer(int32_t period) {
  auto t = std::make_unique<T>();
  t->SetPeriod(period);
  T* raw = t.get();
  timers_.push_back(std::move(t));
  return raw;
}

void winGame::Layout() {
  SetMenuBar(MenuBar1());
  SetTitle("Tessora");
  // Placed on the main screen; the stored bounds replace this at Open.
  fw::ScreenInfo s = fw::Screen(0);
  // Centred in the main screen's available area by integer division. With an available width of
  // 1440 at left 0, left is (1440 - 587) / 2 = 426.
  SetBounds(s.AvailableLeft + (s.AvailableWidth - 587) / 2, s.AvailableTop + (s.AvailableHeight - 471) / 2, 587,
            471);
  // The window can shrink to 392 by 275; 32000 on each side is the upper bound.
  SetMinWidth(392);
  SetMinHeight(275);
  SetMaxWidth(32000);
  SetMaxHeight(32000);
  SetHasBackColor(true);
  SetBackColor(0x000000);
  Resizeable = true;
  LiveResize = true;
  CloseButton = true;
  MaximizeButton = true;
  MinimizeButton = false;
  SetMenuBarVisible(true);
}

// The two halves run in sequence. Within each, a parent is placed before anything inside it,
// because Place needs the parent's pointer.
void winGame::CreateControls() {
  _CreateControls0();
  _CreateControls1();
}

void winGame::_CreateControls0() {
  winGame& w = *this;
  // The root of the play area, locked on all four sides. In the starting 587 by 471 window it
  // leaves 19 px on the right (587 - 568) and 20 px below (471 - 451).
  cGameContainer = Place<fw::Canvas>(w, "cGameContainer", nullptr, 19, 10, 549, 441, "LTRB", kShown);

  // Bounds are window coordinates even for nested controls: at 20,11 this sits 1 px right of and 1
  // px below cGameContainer's corner at 19,10.
  cCurrentPiece = Place<DrawIntoCanvas>(w, "cCurrentPiece", cGameContainer, 20, 11, 128, 128, "LT", kShown);
  cCurrentPiece->HelpTag = "Match the big board to this image";
  cCurrentPiece->Paint = [this](fw::Graphics& g) { cCurrentPiece_Paint(g); };

  // No lock letters. The 400 by 400 board ends at 567 across and 449 down, inside the container's
  // 568 and 451.
  cGameBoard = Place<DrawIntoCanvas>(w, "cGameBoard", cGameContainer, 167, 49, 400, 400, "", kShown);
  // The lambda passes on the handler's return value, as the other MouseDown and MouseWheel hooks
  // do.
  cGameBoard->MouseDown = [this](int x, int y) { return cGameBoard_MouseDown(x, y); };
  cGameBoard->MouseEnter = [this] { cGameBoard_MouseEnter(); };
  cGameBoard->Paint = [this](fw::Graphics& g) { cGameBoard_Paint(g); };

  // Only cDebug is hidden; the pop-ups and the check box inside it are placed with kShown.
  cDebug = Place<fw::Canvas>(w, "cDebug", cGameContainer, 25, 249, 128, 99, "LB", kHidden);

  // The pop-ups and the check box stack at a 23 px pitch, with tops at 254, 277, 300 and 323. Each
  // is 20 high (18 for the check box), leaving 3 px between them.
  popGrad1 = Place<fw::PopupMenu>(w, "popGrad1", cDebug, 33, 254, 113, 20, "LT", kShown);
  StyleNative(popGrad1);
  popGrad1->Change = [this] { popGrad1_Change(); };
  popGrad2 = Place<fw::PopupMenu>(w, "popGrad2", cDebug, 33, 277, 113, 20, "LT", kShown);
  StyleNative(popGrad2);
  popGrad2->Change = [this] { popGrad2_Change(); };
  popContrast = Place<fw::PopupMenu>(w, "popContrast", cDebug, 33, 300, 113, 20, "LT", kShown);
  StyleNative(popContrast);
  popContrast->Change = [this] { popContrast_Change(); };

  chkWire = Place<fw::CheckBox>(w, "chkWire", cDebug, 33, 323, 100, 18, "LT", kShown);
  StyleNative(chkWire);
  chkWire->SetCaption("wireframe");
  chkWire->Action = [this] { chkWire_Action(); };

  stDebug = Place<fw::Label>(w, "stDebug", cGameContainer, 25, 365, 128, 79, "LB", kHidden);
  StyleNative(stDebug, 9);
  stDebug->SetTextColor(0xFFFFFF);
  stDebug->Multiline = true;
  stDebug->Transparent = false;
  stDebug->Selectable = false;
  stDebug->SetTextAlign(0);
  stDebug->SetText("LINE1\rLINE2\rLINE3\rLine4\rline5\rline6\rline7");

  cGameLevelPane = Place<fw::Canvas>(w, "cGameLevelPane", cGameContainer, 21, 139, 134, 103, "LT", kShown);

  cLevelIcon = Place<fw::Canvas>(w, "cLevelIcon", cGameLevelPane, 28, 146, 20, 20, "LT", kShown);
  cLevelIcon->Paint = [this](fw::Graphics& g, const std::vector<fw::Rect>& a) { cLevelIcon_Paint(g, a); };

  // The three labels line up at left 58 with tops 209, 142 and 174. btnHint (174) and btnPause
  // (208) sit beside two of them at left 24; their 30 px width leaves a 4 px gap to 58.
  stInfo = Place<ShadowText>(w, "stInfo", cGameLevelPane, 58, 209, 93, 28, "LT", kShown);
  StyleInfoLabel(stInfo);
  stLevel = Place<ShadowText>(w, "stLevel", cGameLevelPane, 58, 142, 93, 28, "LT", kShown);
  StyleInfoLabel(stLevel);
  stHints = Place<ShadowText>(w, "stHints", cGameLevelPane, 58, 174, 93, 28, "LT", kShown);
  StyleInfoLabel(stHints);

  btnPause = Place<cButtonBlack>(w, "btnPause", cGameLevelPane, 24, 208, 30, 30, "LT", kShown);
  // btnPause starts disabled, unlike every other button made here; Event_Deactivate pushes it
  // while tmrGameClock's mode is not 0.
  btnPause->SetEnabled(false);
  btnPause->Action = [this] { btnPause_Action(); };
  btnPause->NeedIcon = [this](int32_t m) { btnPause_NeedIcon(m); };

  btnHint = Place<cButtonBlack>(w, "btnHint", cGameLevelPane, 24, 174, 30, 30, "LT", kShown);
  btnHint->Action = [this] { btnHint_Action(); };
  btnHint->NeedIcon = [this](int32_t m) { btnHint_NeedIcon(m); };

  cHighscoreDebug = Place<fw::Canvas>(w, "cHighscoreDebug", nullptr, 3, 445, 278, 35, "LB", kHidden);
  // From left to right the debug buttons are import (9), export (81), scores (159) and levels
  // (222). Scores and levels react to Open; import and export react to Action.
  btnDebugScores = Place<fw::PushButton>(w, "btnDebugScores", cHighscoreDebug, 159, 451, 50, 18, "LT", kShown);
  StyleNative(btnDebugScores);
  btnDebugScores->SetCaption("scores");
  btnDebugScores->Open = [this] { btnDebugScores_Open(); };
  btnImport = Place<fw::PushButton>(w, "btnImport", cHighscoreDebug, 9, 451, 60, 18, "LT", kShown);
  StyleNative(btnImport);
  btnImport->SetCaption("import");
  btnImport->Action = [this] { btnImport_Action(); };
  btnExport = Place<fw::PushButton>(w, "btnExport", cHighscoreDebug, 81, 451, 60, 18, "LT", kShown);
  StyleNative(btnExport);
  btnExport->SetCaption("export");
  btnExport->Action = [this] { btnExport_Action(); };
  btnDebugLevels = Place<fw::PushButton>(w, "btnDebugLevels", cHighscoreDebug, 222, 451, 50, 18, "LT", kShown);
  StyleNative(btnDebugLevels);
  btnDebugLevels->SetCaption("levels");
  btnDebugLevels->Open = [this] { btnDebugLevels_Open(); };

  // Top-level and hidden, with its top at -196, above the client area.
  cCursor = Place<fw::Canvas>(w, "cCursor", nullptr, 128, -196, 92, 94, "LT", kHidden);

  // Nothing here starts a timer. Event_Open sets tmrStartupSetup's mode, and the start-up step
  // replaces tmrStartupHideInstructions' 3000 with 10000 or 1000 before setting its mode.
  tmrMouseMove = MakeTimer(25);
  tmrMouseMove->Action = [this] { tmrMouseMove_Action(); };
  tmrMouseWheel = MakeTimer(100);
  tmrMouseWheel->Action = [this] { tmrMouseWheel_Action(); };
  tmrStartupHideInstructions = MakeTimer(3000);
  tmrStartupHideInstructions->Action = [this] { tmrStartupHideInstructions_Action(); };
  tmrPulse = MakeTimer(150);
  tmrPulse->Action = [this] { tmrPulse_Action(); };
  tmrGameClock = MakeTimer(1500);
  tmrGameClock->Action = [this] { tmrGameClock_Action(); };
  tmrHandAnimation = MakeTimer(100);
  tmrHandAnimation->Action = [this] { tmrHandAnimation_Action(); };
  tmrStartupSetup = MakeTimer(10);
  tmrStartupSetup->Action = [this] { tmrStartupSetup_Action(); };
}

void winGame::_CreateControls1() {
  winGame& w = *this;
  // Top-level and shown, with its top at -17 and a height of 11, so it ends at -6, above the
  // client area.
  cSoundCover = Place<fw::Canvas>(w, "cSoundCover", nullptr, 318, -17, 72, 11, "LT", kShown);
  cSoundCover->MouseDown = [this](int x, int y) { return cSoundCover_MouseDown(x, y); };

  // The level browser's root starts hidden at left 601, past the 587 px window; its children use
  // the same x range, 601 to 1178.
  cLevelsContainer = Place<fw::Canvas>(w, "cLevelsContainer", nullptr, 601, 10, 577, 455, "LTRB", kHidden);

  cLevelListContainer =
      Place<fw::Canvas>(w, "cLevelListContainer", cLevelsContainer, 601, 46, 577, 419, "LTRB", kShown);
  cLevelListContainer->MouseWheel = [this](int x, int y, int dx, int dy) {
    return cLevelListContainer_MouseWheel(x, y, dx, dy);
  };
  cLevelListContainer->Paint = [this](fw::Graphics& g, const std::vector<fw::Rect>& a) {
    cLevelListContainer_Paint(g, a);
  };

  // Locked top, right and bottom, so it follows the browser's right edge; 1163 + 12 = 1175 stays 3
  // px inside the container's 1178. Maximum and page step are set before the value.
  scrLevel = Place<cCustomScrollbar>(w, "scrLevel", cLevelsContainer, 1163, 49, 12, 413, "TRB", kShown);
  scrLevel->SetMaximum(100);
  scrLevel->SetPageStep(120);
  scrLevel->SetValue(0);
  scrLevel->UseFocusRing = false;
  scrLevel->ValueChanged = [this] { scrLevel_ValueChanged(); };

  stLevellisHeader = Place<ShadowText>(w, "stLevellisHeader", cLevelsContainer, 630, 15, 149, 20, "LT", kHidden);
  stLevellisHeader->TextFont = "Helvetica";
  stLevellisHeader->TextSize = 13;
  stLevellisHeader->TextColor = 0xBFBFBF;
  stLevellisHeader->Align = 0;
  stLevellisHeader->SetText("-");

  // The grid spans 605 to 1161, stopping 2 px short of scrLevel at 1163; it adds a left lock to
  // the scroll bar's top, right and bottom.
  cLevelSelector = Place<ImageGrid>(w, "cLevelSelector", cLevelsContainer, 605, 48, 556, 415, "LTRB", kShown);
  cLevelSelector->AcceptFocus = true;
  cLevelSelector->UseFocusRing = false;
  cLevelSelector->ScrollChanged = [this] { cLevelSelector_ScrollChanged(); };
  cLevelSelector->Action = [this] { cLevelSelector_Action(); };
  // The grid has no wheel of its own and lies in the browser, not in the
  // panel beneath it: the wheel over it scrolls as over the panel.
  cLevelSelector->MouseWheel = [this](int x, int y, int dx, int dy) {
    return cLevelListContainer_MouseWheel(x, y, dx, dy);
  };

  // The top-level toolbar buttons are 30 by 30 at top 7 and locked top-right. btnLevelList ends at
  // 580, 7 px from the 587 edge. From the left come btnSound 367, btnInfo 409, btnNew 451, the
  // cLevels strip from 468 to 544, then btnLevelList 550.
  btnLevelList = Place<cButtonBlack>(w, "btnLevelList", nullptr, 550, 7, 30, 30, "TR", kShown);
  btnLevelList->Action = [this] { btnLevelList_Action(); };
  btnLevelList->NeedIcon = [this](int32_t m) { btnLevelList_NeedIcon(m); };

  // Hidden, and spanning 274 to 384, so it covers most of btnSound at 367; sldSound inside it
  // takes mouse down, drag and up.
  cSound = Place<fw::Canvas>(w, "cSound", nullptr, 274, 9, 110, 26, "TR", kHidden);
  cSound->Paint = [this](fw::Graphics& g, const std::vector<fw::Rect>& a) { cSound_Paint(g, a); };

  sldSound = Place<DrawIntoCanvas>(w, "sldSound", cSound, 281, 13, 79, 16, "TR", kShown);
  sldSound->MouseDown = [this](int x, int y) { return sldSound_MouseDown(x, y); };
  sldSound->MouseUp = [this](int x, int y) { sldSound_MouseUp(x, y); };
  sldSound->MouseDrag = [this](int x, int y) { sldSound_MouseDrag(x, y); };
  sldSound->Paint = [this](fw::Graphics& g) { sldSound_Paint(g); };

  btnInfo = Place<cButtonBlack>(w, "btnInfo", nullptr, 409, 7, 30, 30, "TR", kShown);
  btnInfo->Action = [this] { btnInfo_Action(); };
  btnInfo->NeedIcon = [this](int32_t m) { btnInfo_NeedIcon(m); };

  cLevels = Place<fw::Canvas>(w, "cLevels", nullptr, 468, 9, 76, 26, "TR", kShown);
  cLevels->Open = [this] { cLevels_Open(); };

  // The two mode selectors inside cLevels are 24 wide at 487 and 516, 5 px apart. Event_Open
  // selects exactly one of them from Preferences::GameMode.
  cGameTypeLevels = Place<cSelectorButton>(w, "cGameTypeLevels", cLevels, 487, 12, 24, 19, "TR", kShown);
  cGameTypeLevels->HelpTag = "Play with increasing difficulty";
  cGameTypeLevels->Action = [this] { cGameTypeLevels_Action(); };
  // GetIcon hands back the handler's result, whereas cButtonBlack's NeedIcon returns nothing.
  cGameTypeLevels->GetIcon = [this](int32_t m) { return cGameTypeLevels_GetIcon(m); };

  cGameTypeShuffle = Place<cSelectorButton>(w, "cGameTypeShuffle", cLevels, 516, 12, 24, 19, "TR", kShown);
  cGameTypeShuffle->HelpTag = "Generate puzzles at random";
  cGameTypeShuffle->Open = [this] { cGameTypeShuffle_Open(); };
  cGameTypeShuffle->Action = [this] { cGameTypeShuffle_Action(); };
  cGameTypeShuffle->GetIcon = [this](int32_t m) { return cGameTypeShuffle_GetIcon(m); };

  btnNew = Place<cButtonBlack>(w, "btnNew", nullptr, 451, 7, 30, 30, "TR", kShown);
  btnNew->Action = [this] { btnNew_Action(); };
  btnNew->PaintBuffer = [this](fw::Graphics& g) { btnNew_PaintBuffer(g); };
  btnNew->NeedIcon = [this](int32_t m) { btnNew_NeedIcon(m); };

  btnSound = Place<cButtonBlack>(w, "btnSound", nullptr, 367, 7, 30, 30, "TR", kShown);
  // btnSound answers MouseDown instead of Action, unlike the other black buttons.
  btnSound->MouseDown = [this](int x, int y) { return btnSound_MouseDown(x, y); };
  btnSound->NeedIcon = [this](int32_t m) { btnSound_NeedIcon(m); };

  // Locked on all four sides and shown, yet it is 100 by 100 at top -196, above the client area.
  cInstructions = Place<fw::Canvas>(w, "cInstructions", nullptr, 4, -196, 100, 100, "LTRB", kShown);
  cInstructions->Open = [this] { cInstructions_Open(); };
  cInstructions->MouseDown = [this](int x, int y) { return cInstructions_MouseDown(x, y); };
  cInstructions->Paint = [this](fw::Graphics& g, const std::vector<fw::Rect>& a) { cInstructions_Paint(g, a); };

  cGrowHandle = Place<fw::Canvas>(w, "cGrowHandle", nullptr, 579, 477, 23, 17, "LT", kHidden);
  cGrowHandle->Open = [this] { cGrowHandle_Open(); };
  cGrowHandle->MouseDown = [this](int x, int y) { return cGrowHandle_MouseDown(x, y); };
  cGrowHandle->MouseDrag = [this](int x, int y) { cGrowHandle_MouseDrag(x, y); };

  // The second batch of timers; as in the first, none is started here.
  tmrKeyboardScroller = MakeTimer(75);
  tmrKeyboardScroller->Action = [this] { tmrKeyboardScroller_Action(); };
  tmrCheckForSolved = MakeTimer(1000);
  tmrCheckForSolved->Action = [this] { tmrCheckForSolved_Action(); };
  tmrSound = MakeTimer(250);
  tmrSound->Action = [this] { tmrSound_Action(); };
  tmrNewPuzzle = MakeTimer(10);
  tmrNewPuzzle->Action = [this] { tmrNewPuzzle_Action(); };
  tmrSolvedAnimation = MakeTimer(33);
  tmrSolvedAnimation->Action = [this] { tmrSolvedAnimation_Action(); };
  // The only timer made with an explicit type, AnimationTimer; the rest use MakeTimer's default
  // type argument.
  tmrAnimLevels = MakeTimer<AnimationTimer>(10);
  tmrAnimLevels->Action = [this] { tmrAnimLevels_Action(); };
  tmrFullscreenMouseMove = MakeTimer(250);
  tmrFullscreenMouseMove->Action = [this] { tmrFullscreenMouseMove_Action(); };
  tmrAnimDone = MakeTimer(100);
  tmrAnimDone->Action = [this] { tmrAnimDone_Action(); };
  tmrDisableFastRender = MakeTimer(250);
  tmrDisableFastRender->Action = [this] { tmrDisableFastRender_Action(); };
  tmrWindowResize = MakeTimer(100);
  tmrWindowResize->Action = [this] { tmrWindowResize_Action(); };
  tmrUpdateLevelPreview = MakeTimer(0);
  tmrUpdateLevelPreview->Action = [this] { tmrUpdateLevelPreview_Action(); };
}
