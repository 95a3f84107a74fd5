// The menu bar: File, Edit and Help, built once.
#include <memory>

#include "app/App.h"
#include "framework/ui/Application.h"

namespace {

// Built on the first MenuBar1 call and shared with every caller. ResetMenuBar1 drops it, so the
// next call builds a fresh one.
std::shared_ptr<fw::MenuBar> bar;

using Kind = fw::MenuItem::Kind;

// A top-level menu appended to the bar, returned by reference so items can be added to it.
fw::MenuItem& AddMenu(fw::MenuBar& b, const std::string& name, const std::string& text) {
  auto m = std::make_unique<fw::MenuItem>(name, text);
  m->AutoEnable = true;
  m->Visible = true;
  return b.Append(std::move(m));
}

void AddItem(fw::MenuItem& menu, const std::string& name, const std::string& text, const std::string& shortcut = "",
             Kind kind = Kind::Normal) {
  // A text of "-" always makes a separator, whatever kind is passed.
  auto item = std::make_unique<fw::MenuItem>(name, text, shortcut, text == "-" ? Kind::Separator : kind);
  item->AutoEnable = true;
  item->Visible = true;
  menu.Append(std::move(item));
}

// Items appear in call order, separators included; Quit and About carry their own kinds.
void Untitled0(fw::MenuBar& b) {
  fw::MenuItem& file = AddMenu(b, "FileMenu", "&File");
  AddItem(file, "FileNew", "New Game", "Cmd+N");
  AddItem(file, "FileFullscreen", "Fullscreen", "Cmd+F");
  AddItem(file, "UntitledSeparator0", "-");
  AddItem(file, "FileCloseWindow", "Close Window", "Cmd+W");
  AddItem(file, "FileQuit", "&Quit", "Cmd+Q", Kind::Quit);
  AddItem(file, "FileAbout", "About Tessora", "", Kind::About);
  AddItem(file, "UntitledSeparator", "-");
}

void Untitled1(fw::MenuBar& b) {
  fw::MenuItem& edit = AddMenu(b, "EditMenu", "&Edit");
  AddItem(edit, "EditUndo", "&Undo", "Cmd+Z");
  AddItem(edit, "UntitledMenu1", "-");
  AddItem(edit, "EditCut", "Cu&t", "Cmd+X");
  AddItem(edit, "EditCopy", "&Copy", "Cmd+C");
  AddItem(edit, "EditPaste", "&Paste", "Cmd+V");
  AddItem(edit, "EditClear", "&Delete");
  AddItem(edit, "UntitledMenu0", "-");
  AddItem(edit, "EditSelectAll", "Select &All", "Cmd+A");
}

void Untitled2(fw::MenuBar& b) {
  fw::MenuItem& help = AddMenu(b, "HelpMenu", "Help");
  AddItem(help, "HelpHomepage", "Website...");
  AddItem(help, "HelpFeedback", "Feedback...");
  AddItem(help, "UntitledSeparator2", "-");
  AddItem(help, "HelpFacebook", "Share on Facebook...");
}

}  // namespace

// Every call shares one bar; the three menus are built only while bar is empty, in File, Edit,
// Help order.
std::shared_ptr<fw::MenuBar> MenuBar1() {
  if (!bar) {
    bar = std::make_shared<fw::MenuBar>();
    Untitled0(*bar);
    Untitled1(*bar);
    Untitled2(*bar);
  }
  return bar;
}

void ResetMenuBar1() { bar.reset(); }

// Looks the item up by name in the shared bar, building the bar first if needed.
fw::MenuItem* FileFullscreen() { return MenuBar1()->Find("FileFullscreen"); }
