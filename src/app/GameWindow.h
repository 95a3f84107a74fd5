// The one game window and the home of all game state. Its methods live in
// files by concern: start-up, shut-down, layout, menus and full screen in
// src/app; board play in src/play; the level browser and the overlays in
// src/browser. Every input handler asks DoingAnimation first.
//
// The declaration is grouped the same way: the control and timer tables
// first, then one block per concern holding its fields, its methods and the
// handlers of its controls and timers (fields before methods, handlers in
// creation order of their controls).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/AnimationTimer.h"
#include "controls/DrawIntoCanvas.h"
#include "controls/ImageGrid.h"
#include "controls/ShadowText.h"
#include "controls/cButtonBlack.h"
#include "controls/cCustomScrollbar.h"
#include "controls/cSelectorButton.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/Menu.h"
#include "framework/ui/Native.h"
#include "framework/ui/Timer.h"
#include "framework/ui/Window.h"
#include "puzzle/PuzzleObject.h"

class FrameworkBoundsWindow;

class winGame : public fw::Window {
  // ======== Construction and the control table ========
 public:
  // The one window: the first call creates it, later calls return it.
  static winGame& Get();
  // The window if it exists (nullptr before the first Get and after Destroy).
  static winGame* Existing();
  // Releases the window (at the end of the process, and between tests).
  static void Destroy();

  winGame();
  ~winGame() override;

  void Layout() override;
  void CreateControls() override;
  void _CreateControls0();
  void _CreateControls1();

  // Controls, in creation order (owned by the window).
  fw::Canvas* cGameContainer = nullptr;
  DrawIntoCanvas* cCurrentPiece = nullptr;
  DrawIntoCanvas* cGameBoard = nullptr;
  fw::Canvas* cDebug = nullptr;
  fw::PopupMenu* popGrad1 = nullptr;
  fw::PopupMenu* popGrad2 = nullptr;
  fw::PopupMenu* popContrast = nullptr;
  fw::CheckBox* chkWire = nullptr;
  fw::Label* stDebug = nullptr;
  fw::Canvas* cGameLevelPane = nullptr;
  fw::Canvas* cLevelIcon = nullptr;
  ShadowText* stInfo = nullptr;
  ShadowText* stLevel = nullptr;
  ShadowText* stHints = nullptr;
  cButtonBlack* btnPause = nullptr;
  cButtonBlack* btnHint = nullptr;
  fw::Canvas* cHighscoreDebug = nullptr;
  fw::PushButton* btnDebugScores = nullptr;
  fw::PushButton* btnImport = nullptr;
  fw::PushButton* btnExport = nullptr;
  fw::PushButton* btnDebugLevels = nullptr;
  fw::Canvas* cCursor = nullptr;
  fw::Canvas* cSoundCover = nullptr;
  fw::Canvas* cLevelsContainer = nullptr;
  fw::Canvas* cLevelListContainer = nullptr;
  cCustomScrollbar* scrLevel = nullptr;
  ShadowText* stLevellisHeader = nullptr;
  ImageGrid* cLevelSelector = nullptr;
  cButtonBlack* btnLevelList = nullptr;
  fw::Canvas* cSound = nullptr;
  DrawIntoCanvas* sldSound = nullptr;
  cButtonBlack* btnInfo = nullptr;
  fw::Canvas* cLevels = nullptr;
  cSelectorButton* cGameTypeLevels = nullptr;
  cSelectorButton* cGameTypeShuffle = nullptr;
  cButtonBlack* btnNew = nullptr;
  cButtonBlack* btnSound = nullptr;
  fw::Canvas* cInstructions = nullptr;
  fw::Canvas* cGrowHandle = nullptr;

  // Timers, in creation order.
  fw::Timer* tmrMouseMove = nullptr;
  fw::Timer* tmrMouseWheel = nullptr;
  fw::Timer* tmrStartupHideInstructions = nullptr;
  fw::Timer* tmrPulse = nullptr;
  fw::Timer* tmrGameClock = nullptr;
  fw::Timer* tmrHandAnimation = nullptr;
  fw::Timer* tmrStartupSetup = nullptr;
  fw::Timer* tmrKeyboardScroller = nullptr;
  fw::Timer* tmrCheckForSolved = nullptr;
  fw::Timer* tmrSound = nullptr;
  fw::Timer* tmrNewPuzzle = nullptr;
  fw::Timer* tmrSolvedAnimation = nullptr;
  AnimationTimer* tmrAnimLevels = nullptr;
  fw::Timer* tmrFullscreenMouseMove = nullptr;
  fw::Timer* tmrAnimDone = nullptr;
  fw::Timer* tmrDisableFastRender = nullptr;
  fw::Timer* tmrWindowResize = nullptr;
  fw::Timer* tmrUpdateLevelPreview = nullptr;

