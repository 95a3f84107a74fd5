// The menu bar model. The backend builds the real menus from it (and again
// whenever Backend::MenuBarChanged is called); choosing an item or typing
// its shortcut ends in Application::HandleMenuItem with the item's name.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/ui/System.h"

namespace fw {

// A parsed shortcut: the key (one upper-case letter or digit, or a name
// such as "F11", "Return", "Escape") and its modifiers.
struct Shortcut {
  std::string Key;
  Modifiers Mods;
  bool operator==(const Shortcut&) const = default;
};

// Reads "Cmd+N", "Shift+Cmd+Z", "Ctrl+Alt+F", "Control Command F", "F11".
// Cmd, Command, Ctrl and Control all mean the Ctrl key; Alt and Option the
// Alt key. Nothing for an empty or unreadable text.
std::optional<Shortcut> ParseShortcut(const std::string& text);

class MenuItem {
 public:
  enum class Kind { Normal, Separator, Quit, About };

  MenuItem(std::string name, std::string text, std::string shortcut = "", Kind kind = Kind::Normal);

  const std::string& Name() const { return name_; }
  // The caption; "&" marks the access key and is not shown; "-" is a separator.
  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  std::string Caption() const;  // Text without the "&" marks
  const std::string& KeyboardShortcut() const { return shortcut_; }
  void SetKeyboardShortcut(std::string shortcut);
  Kind ItemKind() const { return kind_; }
  bool IsSeparator() const { return kind_ == Kind::Separator || text_ == "-"; }
  // Whether the item can be chosen. With AutoEnable the framework sets it
  // by its rule (Application::EnableMenuItems); without, the code does.
  bool Enabled = true;
  bool AutoEnable = true;
  bool Visible = true;

  // Submenu items (a menu of the bar is an item with children).
  MenuItem& Append(std::unique_ptr<MenuItem> item);
  const std::vector<std::unique_ptr<MenuItem>>& Items() const { return items_; }
  // This item or the first one below it with the name (depth first).
  MenuItem* Find(const std::string& name);
  // The first item below this one whose shortcut is the given one.
  MenuItem* FindByShortcut(const Shortcut& shortcut);

 private:
  void Changed();
  std::string name_;
  std::string text_;
  std::string shortcut_;
  Kind kind_;
  std::vector<std::unique_ptr<MenuItem>> items_;
};

// The menu bar: its items are the menus.
class MenuBar : public MenuItem {
 public:
  MenuBar() : MenuItem("MenuBar", "") {}
};

}  // namespace fw
