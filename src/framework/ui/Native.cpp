/*
 * Holds the state of the native controls. Each setter stores its value and then calls Changed,
 * which tells the backend's peer to update when one is attached. User-facing events (Action,
 * Change) are raised only after the new state is stored. Buttons turn a press released on them
 * into Click, check boxes keep a three-valued state, and popup menus keep tagged rows and a
 * selected index.
 */
#include "framework/ui/Native.h"

#include "framework/ui/Backend.h"
#include "framework/ui/Window.h"

namespace fw {

NativeControl::NativeControl(std::string name) : Control(std::move(name)) {}
NativeControl::~NativeControl() = default;

void NativeControl::SetTextFont(std::string font) {
  textFont_ = std::move(font);
  Changed();
}

void NativeControl::SetTextSize(double size) {
  textSize_ = size;
  Changed();
}

void NativeControl::SetBold(bool bold) {
  bold_ = bold;
  Changed();
}

void NativeControl::SetPeer(std::unique_ptr<NativePeer> peer) {
  peer_ = std::move(peer);
  Changed();
}

void NativeControl::Changed() {
  if (peer_) peer_->Update();
}

void NativeButton::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  Changed();
}

bool NativeButton::Event_MouseDown(int x, int y) {
  // Returning true makes the window capture the pointer for this control, so the matching release
  // reaches Event_MouseUp even when it happens outside the control.
  NativeControl::Event_MouseDown(x, y);
  return true;
}

void NativeButton::Event_MouseUp(int x, int y) {
  NativeControl::Event_MouseUp(x, y);
  // A release at control coordinates that lies on the control.
  if (Visible() && Enabled() && VisibleBounds().Contains(Left() + x, Top() + y)) Click();
}

void PushButton::Push() {
  if (Enabled()) Event_Action();
}

void CheckBox::SetState(int state) {
  // Values outside 0 to 2 become 0. Setting the current state again raises no Action.
  if (state < 0 || state > 2) state = 0;
  if (state == state_) return;
  state_ = state;
  Changed();
  Event_Action();
}

Color CheckBox::CaptionColor() const {
  const Window* w = TrueWindow();
  // With no window, or no back colour, white is assumed, so the caption is black.
  const Color back = w && w->HasBackColor() ? w->BackColor() : 0xFFFFFF;
  const int r = (back >> 16) & 0xFF, g = (back >> 8) & 0xFF, b = back & 0xFF;
  // Perceived brightness (ITU-R BT.601 weights), 0 to 255 000.
  const int brightness = 299 * r + 587 * g + 114 * b;
  // For example, back colour 0x336699 gives 299*51 + 587*102 + 114*153 = 92565. That is below
  // 128000, so the caption is white.
  return brightness < 128000 ? 0xFFFFFF : 0x000000;
}

void PopupMenu::AddRow(std::string text) { AddRow(std::move(text), 0); }

void PopupMenu::AddRow(std::string text, int32_t tag) {
  rows_.push_back(Row{std::move(text), tag});
  Changed();
}

void PopupMenu::DeleteAllRows() {
  rows_.clear();
  listIndex_ = -1;
  Changed();
}

void PopupMenu::SetListIndex(int index) {
  // -1 is accepted and clears the selection. Setting the same index again raises no Change.
  if (index < -1 || index >= ListCount()) return;
  if (index == listIndex_) return;
  listIndex_ = index;
  Changed();
  Event_Change();
}

std::string PopupMenu::List(int row) const {
  if (row < 0 || row >= ListCount()) return "";
  return rows_[row].text;
}

int32_t PopupMenu::RowTag(int row) const {
  if (row < 0 || row >= ListCount()) return 0;
  return rows_[row].tag;
}

void PopupMenu::SetRowTag(int row, int32_t tag) {
  if (row < 0 || row >= ListCount()) return;
  rows_[row].tag = tag;
}

void Label::SetText(std::string text) {
  text_ = std::move(text);
  Changed();
}

void Label::SetTextColor(Color c) {
  textColor_ = c;
  Changed();
}

void Label::SetTextAlign(int align) {
  textAlign_ = align;
  Changed();
}

}  // namespace fw
