#include "app/App.h"

#include <cstdio>

#include "app/GameWindow.h"
#include "app/DesktopFullScreen.h"
#include "app/WebAddresses.h"
#include "app/WindowBoundsAdapter.h"
#include "framework/Notifier.h"
#include "framework/Signals.h"
#include "framework/ui/Dialogs.h"
#include "framework/ui/System.h"
#include "puzzle/CacheFileWriter.h"
#include "puzzle/CacheModule.h"
#include "records/MyWindowManager.h"
#include "records/Preferences.h"

App::App() {
  saveWatch_.SetPeriod(kSaveWatchMs);
  saveWatch_.Action = [this] { saveWatch_Action(); };
  SetMenuBar(MenuBar1());
  AddMenuHandler("FileCloseWindow", [this] { return _FileCloseWindow_Action(); });
  AddMenuHandler("HelpFeedback", [this] { return _HelpFeedback_Action(); });
  AddMenuHandler("HelpHomepage", [this] { return _HelpHomepage_Action(); });
  AddMenuHandler("HelpFacebook", [this] { return _HelpFacebook_Action(); });
}

App::~App() = default;

App* GetApp() { return dynamic_cast<App*>(fw::Application::Current()); }

void App::Event_Open() {
  // One game per player: two games would each write their records over the
  // other's at quit. With a session bus a second start never comes here
  // (the running game takes it over and comes to the front); without one,
  // the lock on the settings folder tells. A game that is quitting is
  // waited for, however long its writes take: this start is the game then.
  const std::filesystem::path prefs = Preferences::GetPrefFile(true);
  fw::FolderLock::Outcome locked = fw::FolderLock::Outcome::kFailed;
  if (!prefs.empty()) {
    // This start holds nothing and has written nothing while it waits: a
    // termination signal ends it at once.
    fw::TerminationEndsProcess whileWaiting;
    locked = instanceLock_.Lock(prefs.parent_path(), kInstanceLockWait);
  }
  if (locked == fw::FolderLock::Outcome::kBusy) {
    anotherGameRuns_ = true;
    fw::MessageBox("Tessora is already running.");
    Quit(0);
    return;
  }
  // The lock keeps the other games of this computer out of the settings
  // folder, and only where it lies in the folder itself: then this game
  // alone clears what killed writes left there. It proves nothing about
  // games of other computers, or those that reach the folder by another
  // path whose locks are kept apart (a network home that locks on each
  // computer only): every save looks at the settings file before it
  // replaces it, whatever this lock says.
  const bool alone = instanceLock_.HeldIn() == fw::FolderLock::Place::kFolder;
  Preferences::SetSoleWriter(alone);
  CacheFileWriter::SetSoleWriter(alone);
  InstallWindowBoundsAdapters();
  if (DesktopFullScreen::Offered()) {
    // The desktop's own full-screen key.
    if (fw::MenuItem* item = FileFullscreen()) item->SetKeyboardShortcut("F11");
  }
  CacheModule::MultiKeys_Load();
  Preferences::Load();
  TellUnreadSettings();

  // Ctrl and Alt held at launch (their state now, not a key event).
  if (fw::Keyboard::AsyncCommandKey() && fw::Keyboard::AsyncOptionKey()) {
    fw::MessageDialog d;
    d.Message = "Clear Caches?";
    d.ActionButton.Caption = "Clear";
    d.CancelButton.Visible = true;
    if (d.ShowModal() == &d.ActionButton) {
      CacheModule::deleteEntireFolder(CacheModule::getCacheFolder(false), false);
    }
  }

  winGame::Get().Show();
}

void App::Event_Close() {
  // A start that found another game running read nothing and writes nothing.
  if (anotherGameRuns_) return;
  SaveProgressForQuit();
  // A quit that could not save says so in its exit status too.
  if (quitSaveFailed_) SetExitCode(1);
  CacheModule::MultiKeys_Store(true);
  CacheFileWriter::Flush();
}

void App::TellUnreadSettings() {
  const std::optional<Preferences::UnreadFile> unread = Preferences::UnreadAtLoad();
  if (!unread) return;
  const std::string file = unread->file.string();
  const std::string reason = Preferences::ReadFailureInPlainWords(unread->error);
  std::string text;
  if (unread->savesFail) {
    // Nothing a save can replace: every save fails until the player mends it.
    const bool circle = unread->error == std::errc::too_many_symbolic_link_levels;
    text = "Tessora could not read your settings file " + file + ": " + reason +
           ".\n\nTessora starts without your records (your scores, stars and settings) and leaves " +
           (circle ? "the link" : "what stands there") + " as it is: it cannot save your progress until " +
           (circle ? "the link is mended." : "that is moved away.");
  } else {
    text = unread->readInPart
               ? "Tessora could read only part of your settings file " + file + ": " + reason +
                     ".\n\nTessora starts with the records it could read and without the rest."
               : "Tessora could not read your settings file " + file + ": " + reason +
                     ".\n\nTessora starts without the records it holds (your scores, stars and settings).";
    text += " The file itself is kept: when Tessora first saves, it is kept under a backup name beside it.";
  }
  fw::MessageBox(text);
}

void App::SaveProgressSoon() {
  Preferences::SaveSoon();
  saveWatch_.SetMode(fw::Timer::kModeSingle);
}

void App::saveWatch_Action() {
  // Both at one moment: a write that ends after this look is still pending in it.
  const Preferences::BackgroundSaves saves = Preferences::TakeBackgroundSaves();
  if (saves.finished) TellSaveOutcome(*saves.finished, false);
  if (saves.pending) saveWatch_.SetMode(fw::Timer::kModeSingle);
}

