/*
 * Parses shortcut texts and keeps a tree of menu items, in which each item owns its children. Find
 * and FindByShortcut walk that tree depth first, checking a child's own match before its
 * descendants. Edits to an item's text, shortcut or children call Changed, which asks the backend
 * to rebuild the menus only when the item belongs to the current application's menu bar.
 */
#include "framework/ui/Menu.h"

#include <cctype>

#include "framework/Core.h"
#include "framework/ui/Application.h"
#include "framework/ui/Backend.h"

namespace fw {

std::optional<Shortcut> ParseShortcut(const std::string& text) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : text) {
    // Plus and space both split words, and runs of separators yield no empty words, so "Shift +
    // Cmd+Z" gives Shift, Cmd and Z.
    if (c == '+' || c == ' ') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  // "Cmd++" names the plus key itself.
  if (!text.empty() && text.back() == '+' && text.size() >= 2 && text[text.size() - 2] == '+') parts.push_back("+");
  if (parts.empty()) return std::nullopt;
  Shortcut s;
  // Every word but the last must be a modifier. One unknown word, as in "Hyper+K", rejects the
  // whole text.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string& p = parts[i];
    if (TextEquals(p, "cmd") || TextEquals(p, "command") || TextEquals(p, "ctrl") || TextEquals(p, "control"))
      s.Mods.Ctrl = true;
    else if (TextEquals(p, "shift"))
      s.Mods.Shift = true;
    else if (TextEquals(p, "alt") || TextEquals(p, "option") || TextEquals(p, "opt"))
      s.Mods.Alt = true;
    else if (TextEquals(p, "super") || TextEquals(p, "meta"))
      s.Mods.Super = true;
    else
      return std::nullopt;
  }
  s.Key = parts.back();
  // A one-character key is upper-cased so that "cmd+n" and "Cmd+N" parse alike. Named keys such as
  // "F11" keep their case.
  if (s.Key.size() == 1) s.Key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s.Key[0])));
  return s;
}

MenuItem::MenuItem(std::string name, std::string text, std::string shortcut, Kind kind)
    : name_(std::move(name)), text_(std::move(text)), shortcut_(std::move(shortcut)), kind_(kind) {}

void MenuItem::SetText(std::string text) {
  text_ = std::move(text);
  Changed();
}

std::string MenuItem::Caption() const {
  std::string out;
  for (size_t i = 0; i < text_.size(); ++i) {
    // A lone '&' is dropped and "&&" gives one literal '&'. A final '&' vanishes. For example,
    // "Save && &Quit" gives "Save & Quit".
    if (text_[i] == '&') {
      if (i + 1 < text_.size() && text_[i + 1] == '&') {
        out.push_back('&');
        ++i;
      }
      continue;
    }
    out.push_back(text_[i]);
  }
  return out;
}

void MenuItem::SetKeyboardShortcut(std::string shortcut) {
  shortcut_ = std::move(shortcut);
  Changed();
}

MenuItem& MenuItem::Append(std::unique_ptr<MenuItem> item) {
  items_.push_back(std::move(item));
  Changed();
  return *items_.back();
}

MenuItem* MenuItem::Find(const std::string& name) {
  if (name_ == name) return this;
  for (auto& i : items_)
    if (MenuItem* f = i->Find(name)) return f;
  return nullptr;
}

MenuItem* MenuItem::FindByShortcut(const Shortcut& shortcut) {
  for (auto& i : items_) {
    if (!i->shortcut_.empty() && !i->IsSeparator()) {
      auto s = ParseShortcut(i->shortcut_);
      // Each item's text is parsed again on every lookup, and an item whose text does not parse is
      // passed over. A matching item wins over its own children.
      if (s && s->Mods == shortcut.Mods && TextEquals(s->Key, shortcut.Key)) return i.get();
    }
    if (MenuItem* f = i->FindByShortcut(shortcut)) return f;
  }
  return nullptr;
}

void MenuItem::Changed() {
  Application* app = Application::Current();
  // The check compares this item with the first item Find returns for its name, so an item outside
  // the bar, or one sharing a name with an earlier item, asks for no rebuild.
  if (app && HasBackend() && app->GetMenuBar() && app->GetMenuBar()->Find(name_) == this)
    CurrentBackend().MenuBarChanged(*app);
}

}  // namespace fw