 private:
  // Tests read a few private members through it.
  friend struct WinGameAccess;
  // The timers, owned; made by the control table.
  std::vector<std::unique_ptr<fw::Timer>> timers_;
  template <class T = fw::Timer>
  T* MakeTimer(int32_t period);

  // ======== Start-up, shut-down and the window's own events ========
 public:
  void Event_Open() override;
  void Event_Activate() override;
  void Event_Deactivate() override;
  bool Event_MouseDown(int x, int y) override;
  void Event_MouseMove(int x, int y) override;
  void Event_Close() override;
  void tmrStartupSetup_Action();

 private:
  bool startupDone_ = false;
  std::unique_ptr<FrameworkBoundsWindow> boundsAdapter_;

  // ======== Layout, backdrop and resizing ========
 public:
  void Event_Paint(fw::Graphics& g, const std::vector<fw::Rect>& areas) override;
  void Event_Resized() override;
  void Event_Resizing() override;
  void BuildBackdrops();
  void tmrAnimDone_Action();
  void tmrDisableFastRender_Action();
  void tmrWindowResize_Action();

 protected:
  fw::PicturePtr pBack;
  void AlignBoard();

 private:
  bool bResizing = false;
  fw::PicturePtr pBackGameHighlight;
  // The beam polygon the backdrop was built for.
  std::vector<int32_t> lastBeam_;

  // ======== Menus and full screen ========
 public:
  fw::MenuItem* FileNew();
  fw::MenuItem* FileFullscreen();
  fw::MenuItem* FileAbout();
  void AddMenuHandlers() override;
  bool _FileNew_Action();
  bool _FileAbout_Action();
  bool _FileFullscreen_Action();
  void SetFullscreen(bool on);
  void cGrowHandle_Open();
  bool cGrowHandle_MouseDown(int32_t x, int32_t y);
  void cGrowHandle_MouseDrag(int32_t x, int32_t y);
  void tmrFullscreenMouseMove_Action();

 private:
  // The full-screen notifications of the game window (the observer the
  // window hands its steps to).
  static void FullScreenStep(fw::FullScreenTransition step);
  // A desktop full-screen change asked for and not yet reported.
  bool fullScreenRequestPending_ = false;
  int32_t fullScreenRequestTick_ = 0;
  // Ends a request the window manager did not answer in time (the setting
  // then follows the real state); True while one is still awaited.
  bool SettleFullScreenRequest();
  // One step of a grow-handle resize: the corner follows the pointer.
  void GrowHandleResizeStep();

  // ======== New puzzle and slide-in ========
 public:
  std::unique_ptr<PuzzleObject> pBoardPuzzle;
  std::unique_ptr<PuzzleObject> pPiecePuzzle;
  void NewPuzzle(bool startup, const std::string& puzzleText);
  void tmrNewPuzzle_Action();

 private:
  std::string sNewPuzzleData;
  // A new puzzle asked for while an animation loop ran; it starts once the
  // loop ends.
  bool newPuzzleDeferred_ = false;
  std::string deferredPuzzleText_;
  void SlideInPuzzle(const fw::PicturePtr& oldBoard, const fw::PicturePtr& oldPiece);

  // ======== Animation loops and cross-fades ========
 public:
  bool bAnimating = false;
  void CrossFadeSetup();
  void CrossFadeAnimate();
  int32_t AnimationLoopsRunning() const { return animationLoops_; }

 private:
  fw::PicturePtr pCrossFadeTemp;
  // A cross-fade's loop runs now.
  bool crossFadeRunning_ = false;
  bool DoingAnimation();
  // Animation loops (slide-in, cross-fade) running now. Kept apart from
  // bAnimating, which the animation tail timer may clear while a loop runs.
  int32_t animationLoops_ = 0;
  void BeginAnimationLoop();
  void EndAnimationLoop();
  // One pass of an animation loop after a frame: the frame shown, events
  // handled. False when the window has closed meanwhile.
  bool PresentAnimationFrame();
  // A picture for the board's look at its device pixels, within the screens'
  // size (the cross-fade's two ends).
  fw::PicturePtr CreateBoardLookPicture();

  // ======== Board drawing and the info line ========
 public:
  int32_t iWinPhrase = 0;
  void cCurrentPiece_Paint(fw::Graphics& g);
  void cGameBoard_Paint(fw::Graphics& g);
  void UpdateInfo();
  void DrawGameBoard(fw::Graphics* g, bool noFastRender);

