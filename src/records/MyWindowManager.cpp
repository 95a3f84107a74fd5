/*
 * Remembers window rectangles by name and keeps windows inside the available area of their screen.
 * StoreBounds writes the parallel arrays; GetBounds reads them back, clamps the size to the
 * window's limits and then calls CheckWindowBounds. WindowBoundsString and WindowBoundsFromString
 * carry the arrays through a text form. Screen checks depend on SetScreens: while no screen list
 * is set, CheckWindowBounds leaves windows alone and GetScreenForWindow answers 0.
 * CheckDisplayChange compares each screen's available rectangle with the one it saw last and
 * rechecks every window of SetWindows when anything differs.
 */
#include "records/MyWindowManager.h"

#include <algorithm>
#include <limits>

#include "framework/Core.h"
#include "records/DesktopFullScreenQuery.h"

namespace MyWindowManager {
namespace {

// Space between the top of a screen's available area and a window's top.
constexpr int32_t kTitleBarAllowance = 22;

// These point at lists owned elsewhere, which must outlive the time they are set here.
const ScreenList* gScreens = nullptr;
const WindowList* gWindows = nullptr;

std::string WindowKey(const std::string& name) {
  std::string key = name;
  // Blanks separate the fields of the bounds string, so "Game Window" is stored as "Game_Window".
  std::replace(key.begin(), key.end(), ' ', '_');
  return key;
}

// The first match wins, so an entry that WindowBoundsFromString appends under an existing key is
// never read.
int FindKey(const std::string& key) {
  for (size_t i = 0; i < sKey.size(); ++i) {
    if (fw::TextEquals(sKey[i], key)) return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::string> SplitAt(const std::string& s, char separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    // This always yields at least one field: "" gives {""}, and "a,,b" gives three fields.
    size_t end = s.find(separator, start);
    if (end == std::string::npos) {
      fields.push_back(s.substr(start));
      return fields;
    }
    fields.push_back(s.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

void SetScreens(const ScreenList* screens) { gScreens = screens; }
void SetWindows(const WindowList* windows) { gWindows = windows; }

void StoreBounds(BoundsWindow* w, const std::string& name) {
  if (w == nullptr) return;
  std::string key = WindowKey(name);
  int i = FindKey(key);
  if (i < 0) {
    // All five arrays grow together so that index i names the same window in each.
    sKey.push_back(key);
    iTop.push_back(w->Top());
    iLeft.push_back(w->Left());
    iWidth.push_back(w->Width());
    iHeight.push_back(w->Height());
    return;
  }
  iTop[i] = w->Top();
  iLeft[i] = w->Left();
  iWidth[i] = w->Width();
  iHeight[i] = w->Height();
}

void GetBounds(BoundsWindow* w, const std::string& name, bool /*flag*/) {
  if (w == nullptr) return;
  int i = FindKey(WindowKey(name));
  // The window's own rectangle is the starting point, so an unknown name only gets its current
  // rectangle clamped and kept on screen.
  int32_t left = w->Left(), top = w->Top(), width = w->Width(), height = w->Height();
  if (i >= 0) {
    left = iLeft[i];
    top = iTop[i];
    // A damaged entry without a usable size keeps the window's own size.
    if (iWidth[i] > 0 && iHeight[i] > 0) {
      width = iWidth[i];
      height = iHeight[i];
    }
  }
  // The minimum is applied first and the maximum last, so the maximum wins when the two conflict.
  // A limit of 0 or less means no maximum.
  width = std::max(width, w->MinWidth());
  if (w->MaxWidth() > 0) width = std::min(width, w->MaxWidth());
  height = std::max(height, w->MinHeight());
  if (w->MaxHeight() > 0) height = std::min(height, w->MaxHeight());
  w->SetLeft(left);
  w->SetTop(top);
  w->SetWidth(width);
  w->SetHeight(height);
  // This can still shrink the window below its minimum size when the screen is smaller.
  CheckWindowBounds(w);
}

std::string WindowBoundsString() {
  std::string s;
  for (size_t i = 0; i < sKey.size(); ++i) {
    if (i > 0) s += ",";
    // An entry looks like "Main 10 40 800 600" (left, top, width, height).
    s += sKey[i] + " " + fw::Str(int64_t{iLeft[i]}) + " " + fw::Str(int64_t{iTop[i]}) + " " +
         fw::Str(int64_t{iWidth[i]}) + " " + fw::Str(int64_t{iHeight[i]});
  }
  return s;
}

void WindowBoundsFromString(const std::string& s) {
  if (s.empty()) return;
  for (const std::string& entry : SplitAt(s, ',')) {
    std::vector<std::string> f = SplitAt(entry, ' ');
    auto number = [&f](size_t k) { return k < f.size() ? fw::ValInt(f[k]) : 0; };
    // f[0] always exists. Missing numbers read as 0, which gives width-0 entries whose size
    // GetBounds ignores.
    sKey.push_back(f[0]);
    iLeft.push_back(number(1));
    iTop.push_back(number(2));
    iWidth.push_back(number(3));
    iHeight.push_back(number(4));
  }
}

void CheckWindowBounds(BoundsWindow* w) {
  if (w == nullptr || DesktopFullScreen::IsFullScreen(w)) return;
  // GetScreenForWindow gives -1 only for a null window, which has already returned above; the max
  // is a guard.
  int32_t s = std::max(GetScreenForWindow(w), 0);
  // With no screen to measure against there is nothing sensible to do.
  if (gScreens == nullptr || s >= gScreens->ScreenCount()) return;
  ScreenRect a = gScreens->AvailableScreen(s);
  // These are widened to 64 bits so that sums such as AL + AW cannot overflow; SaturateInt32
  // narrows each result again.
  const int64_t AL = a.Left, AT = a.Top, AW = a.Width, AH = a.Height;
  // An available area too small to hold any window would give it no size.
  if (AW <= 0 || AH - kTitleBarAllowance <= 0) return;

  // The window is first pushed right and down, then shrunk, then pulled back left and up. With an
  // available area of 0,0,1920,1080 and a window at left 1800 with width 400, left becomes 1520.
  // Because height is at most AH - 22, the final top stays at or below AT + 22.
  if (w->Left() < AL) w->SetLeft(fw::SaturateInt32(AL));
  if (w->Top() < AT + kTitleBarAllowance) w->SetTop(fw::SaturateInt32(AT + kTitleBarAllowance));
  if (w->Width() > AW) w->SetWidth(fw::SaturateInt32(AW));
  if (w->Height() > AH - kTitleBarAllowance) w->SetHeight(fw::SaturateInt32(AH - kTitleBarAllowance));
  if (w->Left() > AL + AW - w->Width()) w->SetLeft(fw::SaturateInt32(AL + AW - w->Width()));
  if (w->Top() > AT + AH - w->Height()) w->SetTop(fw::SaturateInt32(AT + AH - w->Height()));
}

int32_t GetScreenForWindow(const BoundsWindow* w) {
  if (w == nullptr) return -1;
  if (gScreens == nullptr) return 0;
  int64_t best = 0;
  int32_t index = 0;
  const int64_t wl = w->Left(), wt = w->Top();
  const int64_t wr = wl + w->Width(), wb = wt + w->Height();
  for (int32_t i = 0; i < gScreens->ScreenCount(); ++i) {
    ScreenRect r = gScreens->Screen(i);
    // A negative overlap means the rectangles are disjoint and is clamped to 0. The strict > keeps
    // the lower index on ties and 0 when nothing overlaps.
    int64_t ow = std::min<int64_t>(wr, int64_t{r.Left} + r.Width) - std::max<int64_t>(wl, r.Left);
    int64_t oh = std::min<int64_t>(wb, int64_t{r.Top} + r.Height) - std::max<int64_t>(wt, r.Top);
    int64_t area = std::max<int64_t>(ow, 0) * std::max<int64_t>(oh, 0);
    if (area > best) {
      best = area;
      index = i;
    }
  }
  return index;
}

bool CheckDisplayChange() {
  // A missing screen list or a negative count counts as no screens, so the loop below is skipped.
  const int32_t count = gScreens ? std::max(gScreens->ScreenCount(), 0) : 0;
  bool changed = false;
  if (static_cast<int32_t>(iLastHeight.size()) != count) {
    // New slots start at 0; the size change alone already marks a change.
    iLastHeight.resize(count, 0);
    iLastWidth.resize(count, 0);
    iLastX.resize(count, 0);
    iLastY.resize(count, 0);
    // A screen that went away may have held a window: check them all.
    changed = true;
  }
  for (int32_t i = count - 1; i >= 0; --i) {
    ScreenRect a = gScreens->AvailableScreen(i);
    if (a.Left != iLastX[i] || a.Top != iLastY[i] || a.Width != iLastWidth[i] || a.Height != iLastHeight[i]) {
      iLastX[i] = a.Left;
      iLastY[i] = a.Top;
      iLastWidth[i] = a.Width;
      iLastHeight[i] = a.Height;
      changed = true;
    }
  }
  if (changed && gWindows != nullptr) {
    // Windows are rechecked only when something changed.
    for (int32_t i = gWindows->WindowCount() - 1; i >= 0; --i) CheckWindowBounds(gWindows->Window(i));
  }
  return changed;
}

void ResetState() {
  sKey.clear();
  iLeft.clear();
  iTop.clear();
  iWidth.clear();
  iHeight.clear();
  iLastHeight.clear();
  iLastWidth.clear();
  iLastX.clear();
  iLastY.clear();
}

}  // namespace MyWindowManager
