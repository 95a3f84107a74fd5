// The native controls of the developer panel: real toolkit widgets above the
// window's drawn controls (always above every canvas), with a model here that
// the backend's NativePeer mirrors. The backend calls the user-side entry
// points (PopupMenu::SetListIndex, NativeButton::Click) when the user works
// the widget.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/Core.h"
#include "framework/ui/Control.h"

namespace fw {

class NativePeer;

class NativeControl : public Control {
 public:
  explicit NativeControl(std::string name = "");
  ~NativeControl() override;
  bool IsNative() const override { return true; }
  // A native widget lies above every drawn control; while a canvas created
  // after it (stacked above it in the layout) paints over it, the widget is
  // hidden so that it never shows through. A container that paints nothing
  // (Canvas::Paints) leaves it shown.
  bool ShownOnScreen() const { return Visible() && !covered_; }
  bool CoveredByDrawnControl() const { return covered_; }
  // While a shown canvas created after it that takes presses
  // (Canvas::TakesPresses) lies over any part of it, the widget takes no
  // press anywhere: the pointer passes through it to the drawn controls
  // beneath, and the canvas takes the press where it lies. The widget may
  // stay shown (a canvas that paints nothing leaves it shown).
  bool TakesPresses() const { return ShownOnScreen() && Enabled() && !underPressingCanvas_; }
  bool UnderPressingCanvas() const { return underPressingCanvas_; }

  // Text style; each setter updates the widget.
  const std::string& TextFont() const { return textFont_; }
  void SetTextFont(std::string font);
  double TextSize() const { return textSize_; }  // 0: the toolkit's default
  void SetTextSize(double size);
  bool Bold() const { return bold_; }
  void SetBold(bool bold);

  // For backends.
  NativePeer* Peer() const { return peer_.get(); }
  void SetPeer(std::unique_ptr<NativePeer> peer);

 protected:
  // Tells the widget that the model changed.
  void Changed();
  void StateChanged() override { Changed(); }

 private:
  friend class Window;
  bool covered_ = false;
  bool underPressingCanvas_ = false;
  std::string textFont_ = "System";
  double textSize_ = 0;
  bool bold_ = false;
  std::unique_ptr<NativePeer> peer_;
};

// What a push button and a check box share: a caption, the Action event, and
// the click. A click comes from the toolkit's widget (the backend calls Click)
// or from a press that reaches the control through the window (where the
// backend leaves presses to the model, as the headless one does): released on
// the control it is a click, as the toolkit's button takes it.
class NativeButton : public NativeControl {
 public:
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  std::function<void()> Action;
  virtual void Event_Action() {
    if (Action) Action();
  }
  // The user clicked the control: a push button pushes, a check box turns on
  // or off.
  virtual void Click() = 0;
  bool Event_MouseDown(int x, int y) override;
  void Event_MouseUp(int x, int y) override;

 protected:
  explicit NativeButton(std::string name) : NativeControl(std::move(name)) {}

 private:
  std::string caption_;
};

class PushButton : public NativeButton {
 public:
  explicit PushButton(std::string name = "") : NativeButton(std::move(name)) {}
  int ButtonStyle = 0;
  bool Default = false;
  bool Cancel = false;
  // A push: raises Action when the button is enabled.
  void Push();
  void Click() override { Push(); }
};

class CheckBox : public NativeButton {
 public:
  explicit CheckBox(std::string name = "") : NativeButton(std::move(name)) {}
  bool Value() const { return state_ == 1; }
  // A change of state (by code or by the user) raises Action.
  void SetValue(bool value) { SetState(value ? 1 : 0); }
  int State() const { return state_; }  // 0 unchecked, 1 checked, 2 indeterminate
  void SetState(int state);
  void Click() override { SetValue(!Value()); }
  // The caption stands on the window's own backdrop, so it takes the colour
  // that reads on it: white on a dark back colour, black on a light one (a
  // window without a back colour is white).
  Color CaptionColor() const;

 private:
  int state_ = 0;
};

class PopupMenu : public NativeControl {
 public:
  explicit PopupMenu(std::string name = "") : NativeControl(std::move(name)) {}
  void AddRow(std::string text);
  void AddRow(std::string text, int32_t tag);
  void DeleteAllRows();  // ListIndex becomes -1, without Change
  int ListCount() const { return static_cast<int>(rows_.size()); }
  // The selected row, -1 for none. Setting another row (by code or by the
  // user) raises Change; out-of-range values are ignored.
  int ListIndex() const { return listIndex_; }
  void SetListIndex(int index);
  std::string List(int row) const;  // "" out of range
  int32_t RowTag(int row) const;    // 0 out of range or when the row has none
  void SetRowTag(int row, int32_t tag);
  std::string Text() const { return List(listIndex_); }
  std::function<void()> Change;
  virtual void Event_Change() {
    if (Change) Change();
  }

 private:
  struct Row {
    std::string text;
    int32_t tag = 0;
  };
  std::vector<Row> rows_;
  int listIndex_ = -1;
};

class Label : public NativeControl {
 public:
  explicit Label(std::string name = "") : NativeControl(std::move(name)) {}
  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  Color TextColor() const { return textColor_; }
  void SetTextColor(Color c);
  int TextAlign() const { return textAlign_; }  // 0 left, 1 left, 2 centre, 3 right
  void SetTextAlign(int align);
  bool Multiline = false;
  bool Transparent = true;
  bool Selectable = false;

 private:
  std::string text_;
  Color textColor_ = 0x000000;
  int textAlign_ = 0;
};

}  // namespace fw
