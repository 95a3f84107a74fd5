#include "GameE2e.h"

#include <signal.h>
#include <sstream>
#include <stdlib.h>

#include "framework/Files.h"
#include "records/AchievementManager.h"
#include "records/HighscoreManager.h"
#include "records/MyWindowManager.h"
#include "records/Preferences.h"
#include "support/ProcessState.h"

namespace e2e {

bool Xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return Run(argv).status == 0;
}

char ProcessState(pid_t pid) {
  const std::optional<std::string> stat = fw::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return 0;
  // The command name in parentheses may hold spaces and parentheses itself.
  const size_t paren = stat->rfind(')');
  return paren != std::string::npos && paren + 2 < stat->size() ? (*stat)[paren + 2] : 0;
}

uint32_t PixelAt(const fw::PicturePtr& shot, int x, int y) {
  if (!shot || x < 0 || y < 0 || x >= shot->Width() || y >= shot->Height()) return 0xDEADBEEF;
  return shot->ConstRow(y)[x] & 0xFFFFFF;
}

void KeepScreenshot(const fw::PicturePtr& shot, const std::string& name) {
  if (const char* dir = ::getenv("TESSORA_E2E_SHOTS"); dir && shot) shot->Save(std::filesystem::path(dir) / name);
}

std::filesystem::path TestShotsFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string test =
      info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("outside-a-test");
  const std::filesystem::path folder =
      std::filesystem::path(TESSORA_BINARY).parent_path().parent_path() / "e2e-shots" / test;
  // (One test of a program at a time: the last one that asked.)
  static std::string emptiedFor;
  std::error_code ec;
  if (emptiedFor != test) {
    std::filesystem::remove_all(folder, ec);
    emptiedFor = test;
  }
  std::filesystem::create_directories(folder, ec);
  return folder;
}

std::string KeepPictures(const std::vector<std::pair<std::string, fw::PicturePtr>>& pictures) {
  const std::filesystem::path folder = TestShotsFolder();
  std::string kept;
  for (const auto& [name, picture] : pictures) {
    const std::filesystem::path file = folder / (name + ".png");
    kept += kept.empty() ? "kept: " : ", ";
    kept += picture && picture->Save(file) ? file.string() : file.string() + " (not written)";
  }
  return kept;
}

GameRun::GameRun() : home_("tessora-game-e2e") {}

GameRun::~GameRun() {
  if (child_) {
    // Only what this run started, by its id.
    const std::optional<int> status = WaitForExit();
    if (!status) {
      child_->Signal(SIGKILL);
    } else if (*status != 0) {
      // A game that ended without being checked still ends cleanly, also
      // under the sanitizers (whose leak report makes the status 1).
      ADD_FAILURE() << "the game ended with status " << *status;
    }
  }
}

std::filesystem::path GameRun::PreferencesFile() const {
  return ConfigFolder() / "org.example.Tessora" / "preferences";
}

bool GameRun::Launch(const std::vector<std::string>& extraEnv, const std::vector<std::string>& wrapper) {
  return Start(extraEnv, wrapper) && WaitForWindow();
}

bool GameRun::Start(const std::vector<std::string>& extraEnv, const std::vector<std::string>& wrapper) {
  std::vector<std::string> env{"HOME=" + Home().string(), "XDG_CONFIG_HOME=" + ConfigFolder().string(),
                               "XDG_CACHE_HOME=" + CacheFolder().string(), "SDL_AUDIODRIVER=dummy"};
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<std::string> argv = wrapper;
  argv.push_back(TESSORA_BINARY);
  child_ = std::make_unique<Child>();
  window_.clear();
  return child_->Start(argv, env);
}

std::vector<std::string> SearchWindows(const std::vector<std::string>& criteria) {
  std::vector<std::string> argv{"xdotool", "search", "--onlyvisible", "--all"};
  argv.insert(argv.end(), criteria.begin(), criteria.end());
  RunResult found;
  for (int ask = 0; ask < 3; ++ask) {
    found = Run(argv, std::chrono::seconds(5));
    if (found.status == 0 || !found.out.empty()) break;
  }
  std::vector<std::string> ids;
  std::istringstream in(found.out);
  for (std::string id; std::getline(in, id);)
    if (!id.empty()) ids.push_back(id);
  return ids;
}

std::string FindWindow(const std::vector<std::string>& search, std::chrono::milliseconds timeout) {
  // Asked again until the deadline instead of once with --sync, which an X
  // error ends (GTK makes and drops windows at start-up). Every condition
  // must hold: without that a window of another game with the same title
  // would match.
  std::string id;
  WaitUntil(
      [&] {
        const std::vector<std::string> found = SearchWindows(search);
        if (!found.empty()) id = found.front();
        return !id.empty();
      },
      timeout);
  return id;
}