 private:
  fw::PicturePtr pBoardBlur;
  int32_t gameBoard_RetinaMultiple = 0;
  void DrawBoardInto(fw::Graphics& g);
  void DrawBoardLook(fw::Graphics& g, bool paused);
  // The paused board as drawn (blurred picture, frame, veil, texts) at the
  // device size of its last drawing: later drawings of the same pause copy
  // it. Dropped with pBoardBlur.
  fw::PicturePtr pausedLook_;

  // ======== Board moves: pointer, wheel and keys ========
 public:
  int32_t MouseDownX = 0, MouseDownY = 0;
  int32_t MouseDownSlideX = 0, MouseDownSlideY = 0;
  int32_t QueueDeltaX = 0, QueueDeltaY = 0;
  int32_t LastMouseY = 0, LastMouseX = 0;
  int32_t MouseDownTick = 0;
  int32_t iKeyboardScrollerX = 0, iKeyboardScrollerY = 0;
  std::string sKeyDownBuffer;
  bool cGameBoard_MouseDown(int32_t x, int32_t y);
  void cGameBoard_MouseEnter();
  void tmrMouseMove_Action();
  void tmrMouseWheel_Action();
  void tmrKeyboardScroller_Action();
  bool Event_KeyDown(const std::string& key) override;
  bool Event_MouseWheel(int x, int y, int deltaX, int deltaY) override;

 private:
  int32_t keyboardScrollerSkipped = 0;
  // Sets both slides of the board and adds the straight distance moved,
  // refreshes the info line and draws the board at once.
  void ApplyBoardMove(int32_t h, int32_t v);

  // ======== Solved test, the solve and the solved animation ========
 public:
  bool bIsPuzzleSolved = false;
  double dNewGamePulse = 0;
  double dPulseDirection = 0;
  double dSolvePulse = 0, dSolvePulseDirection = 0;
  int32_t iPulseCount = 0;
  bool IsHighscore = false;
  void btnNew_Action();
  void btnNew_PaintBuffer(fw::Graphics& g);
  void btnNew_NeedIcon(int32_t retinaMultiple);
  void tmrPulse_Action();
  void tmrCheckForSolved_Action();
  void tmrSolvedAnimation_Action();
  bool IsPuzzleSolved();
  void CheckForSolvedNow();
  void NewButton_Reset();
  void CheckForSolved();
  void StartPulse();

 private:
  friend struct BoardPlayAccess;
  // Every call of CheckForSolved and every solve run, counted for tests.
  int32_t solvedTestArmings_ = 0;
  int32_t solvesRun_ = 0;
  // The solve, after a test found the board on the target.
  void RunSolve();
  // The solved game from the snap until it is scored. The solve's fade lets
  // events run, and a quit among them stores no game (it is solved): the
  // close records the pending solve first (SaveState).
  bool solveRecordPending_ = false;
  std::string solveToRecord_;
  // Scores the pending solved game, records its level and rating, once.
  void RecordSolve();

  // ======== The clock and the pause ========
 public:
  bool bButtonPause_IsPaused = false;
  void btnPause_Action();
  void btnPause_NeedIcon(int32_t retinaMultiple);
  void tmrGameClock_Action();
  void NeedClockStart();
  void SetPauseIcon(bool paused);
  bool isGamePaused();
  void GameClockPause();
  void GameClockResume();

 private:
  // A game restored at start-up that no solved test has looked at yet: the
  // first resume tests it, so a board stored on its target is won.
  bool restoredGameUntested_ = false;
  void TestRestoredGameOnResume();

  // ======== Hints ========
 public:
  int32_t iHandAnimStart = 0;
  int32_t HintArrowX1 = 0, HintArrowX2 = 0, HintArrowY1 = 0, HintArrowY2 = 0;
  bool bHandAnimationStartMove = false;
  int32_t iMaxHints = 0;
  void btnHint_Action();
  void btnHint_NeedIcon(int32_t retinaMultiple);
  void tmrHandAnimation_Action();
  void DrawHintArrow(fw::Graphics* g);
  // Takes the hint's hand away before its end (a move of the player's); a
  // hand that was under way reports its end as cut.
  void StopHandAnimation();

 private:
  // Takes the hand away and stops its timer.
  void HideHintHand();
  // The hand canvas shows `picture` as its backdrop at the picture's size.
  void SetHandPicture(const fw::PicturePtr& picture);
  // Centres the hand on the point at `place` along the hint arrow (1 the
  // tail, 0 the head) and shows it.
  void PlaceHintHand(double place);

  // ======== The saved game ========
 public:
  void SaveState();
  bool LoadState();

