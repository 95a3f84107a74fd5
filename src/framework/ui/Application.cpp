/*
 * Keeps the one current application object, its open windows frontmost first, its menu bar and
 * named menu handlers, and the quit sequence. Windows report through WindowShown, WindowActivated
 * and WindowClosed. Each of these reorders the list and reruns EnableMenuItems, which recomputes
 * AutoEnable items from what handles them. Menu choices and shortcuts end in HandleMenuItem: the
 * front window, then the application's handler, then the built-in Quit. Flags make repeated open,
 * quit, announce and activation calls do nothing.
 */
#include "framework/ui/Application.h"

#include <algorithm>

#include "framework/Files.h"
#include "framework/ui/Backend.h"
#include "framework/ui/Window.h"

#ifndef TESSORA_VERSION_MAJOR
// A build that defines no version numbers reports 0.0.0.
#define TESSORA_VERSION_MAJOR 0
#define TESSORA_VERSION_MINOR 0
#define TESSORA_VERSION_PATCH 0
#endif

namespace fw {
namespace {
// A function-local static is set up on first use, so the pointer exists before any Application is
// constructed.
Application*& CurrentApp() {
  static Application* app = nullptr;
  return app;
}
}  // namespace

// The latest constructed object becomes current; the destructor clears the pointer only if it
// still points here.
Application::Application() { CurrentApp() = this; }

Application::~Application() {
  if (CurrentApp() == this) CurrentApp() = nullptr;
}

Application* Application::Current() { return CurrentApp(); }

// CurrentBackend prints a message and aborts when no backend is installed.
int Application::Run() { return CurrentBackend().Run(*this); }

void Application::DispatchOpen() {
  if (opened_) return;
  opened_ = true;
  Event_Open();
}

void Application::Quit(int exitCode, QuitCause cause) {
  // quitting_ is set before the windows close, so a window's Close that calls Quit again returns
  // at once.
  if (quitting_) return;
  quitting_ = true;
  quitCause_ = cause;
  exitCode_ = exitCode;
  AnnounceQuit();
  // Each window's Close runs before the application's own, so that what the
  // windows store on closing is in place when the application saves.
  std::vector<Window*> open = windows_;
  // The loop runs over a copy because closing a window removes it from windows_ through
  // WindowClosed.
  for (Window* w : open)
    if (!w->IsClosed()) w->Close();
  // A window whose own Close asked for the quit is still listed: it leaves
  // the screen now, not after the application has written its files.
  for (Window* w : std::vector<Window*>(windows_)) w->Hide();
  if (!closeRaised_) {
    closeRaised_ = true;
    Event_Close();
  }
  // The loop stops with exitCode_ as Event_Close left it, since SetExitCode may change it there.
  // Without a backend, Quit still closes windows and raises the events.
  if (HasBackend()) CurrentBackend().StopLoop(exitCode_);
}

void Application::AnnounceQuit() {
  if (quitAnnounced_) return;
  quitAnnounced_ = true;
  if (HasBackend()) CurrentBackend().QuitStarted();
}

void Application::DoEvents(int) { CurrentBackend().DoEvents(); }

int Application::MajorVersion() { return TESSORA_VERSION_MAJOR; }
int Application::MinorVersion() { return TESSORA_VERSION_MINOR; }
int Application::BugVersion() { return TESSORA_VERSION_PATCH; }
std::filesystem::path Application::ExecutableFile() { return fw::ExecutableFile(); }
std::filesystem::path Application::ResourcesFolder() { return fw::ResourcesFolder(); }

void Application::SetMenuBar(std::shared_ptr<MenuBar> bar) {
  menuBar_ = std::move(bar);
  EnableMenuItems();
  if (HasBackend()) CurrentBackend().MenuBarChanged(*this);
}

MenuItem* Application::FindMenuItem(const std::string& name) const {
  return menuBar_ ? menuBar_->Find(name) : nullptr;
}

void Application::AddMenuHandler(const std::string& itemName, std::function<bool()> handler) {
  menuHandlers_[itemName] = std::move(handler);
  EnableMenuItems();
}

bool Application::HandleMenuItem(const std::string& itemName) {
  // The frontmost window goes first. An application handler that returns false falls through to
  // the Quit-kind check.
  if (!windows_.empty() && windows_.front()->HandleMenuItem(itemName)) return true;
  auto it = menuHandlers_.find(itemName);
  if (it != menuHandlers_.end() && it->second && it->second()) return true;
  MenuItem* item = FindMenuItem(itemName);
  if (item && item->ItemKind() == MenuItem::Kind::Quit) {
    Quit(0);
    return true;
  }
  return false;
}

bool Application::HandleShortcut(const std::string& key, const Modifiers& mods) {
  if (!menuBar_) return false;
  Shortcut s{key, mods};
  // A single lowercase letter is upper-cased before lookup, so "s" with Ctrl matches a shortcut
  // stored as "S"; longer keys are unchanged.
  if (s.Key.size() == 1 && s.Key[0] >= 'a' && s.Key[0] <= 'z') s.Key[0] = static_cast<char>(s.Key[0] - 'a' + 'A');
  MenuItem* item = menuBar_->FindByShortcut(s);
  if (!item) return false;
  EnableMenuItems();
  if (!item->Enabled) return false;
  // The item's handler result is not used: a found, enabled item counts as taken.
  HandleMenuItem(item->Name());
  return true;
}

bool Application::MenuItemHandled(const MenuItem& item) const {
  // Quit and About count as handled because HandleMenuItem or the framework provides them.
  if (item.ItemKind() == MenuItem::Kind::Quit || item.ItemKind() == MenuItem::Kind::About) return true;
  if (!windows_.empty() && windows_.front()->HasMenuHandler(item.Name())) return true;
  auto it = menuHandlers_.find(item.Name());
  return it != menuHandlers_.end() && it->second;
}

void Application::EnableMenuItems() {
  std::function<void(MenuItem&)> apply = [&](MenuItem& item) {
    // Separators are skipped; any item with children stays enabled. Recursion reaches children
    // even under items without AutoEnable.
    if (item.AutoEnable && !item.IsSeparator()) item.Enabled = !item.Items().empty() || MenuItemHandled(item);
    for (const auto& child : item.Items()) apply(*child);
  };
  // A bar shared by several windows or the application is collected once and applied once.
  std::vector<MenuBar*> bars;
  if (menuBar_) bars.push_back(menuBar_.get());
  for (Window* w : windows_)
    if (MenuBar* b = w->GetMenuBar().get(); b && std::find(bars.begin(), bars.end(), b) == bars.end()) bars.push_back(b);
  for (MenuBar* b : bars) apply(*b);
}

Window* Application::WindowAt(int index) const {
  if (index < 0 || index >= WindowCount()) return nullptr;
  return windows_[index];
}

bool Application::ProcessVisible() const { return CurrentBackend().ProcessVisible(); }

void Application::DispatchActivate(bool active) {
  // The application starts inactive, so a first DispatchActivate(false) raises nothing.
  if (active == active_) return;
  active_ = active;
  if (active)
    Event_Activate();
  else
    Event_Deactivate();
}

void Application::WindowShown(Window& w) {
  // A newly shown window goes to the front; one already listed keeps its place.
  if (std::find(windows_.begin(), windows_.end(), &w) == windows_.end()) windows_.insert(windows_.begin(), &w);
  EnableMenuItems();
}

void Application::WindowActivated(Window& w) {
  auto it = std::find(windows_.begin(), windows_.end(), &w);
  // A window not in the list is ignored and no re-enabling happens.
  if (it == windows_.end()) return;
  windows_.erase(it);
  windows_.insert(windows_.begin(), &w);
  EnableMenuItems();
}

void Application::WindowClosed(Window& w) {
  // If the window is not listed, remove returns the end and nothing changes.
  auto it = std::remove(windows_.begin(), windows_.end(), &w);
  if (it == windows_.end()) return;
  windows_.erase(it, windows_.end());
  EnableMenuItems();
}

}  // namespace fw