void App::SaveProgressForQuit() {
  if (anotherGameRuns_ || savedForQuit_) return;
  savedForQuit_ = true;
  // A start from now on is neither handed over to this game nor told that
  // it runs: it waits for the writes below and then is the game.
  AnnounceQuit();
  instanceLock_.BeginLeaving();
  saveWatch_.SetMode(fw::Timer::kModeOff);
  // The windows leave the screen first: the write below runs on this
  // thread and may wait up to a minute for another game's lock beside the
  // file, and a window that draws nothing meanwhile looks hung. What the
  // write ends with is told afterwards, in a message of its own.
  for (int i = 0; i < WindowCount(); ++i)
    if (fw::Window* w = WindowAt(i)) w->Hide();
  // After the background writes asked for before, superseding their
  // outcomes (a failed one too); the bytes of one that landed are not
  // written again.
  const Preferences::SaveOutcome outcome = Preferences::Save();
  quitSaveFailed_ = !outcome.written;
  // The writes of the records have ended: a game started from now on may
  // take the settings folder, without waiting for the player to answer the
  // message below or for this game's picture cache (whose files are each
  // replaced whole, without clearing what other games' writes left).
  CacheFileWriter::SetSoleWriter(false);
  instanceLock_.Unlock();
  TellSaveOutcome(outcome, true);
}

void App::TellSaveOutcome(const Preferences::SaveOutcome& outcome, bool atQuit) {
  const bool bySignal = atQuit && CauseOfQuit() == QuitCause::kSignal;
  if (!outcome.keptUnread.empty()) {
    const std::optional<Preferences::UnreadFile> unread = Preferences::UnreadAtLoad();
    std::string text = std::string("The settings file that Tessora ") +
                       (unread && unread->readInPart ? "could read only in part" : "could not read") +
                       " at start is kept in " + outcome.keptUnread.string();
    text += outcome.written ? "; " + outcome.file.string() + " now holds this game's progress." : ".";
    if (bySignal) {
      std::fprintf(stderr, "tessora: %s\n", text.c_str());
    } else {
      fw::MessageBox(text);
    }
  }
  if (!outcome.keptAside.empty()) {
    const bool one = outcome.keptAside.size() == 1;
    std::string kept;
    for (size_t i = 0; i < outcome.keptAside.size(); ++i) {
      if (i > 0) kept += i + 1 == outcome.keptAside.size() ? " and " : ", ";
      kept += outcome.keptAside[i].string();
    }
    // What changed it is not known: a game of another computer or of another
    // path to the folder, a sync tool, the player's editor.
    std::string text = std::string("Your settings file was changed ") + (one ? "" : "several times ") +
                       "by something other than this game while it ran (another Tessora game on a shared home, a "
                       "sync tool, an editor).\n\nWhat it held " + (one ? "" : "each time ") + "is kept in " + kept;
    text += outcome.written ? "; " + outcome.file.string() + " now holds this game's progress." : ".";
    if (bySignal) {
      std::fprintf(stderr, "tessora: %s\n", text.c_str());
    } else {
      fw::MessageBox(text);
    }
  }
  if (outcome.written) {
    toldFailure_.reset();
    return;
  }
  // Behind a link, the file the write was for is the one where it failed.
  std::string where;
  if (!outcome.linkTarget.empty()) {
    where = " to " + outcome.linkTarget.string() + " (reached through the link " + outcome.file.string() + ")";
  } else if (!outcome.file.empty()) {
    where = " to " + outcome.file.string();
  }
  const std::string reason = Preferences::FailureInPlainWords(outcome.error);
  if (bySignal) {
    std::fprintf(stderr, "tessora: could not save your progress%s: %s\n", where.c_str(), reason.c_str());
    return;
  }
  // During play one message per cause; the quit always tells what it loses.
  if (!atQuit && toldFailure_ == outcome.error) return;
  toldFailure_ = outcome.error;
  std::string text = "Tessora could not save your progress" + where + ": " + reason + ".\n\n";
  if (!atQuit) {
    text += "You can go on playing: Tessora tries again at your next solve and when you quit.";
  } else if (Preferences::WrittenInThisRun()) {
    text += "What you achieved since the last save is lost.";
  } else {
    text += "Nothing could be saved since you started Tessora: what you achieved since then is lost.";
  }
  fw::MessageBox(text);
}

void App::Event_Activate() { MyWindowManager::CheckDisplayChange(); }

bool App::_FileCloseWindow_Action() {
  if (WindowCount() > 0) {
    if (fw::Window* w = WindowAt(0)) w->Close();
  }
  return true;
}

bool App::_HelpFeedback_Action() {
  ShowAddress(WebAddresses::ContactForm());
  return true;
}

bool App::_HelpHomepage_Action() {
  ShowAddress(WebAddresses::ProductPage());
  return true;
}

bool App::_HelpFacebook_Action() {
  ShareOnFacebook();
  return true;
}

bool App::Visible() { return ProcessVisible(); }

void App::ShareOnFacebook() { ShowAddress(WebAddresses::SharePage()); }

void App::ShowAddress(const std::string& url) {
  if (fw::ShowURL(url)) return;
  // No browser took it (none installed, no desktop to hand it to): the
  // player can still open it by hand.
  fw::MessageBox("Tessora could not open " + url +
                 " in a web browser.\n\nTo visit it, open that address in a browser yourself.");
}