  // ======== Level browser: the list, its slide and the previews ========
 public:
  bool bNewPuzzleWhenScoreAnimDone = false;
  bool cLevelListContainer_MouseWheel(int32_t x, int32_t y, int32_t deltaX, int32_t deltaY);
  void cLevelListContainer_Paint(fw::Graphics& g, const std::vector<fw::Rect>& areas);
  void scrLevel_ValueChanged();
  void cLevelSelector_ScrollChanged();
  void cLevelSelector_Action();
  void btnLevelList_Action();
  void btnLevelList_NeedIcon(int32_t retinaMultiple);
  void tmrAnimLevels_Action();
  void tmrUpdateLevelPreview_Action();
  void ToggleLevelList();
  void ShowLevelList();
  void UpdateLevelsScrollbar();

 private:
  std::string LastLevelWonKey;
  bool bLevelListSelectNextWhenAnimationDone = false;
  // The slide whose tail (tmrAnimDone) ends now: "list-in" or "list-out",
  // reported in the frame log as the keys are taken again; null for a tail
  // of something else (a resize).
  const char* listSlideEnding_ = nullptr;
  void LoadLevels();
  void LoadLevels_Updater();
  // Places the level list and the game area for the window's present size:
  // at the slide's present step while it runs, in the open layout while the
  // list is shown (the resize handlers call it).
  void PlaceLevelListPanels();

  // ======== The game type selector and the level icon ========
 public:
  void cLevelIcon_Paint(fw::Graphics& g, const std::vector<fw::Rect>& areas);
  void cLevels_Open();
  void cGameTypeLevels_Action();
  fw::PicturePtr cGameTypeLevels_GetIcon(int32_t retinaMultiple);
  void cGameTypeShuffle_Open();
  void cGameTypeShuffle_Action();
  fw::PicturePtr cGameTypeShuffle_GetIcon(int32_t retinaMultiple);
  fw::PicturePtr MakeIcon(const fw::PicturePtr& pic);

 protected:
  fw::PicturePtr pLevelIcon;

 private:
  std::string sNextGameMode;

  // ======== The instructions overlay ========
 public:
  void btnInfo_Action();
  void btnInfo_NeedIcon(int32_t retinaMultiple);
  void cInstructions_Open();
  bool cInstructions_MouseDown(int32_t x, int32_t y);
  void cInstructions_Paint(fw::Graphics& g, const std::vector<fw::Rect>& areas);
  void tmrStartupHideInstructions_Action();
  void ToggleInstructions(bool slow);
  void BuildInstructionsImage(int32_t height);
  // Builds pInstructions when it is missing or was asked for a smaller height.
  void EnsureInstructionsImage(int32_t height);

 private:
  fw::PicturePtr pInstructions;
  // The height pInstructions was asked for; the screens' size may have made
  // it smaller.
  int32_t instructionsAskedHeight_ = 0;

  // ======== The sound slider ========
 public:
  bool bSoundMouseTrigger = false;
  bool cSoundCover_MouseDown(int32_t x, int32_t y);
  void cSound_Paint(fw::Graphics& g, const std::vector<fw::Rect>& areas);
  bool sldSound_MouseDown(int32_t x, int32_t y);
  void sldSound_MouseUp(int32_t x, int32_t y);
  void sldSound_MouseDrag(int32_t x, int32_t y);
  void sldSound_Paint(fw::Graphics& g);
  bool btnSound_MouseDown(int32_t x, int32_t y);
  void btnSound_NeedIcon(int32_t retinaMultiple);
  void tmrSound_Action();
  void CloseSoundSlider();

 protected:
  bool bTimerSetSound = false;
  fw::PicturePtr pSoundSliderBuffer;
  fw::PicturePtr pSoundBackground;
  void RenderSoundSlider();
  void SetSoundFromX(int32_t x);

 private:
  int32_t iSoundSliderX = 0;
  int32_t soundSliderRetinaMultiple = 0;
  // The volume from a slider x (shared by the press and SetSoundFromX).
  void ApplySoundVolumeFromX(int32_t x);
  // The button's icon is older than the volume: closing the panel gives it
  // the new one before it renders the button (a click's press and release
  // may come without a paint in between to ask for it).
  bool soundIconStale_ = false;
  // The window's presses counted at the last poll, and a press inside the
  // window that the poll saw before its event came: it closes the panel at
  // the next poll unless its event did.
  int64_t soundPressesAtPoll_ = 0;
  bool soundPressAwaited_ = false;

  // ======== The developer panel ========
 public:
  bool bLoading = false;
  void popGrad1_Change();
  void popGrad2_Change();
  void popContrast_Change();
  void chkWire_Action();
  void btnDebugScores_Open();
  void btnImport_Action();
  void btnExport_Action();
  void btnDebugLevels_Open();
  void LoadCreatePanel();
  void ShowDebug();

 private:
  void AddRowWithTag(fw::PopupMenu* menu, const std::string& rowText, int32_t tag, int32_t selectTag);
};