namespace {

// Whether a window is shown as a dialog; nothing when it has gone (xprop
// then fails).
std::optional<bool> ShownAsDialog(const std::string& window) {
  RunResult r = Run({"xprop", "-id", window, "_NET_WM_WINDOW_TYPE"}, std::chrono::seconds(5));
  if (r.status != 0) return std::nullopt;
  return r.out.find("_NET_WM_WINDOW_TYPE_DIALOG") != std::string::npos;
}

}  // namespace

bool IsDialog(const std::string& window) { return ShownAsDialog(window).value_or(false); }

std::vector<std::string> GameWindowsOf(pid_t pid) {
  std::vector<std::string> windows;
  // A message box answered just now may still be found, and gone when
  // looked at: it is none of them.
  for (const std::string& id : SearchWindows({"--pid", std::to_string(pid), "--name", "^Tessora$"}))
    if (ShownAsDialog(id) == false) windows.push_back(id);
  return windows;
}

std::string FindGameWindow(pid_t pid, std::chrono::milliseconds timeout) {
  std::string id;
  WaitUntil(
      [&] {
        const std::vector<std::string> windows = GameWindowsOf(pid);
        if (!windows.empty()) id = windows.front();
        return !id.empty();
      },
      timeout);
  return id;
}

std::string FindMessageBox(pid_t pid, std::chrono::milliseconds timeout) {
  std::string dialog;
  WaitUntil(
      [&] {
        for (const std::string& id : SearchWindows({"--pid", std::to_string(pid)}))
          if (IsDialog(id)) dialog = id;
        return !dialog.empty();
      },
      timeout);
  return dialog;
}

bool GameRun::WaitForWindow() {
  if (!child_) return false;
  window_ = FindGameWindow(child_->Pid());
  return !window_.empty();
}

fw::Rect GameRun::Frame() { return WindowFrame(window_); }

fw::Rect GameRun::Content(int contentHeight, int scale) {
  fw::Rect f = Frame();
  int content = contentHeight * scale;
  return fw::Rect{f.Left, f.Top + (f.Height - content), f.Width, content};
}

bool GameRun::Keys(const std::vector<std::string>& keys) {
  if (!Xdotool({"windowactivate", "--sync", window_})) return false;
  std::vector<std::string> args{"key", "--delay", "40"};
  args.insert(args.end(), keys.begin(), keys.end());
  return Xdotool(args);
}

bool GameRun::SlowInstructionsKey() {
  if (!child_ || !Xdotool({"windowactivate", "--sync", window_})) return false;
  // The game reads Shift as the zoom begins: in the key's own handler when
  // the key closes the instructions, a tenth of a second later when it
  // pushes the info button, however late a busy machine makes either. Shift
  // stays down until the game reports the zoom begun, with the speed it read.
  child_->ClearLines();
  const bool typed = Xdotool({"keydown", "shift"}) && Xdotool({"key", "i"});
  const std::optional<std::string> begun =
      typed ? child_->WaitForLine("begin instructions-zoom") : std::optional<std::string>();
  const bool released = Xdotool({"keyup", "shift"});
  return released && begun == "begin instructions-zoom slow";
}

int GameRun::VisibleWindows() {
  if (!child_) return 0;
  return static_cast<int>(SearchWindows({"--pid", std::to_string(child_->Pid())}).size());
}

bool GameRun::CloseThroughWindowManager() { return Keys({"alt+F4"}); }

void GameRun::Signal(int sig) {
  if (child_) child_->Signal(sig);
}

std::optional<int> GameRun::WaitForExit() {
  if (!child_) return std::nullopt;
  auto status = child_->WaitForExit();
  if (status) child_.reset();
  return status;
}

StoredSettings GameRun::ReadSettings() const {
  StoredSettings s;
  s.found = std::filesystem::exists(PreferencesFile());
  test_support::ScopedEnv env;
  env.Set("XDG_CONFIG_HOME", ConfigFolder().string());
  test_support::ResetProcessState();
  Preferences::Load();
  s.renderResolution = Preferences::RenderResolution;
  s.runCount = Preferences::RunCount - 1;  // this reading counted itself
  s.fullscreen = Preferences::Fullscreen;
  s.gameMode = Preferences::GameMode;
  s.lastLevelKey = Preferences::LastLevelKey;
  s.gameWindowState = Preferences::GameWindowState;
  s.soundVolume = Preferences::SoundVolume;
  for (size_t i = 0; i < MyWindowManager::sKey.size(); ++i) {
    if (MyWindowManager::sKey[i] == "game") {
      s.gameBounds = fw::Rect{MyWindowManager::iLeft[i], MyWindowManager::iTop[i], MyWindowManager::iWidth[i],
                              MyWindowManager::iHeight[i]};
    }
  }
  s.highscores = static_cast<int>(HighscoreManager::Score.size());
  s.unlocked = AchievementManager::GetUnlockedList();
  test_support::ResetProcessState();
  return s;
}

}  // namespace e2e
