/*
 * A scrolling grid of level entries, each drawn as a preview square with stars, a number badge and
 * an optional text badge, with mouse and key selection and an Action for opening the selected
 * entry. All cell geometry is kept in device pixels (points times retinaMultiple): Draw places
 * every entry's cell and paints only a horizontal strip, Event_Paint keeps a buffer of the whole
 * control that Draw fills, and SetScrollPosition shifts that buffer and redraws only the strip it
 * uncovers. Previews come in batches from previewSource through ItemPreviewUpdater, run entry by
 * entry; entries still without one show a shared placeholder.
 */
#include "controls/ImageGrid.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "controls/LevelThumbnailSource.h"
#include "effects/ImagePlayEffectsLibrary.h"
#include "effects/PictureLimits.h"
#include "effects/RetinaSupport.h"
#include "framework/Core.h"
#include "puzzle/PuzzleObject.h"
#include "records/LevelManager.h"

namespace {

constexpr fw::Color kBackground = 0x1F1F1F;
constexpr fw::Color kSelectedFill = 0x004080;
constexpr fw::Color kSelectedOutline = 0x0080FF;
constexpr fw::Color kHighlightBadge = 0x0080FF;
constexpr fw::Color kFrame = 0xE0E0E0;
constexpr fw::Color kVeil = 0x7F000000;  // black, half transparent
constexpr fw::Color kUnratedStars = 0xCFCFCF;
constexpr fw::Color kLight = 0xFFFFFF;
constexpr fw::Color kDisabledLight = 0x5F5F5F;
constexpr fw::Color kNumberBadge = 0x555555;
constexpr fw::Color kDisabledBadge = 0x000000;
constexpr fw::Color kPreviewBorder = 0x3F3F3F;

// An entry whose four cell fields are all -1 is read as one that Draw has not placed yet.
bool Undrawn(const ImageGridItem& it) { return it.x == -1 && it.y == -1 && it.w == -1 && it.h == -1; }

// The rectangle is drawn on the picture passed in, so that very picture is changed.
void DrawBorder(fw::Picture& pic, fw::Color colour) {
  fw::Graphics& g = pic.GetGraphics();
  g.PenWidth = 1;
  g.PenHeight = 1;
  g.ForeColor = colour;
  g.DrawRect(0, 0, pic.Width(), pic.Height());
}

}  // namespace

// The default preview source is a LevelThumbnailSource; the grid takes keyboard focus but draws no
// focus ring.
ImageGrid::ImageGrid(std::string name)
    : fw::Canvas(std::move(name)), previewSource(std::make_shared<LevelThumbnailSource>()) {
  AcceptFocus = true;
  UseFocusRing = false;
}

// ---- properties ----

void ImageGrid::SetScrollPosition(int32_t v) {
  // An equal value returns at once, which also ends the call Draw makes when it clamps the
  // position.
  if (v == mScrollPosition) return;
  // d is how far the content moves down, in device pixels: scrolling from 100 to 130 in a
  // 400-pixel buffer gives d = -30, so the old picture is redrawn 30 pixels higher and only rows
  // 370 to 400 are drawn anew.
  const int64_t d = int64_t(mScrollPosition) - v;
  mScrollPosition = v;
  // A dirty buffer is dropped rather than patched; the next paint creates and fills a new one.
  if (BufferDirty) {
    pBuffer.reset();
  } else if (pBuffer) {
    // Held here: a Draw below may drop the member while its context is in use.
    const fw::PicturePtr buffer = pBuffer;
    fw::Graphics& g = buffer->GetGraphics();
    const int32_t H = buffer->Height();
    // A move by the whole height or more leaves nothing of the old content.
    const int32_t shift = static_cast<int32_t>(std::clamp<int64_t>(d, -H, H));
    g.DrawPicture(buffer, 0, shift);
    // Scrolling back up, say from 130 to 100, gives shift 30 and only rows 0 to 30 are drawn.
    if (shift < 1)
      Draw(g, H + shift, H);
    else
      Draw(g, 0, shift);
    BufferDirty = false;
  }
  Refresh(false);
  // ScrollChanged fires on every real change, also on those SetSelectedItem makes.
  if (ScrollChanged) ScrollChanged();
}

void ImageGrid::SetSelectedItem(int32_t v) {
  // Any negative value becomes -1 (no selection) and anything past the end becomes the last entry;
  // with no entries every value gives -1.
  const int32_t index = std::max(-1, std::min(v, ItemCount() - 1));
  const bool changed = index != mSelectedItem;
  mSelectedItem = index;
  std::optional<int64_t> target;
  // An entry never drawn has no cell yet to bring into view; the first
  // Draw selects it again once it has one.
  if (index >= 0 && !Undrawn(Item[index])) {
    const ImageGridItem& it = Item[index];
    const int64_t bottom = int64_t(it.y) + it.h;
    // Cell coordinates are already relative to the scrolled view. Example: scroll 0, visible 400,
    // a cell at y 380 with h 150 has bottom 530 and gives target 133, leaving it 3 pixels above
    // the lower edge; a cell at y -40 gives target scroll - 40, aligning its top with the view's.
    const int64_t visible = int64_t(Height()) * retinaMultiple;
    if (bottom > visible)
      target = int64_t(mScrollPosition) + bottom - visible + 3;
    else if (it.y < 0)
      target = int64_t(mScrollPosition) + it.y;
  }
  if (target) {
    const int32_t t = fw::SaturateInt32(*target);
    // A real scroll drops the dirty buffer and refreshes inside SetScrollPosition, so no second
    // refresh is needed here.
    if (t != mScrollPosition) {
      BufferDirty = true;
      SetScrollPosition(t);
      return;
    }
  }
  // The same selection with no scroll redraws nothing.
  if (changed) {
    BufferDirty = true;
    Refresh(true);
  }
}

void ImageGrid::SetSize(int32_t v) {
  if (v == mSize) return;
  mSize = v;
  // Every preview was rendered for the old size, so all are dropped and ItemPreviewUpdater renders
  // them again.
  for (ImageGridItem& it : Item) it.image.reset();
}

// ---- canvas events ----

void ImageGrid::Event_Open() {
  // One device pixel per point holds until the first paint reads the real multiple; bFirstPaint
  // makes the first Draw bring the selection into view.
  retinaMultiple = 1;
  bFirstPaint = true;
  SetSelectedItem(-1);
  SetSize(96);
  fw::Canvas::Event_Open();
}

bool ImageGrid::Event_MouseDown(int x, int y) {
  SetFocus();
  // Pointer positions come in points and are scaled to the device pixels the cells use; a press on
  // empty space or a disabled entry clears the selection, since MouseAtItem then gives -1.
  SelectItemAt(x * retinaMultiple, y * retinaMultiple);
  return true;
}

void ImageGrid::Event_MouseDrag(int x, int y) { SelectItemAt(x * retinaMultiple, y * retinaMultiple); }

void ImageGrid::Event_MouseUp(int x, int y) { SelectItemAt(x * retinaMultiple, y * retinaMultiple); }

void ImageGrid::Event_DoubleClick(int x, int y) {
  SetFocus();
  SelectItemAt(x * retinaMultiple, y * retinaMultiple);
  // Over empty space or a disabled entry the selection is -1 and nothing opens.
  OpenSelected();
}

bool ImageGrid::Event_KeyDown(const std::string& key) {
  // Four keys move the selection and two open it; any other key returns false and stays unhandled.
  if (key == "\x1C") {
    SelectPrevious();
  } else if (key == "\x1D") {
    SelectNext();
  } else if (key == "\x1E") {
    SelectUp();
  } else if (key == "\x1F") {
    SelectDown();
  } else if (key == "\r" || key == "\x03") {
    OpenSelected();
  } else {
    return false;
  }
  return true;
}

void ImageGrid::Event_Paint(fw::Graphics& g, const std::vector<fw::Rect>& /*areas*/) {
  const int32_t previous = retinaMultiple;
  retinaMultiple = RetinaSupport::GetRetinaMultiple(g);
  const int32_t rm = retinaMultiple;
  const int32_t bw = g.Width() * rm, bh = g.Height() * rm;
  // A grid larger than every screen (in a window the window manager made
  // that large) keeps no buffer: it is drawn straight into the window's
  // device pixels, as it would be into the buffer.
  if (bw > 0 && bh > 0 && PictureLimits::FitScreens(bw, bh, rm) != PictureLimits::Size{bw, bh}) {
    pBuffer.reset();
    // On this direct path every paint redraws every cell, and BufferDirty stays set so a later
    // buffered paint draws in full.
    BufferDirty = true;
    if (rm == 1) {
      Draw(g, -1, -1);
    } else if (const std::unique_ptr<fw::Graphics> pixels = g.InDevicePixels()) {
      Draw(*pixels, -1, -1);
    }
    return;
  }
  // A buffer is remade when the device size changes or the multiple differs from the previous
  // paint's.
  if (!pBuffer || pBuffer->Width() != bw || pBuffer->Height() != bh || rm != previous) {
    // The old buffer goes first: a resize never holds both.
    pBuffer.reset();
    pBuffer = fw::Picture::Create(bw, bh);
    BufferDirty = true;
  }
  if (!pBuffer) return;  // an empty control has nothing to show
  if (BufferDirty) {
    BufferDirty = false;
    // The local copy keeps the picture alive while Draw runs, since Draw may reset pBuffer through
    // SetSelectedItem.
    const fw::PicturePtr buffer = pBuffer;
    Draw(buffer->GetGraphics(), -1, -1);
  }
  // Bringing the selection into view at the first Draw drops the buffer;
  // the repaint it asked for builds the new one.
  if (!pBuffer) return;
  RetinaSupport::SetInterpolation(g, 0);
  g.AntiAlias = false;
  // At multiple 1 the buffer is drawn as is; otherwise it is fitted to the size in points, e.g. a
  // 200 by 400 buffer at multiple 2 into 100 by 200.
  if (rm == 1)
    g.DrawPicture(pBuffer, 0, 0);
  else
    g.DrawPicture(pBuffer, 0, 0, fw::Int(double(pBuffer->Width()) / rm), fw::Int(double(pBuffer->Height()) / rm),
                  0, 0, pBuffer->Width(), pBuffer->Height());
}

// ---- entries ----

void ImageGrid::AddItem(const std::string& data, const std::string& text, bool enabled,
                        const std::string& userData) {
  // Stamped with the current multiple, yet without an image the entry still counts as lacking a
  // preview.
  ImageGridItem it;
  it.image_retina = retinaMultiple;
  it.data = data;
  it.text = text;
  it.enable = enabled;
  it.user_data = userData;
  Item.push_back(std::move(it));
}

void ImageGrid::DeleteAllEntries() {
  BufferDirty = true;
  // The scroll position is kept; the next Draw clamps it to the new ScrollMax.
  Item.clear();
  // A selection past the end of the list would be read by the next key.
  mSelectedItem = -1;
}

void ImageGrid::HighlightNone() {
  for (ImageGridItem& it : Item) it.highlight = false;
}

// ---- layout ----

int32_t ImageGrid::getColumnCount() const { return ImageGridLayout::ColumnCount(Width(), mSize); }

int32_t ImageGrid::getItemHeight() {
  // In device pixels, from the preview size, the measured text height and the multiple.
  return ImageGridLayout::RowHeight(mSize, MeasuringGraphics()->TextHeight(), retinaMultiple);
}

int32_t ImageGrid::ScrollMax() {
  // The visible height is passed in device pixels, like the scroll position.
  return ImageGridLayout::ScrollMax(ItemCount(), getColumnCount(), getItemHeight(), Height() * retinaMultiple);
}

int32_t ImageGrid::MouseAtItem(int32_t x, int32_t y) const {
  for (int32_t i = 0; i < ItemCount(); ++i) {
    const ImageGridItem& it = Item[i];
    // Both edges are inclusive, so a point on an edge two cells share goes to the lower index; the
    // 64-bit sums keep x + w from wrapping. Disabled entries never match.
    if (x >= it.x && int64_t(x) <= int64_t(it.x) + it.w && y >= it.y && int64_t(y) <= int64_t(it.y) + it.h &&
        it.enable)
      return i;
  }
  return -1;
}

void ImageGrid::SelectItemAt(int32_t x, int32_t y) { SetSelectedItem(MouseAtItem(x, y)); }

// ---- keyboard moves ----

void ImageGrid::SelectNext() {
  const int32_t last = ItemCount() - 1;
  if (last < 0) return;
  // With no selection the search starts at the first entry; from the last entry it starts at that
  // entry, so an enabled last entry stays selected. When no enabled entry follows, the selection
  // is unchanged.
  const int32_t start = std::max(0, std::min(last, mSelectedItem + 1));
  for (int32_t i = start; i <= last; ++i) {
    if (Item[i].enable) {
      SetSelectedItem(i);
      return;
    }
  }
}

void ImageGrid::SelectPrevious() {
  const int32_t last = ItemCount() - 1;
  // With no selection the search starts at the last entry; from the first it starts at -1 and
  // nothing changes, as with an empty grid.
  const int32_t start = mSelectedItem < 0 ? last : std::min(last, mSelectedItem - 1);
  for (int32_t i = start; i >= 0; --i) {
    if (Item[i].enable) {
      SetSelectedItem(i);
      return;
    }
  }
}

void ImageGrid::SelectUp() { SelectVertically(true); }

void ImageGrid::SelectDown() { SelectVertically(false); }

void ImageGrid::SelectVertically(bool up) {
  const int32_t last = ItemCount() - 1;
  // With no selection, up takes the last enabled entry and down the first.
  if (mSelectedItem < 0) {
    if (up) {
      for (int32_t i = last; i >= 0; --i)
        if (Item[i].enable) return SetSelectedItem(i);
    } else {
      for (int32_t i = 0; i <= last; ++i)
        if (Item[i].enable) return SetSelectedItem(i);
    }
    return;
  }
  if (!HasEntry(mSelectedItem)) return;
  const ImageGridItem& it = Item[mSelectedItem];
  const double h = getItemHeight();
  const int32_t half = fw::Int(itemWidth / 2.0);
  // Before the first Draw, or in a grid narrower than a preview, the probe
  // would never move.
  if (half < 1) return;
  // The probe lies half a row above the cell's top (up) or in the middle of the next row (down);
  // Draw placed every entry's cell, so rows off screen are reached too.
  const int32_t py = up ? fw::Int(it.y - h / 2.0) : fw::Int((it.y + h) + h / 2.0);
  // From half a preview width right of the cell's left edge the probe steps left by that half
  // until x drops below 0, so a shorter next row still yields its nearest entry to the left.
  // Example: itemWidth 120 and cell x 250 probe 310, 250, 190, 130, 70, 10. No hit, as going up
  // from the first row, leaves the selection unchanged.
  for (int64_t px = int64_t(it.x) + half; px >= 0; px -= half) {
    const int32_t hit = MouseAtItem(static_cast<int32_t>(std::min<int64_t>(px, INT32_MAX)), py);
    if (hit != -1) return SetSelectedItem(hit);
  }
}

void ImageGrid::OpenSelected() {
  // Opens only an enabled selection, and only when Action is set.
  if (HasEntry(mSelectedItem) && Item[mSelectedItem].enable && Action) Action();
}

double ImageGrid::KeyToHash(const std::string& key) {
  // Empty words (doubled, leading or trailing blanks) are skipped: a seed of
  // 0 would ask for an unseeded, different design at every start.
  std::vector<std::string> words;
  size_t start = 0;
  while (start <= key.size()) {
    size_t end = key.find(' ', start);
    if (end == std::string::npos) end = key.size();
    if (end > start) words.push_back(key.substr(start, end - start));
    start = end + 1;
  }
  if (words.empty()) return key.empty() ? 0.0 : static_cast<unsigned char>(key[0]);
  // The seed is the product of each word's first character code: "ab cd" gives 97 × 99 = 9603. A
  // key of blanks only gives its first character's code. The product is a double, so many words
  // make it grow rather than wrap.
  double r = static_cast<unsigned char>(words[0][0]);
  for (size_t i = 1; i < words.size(); ++i) r = r * static_cast<unsigned char>(words[i][0]);
  return r;
}

// ---- drawing ----

std::string ImageGrid::StarText(int32_t rating) {
  // Three stars, as many of the first kind as the rating; 3 or more reads as 3, and anything below
  // 1 as none.
  if (rating >= 3) return "\u2605 \u2605 \u2605";
  if (rating == 2) return "\u2605 \u2605 \u2606";
  if (rating == 1) return "\u2605 \u2606 \u2606";
  return "\u2606 \u2606 \u2606";
}

fw::Color ImageGrid::StarColour(bool enabled, int32_t rating) {
  // Disabled entries get dim stars, unrated ones light grey, rated ones white.
  if (!enabled) return kDisabledLight;
  return rating < 1 ? kUnratedStars : kLight;
}

const fw::PicturePtr& ImageGrid::NoPreview(int32_t size) {
  // One placeholder is cached for one size and rebuilt when another size is asked for; every entry
  // without an image draws this same picture.
  if (!pNoPreview || pNoPreview->Width() != size || pNoPreview->Height() != size) {
    pNoPreview = ImagePlayEffectsLibrary::GradientCircle(size, size, {0x7F7F7F, 0x262626, 0x000000}, 50, 0);
    if (pNoPreview) DrawBorder(*pNoPreview, kPreviewBorder);
  }
  return pNoPreview;
}

void ImageGrid::Draw(fw::Graphics& g, int32_t top, int32_t bottom) {
  // -1 stands for the picture's top or bottom edge; only the strip between the two is cleared and
  // painted.
  if (top == -1) top = 0;
  if (bottom == -1) bottom = g.Height();
  g.ForeColor = kBackground;
  g.FillRect(0, top, g.Width(), bottom - top);

  const int32_t rm = retinaMultiple;
  const int32_t rowHeight = getItemHeight();
  const ImageGridLayout l = ImageGridLayout::Compute(Width(), mSize, rowHeight, rm, g.Width());
  // itemWidth is kept for the vertical moves' probe.
  itemWidth = l.itemWidth;

  // Clamped to ScrollMax, e.g. after entries were removed or the control grew taller.
  SetScrollPosition(fw::Int(std::min(double(mScrollPosition), double(ScrollMax()))));
  const int32_t scroll = mScrollPosition;

  g.TextSize = 13 * rm;
  const int32_t a13 = fw::Int(g.TextAscent());
  const int32_t s13 = fw::Int(g.TextSize);

  // Called once per Draw, before any cell is placed.
  if (DelayPreviewRender) DelayPreviewRender();

  const int32_t H = g.Height();
  for (int32_t i = 0; i < ItemCount(); ++i) {
    ImageGridItem& it = Item[i];
    const fw::Rect cell = l.Cell(i, scroll);
    it.x = cell.Left;
    it.y = cell.Top;
    it.w = cell.Width;
    it.h = cell.Height;
    // Every entry's cell is recorded, even outside the strip, so hit tests reach it; onscreen
    // marks cells overlapping the picture, the only ones ItemPreviewUpdater renders. Only cells
    // crossing the strip are painted.
    it.onscreen = cell.Top < H && int64_t(cell.Top) + rowHeight > 0;
    if (cell.Top < bottom && top < int64_t(cell.Top) + rowHeight) PaintCell(g, i, l, a13, s13);
  }

  if (bFirstPaint) {
    bFirstPaint = false;
    // The first Draw selects again so the selected entry, now with a cell, is scrolled into view.
    SetSelectedItem(mSelectedItem);
  }
}

void ImageGrid::PaintCell(fw::Graphics& g, int32_t index, const ImageGridLayout& l, int32_t a13, int32_t s13) {
  const ImageGridItem& it = Item[index];
  const int32_t rm = retinaMultiple;
  const int32_t size = l.size, m = l.margin;
  const double cx = l.ColumnStart(index);
  const int32_t rt = it.y + m;
  const bool selected = index == mSelectedItem;

  g.ForeColor = kBackground;
  g.FillRect(it.x, it.y, it.w, it.h);
  if (selected) {
    g.ForeColor = kSelectedFill;
    g.FillRoundRect(it.x + rm, it.y + rm, it.w - 2 * rm, it.h - 2, 8 * rm, 8 * rm);
  }

  const fw::PicturePtr pic = it.image ? it.image : NoPreview(size);
  const int32_t px = fw::Int(cx);
  const int32_t py = rt + m + 2 * rm;
  if (pic) {
    // A stored picture of another size is scaled into the preview square.
    if (pic->Width() == size)
      g.DrawPicture(pic, px, py);
    else
      g.DrawPicture(pic, px, py, size, size, 0, 0, pic->Width(), pic->Height());
  }
  // A disabled entry gets the half-transparent veil inside the preview instead of the frame.
  if (!it.enable) {
    g.ForeColor = kVeil;
    g.FillRect(fw::Int(cx + 1), py + 1, size - 2, size - 2);
  } else {
    g.PenWidth = rm;
    g.PenHeight = rm;
    g.ForeColor = kFrame;
    g.DrawRect(px, py, size, size);
  }

  // Stars, with a one-pixel shadow.
  const std::string stars = StarText(it.rating);
  g.TextSize = s13;
  // Centred under the preview; the black copy one pixel lower is the shadow.
  const int32_t sx = fw::Int(cx + size / 2.0 - g.StringWidth(stars) / 2.0 + 0.3);
  // 64-bit: an outsized preview edge must not wrap the baseline.
  const int64_t sy = int64_t(py) + size + a13;
  g.ForeColor = 0x000000;
  g.DrawString(stars, sx, double(sy + 1));
  g.ForeColor = StarColour(it.enable, it.rating);
  g.DrawString(stars, sx, double(sy));

  if (selected) {
    g.PenWidth = 2 * rm;
    g.PenHeight = 2 * rm;
    g.ForeColor = kSelectedOutline;
    g.DrawRoundRect(it.x, it.y, it.w, it.h, 8 * rm, 8 * rm);
  }

  // Number badge, and the text badge inside its right end.
  const std::string number = fw::Str(int64_t(index) + 1);
  const fw::Color light = it.enable ? kLight : kDisabledLight;
  // The badge is black when disabled, blue for the highlighted entry, else grey.
  const fw::Color badge = !it.enable ? kDisabledBadge : it.highlight ? kHighlightBadge : kNumberBadge;
  g.TextSize = 9 * rm;
  const int32_t th = fw::Int(g.TextHeight());
  const int32_t a9 = fw::Int(g.TextAscent());
  int32_t tw = 0, nw = 0;
  if (!it.text.empty()) {
    tw = fw::Int(g.StringWidth(it.text));
    // Example: number 10 wide and text 30 wide give nw 24 and a badge 57 wide from cx - m; the
    // text badge starts at cx - m + 17, is 39 wide and ends one pixel inside the badge's right
    // end.
    nw = fw::Int(g.StringWidth(number) + 14);
  } else {
    nw = fw::Int(g.StringWidth(number) + 6);
  }
  g.ForeColor = badge;
  g.FillRoundRect(fw::Int(cx - m), rt + 2 * rm - 1, tw + nw + 3, th + 2, 8 * rm, 8 * rm);
  g.ForeColor = light;
  g.DrawString(number, fw::Int(cx - m + 4), rt + 2 * rm + a9);
  if (!it.text.empty()) {
    const double tx = cx + (nw - 7) - m;
    g.ForeColor = light;
    g.FillRoundRect(fw::Int(tx), rt + 2 * rm, tw + 9, th, 6 * rm, 6 * rm);
    g.ForeColor = 0x000000;
    g.DrawString(it.text, fw::Int(tx + 5), rt + 2 * rm + a9);
  }
  // Back to the star size for the next cell.
  g.TextSize = s13;
}

// ---- previews ----

bool ImageGrid::PreviewUpToDate(const ImageGridItem& it) const {
  // An image rendered at a higher multiple than the present one still counts as current; one at a
  // lower multiple is rendered again.
  return it.image && it.image_retina >= retinaMultiple;
}

bool ImageGrid::PreviewsNeedUpdating() const {
  // Every entry counts here, on screen or not, unlike ItemPreviewNeedsUpdate.
  return std::any_of(Item.begin(), Item.end(), [this](const ImageGridItem& it) { return !PreviewUpToDate(it); });
}

bool ImageGrid::ItemPreviewNeedsUpdate(int32_t index) const {
  return HasEntry(index) && Item[index].onscreen && !PreviewUpToDate(Item[index]);
}

std::string ImageGrid::PreviewText(const ImageGridItem& it) {
  PuzzleObject p;
  // An entry with saved game text is drawn from that game.
  if (!it.user_data.empty()) {
    p.FromString(it.user_data);
  } else {
    // The level's own design with slides and hue from the key's seed: the
    // same picture at every start.
    LevelManager::SetFromKey(p, it.data);
    p.RandomizeInputs(KeyToHash(it.data));
  }
  return p.ToString();
}

bool ImageGrid::ItemPreviewUpdater(int32_t index) {
  // Returns true only when the entry got a new picture; the caller counts these.
  if (!HasEntry(index)) return false;
  if (!Item[index].onscreen || PreviewUpToDate(Item[index])) return false;
  if (!previewSource) return false;

  const std::string text = PreviewText(Item[index]);
  const std::string key = LevelManager::GetKey(text);
  const int32_t size = mSize * retinaMultiple;
  // Prepared keys hold for one device size; a new size prepares every key again.
  if (size != preparedSize) {
    preparedKeys.clear();
    preparedSize = size;
  }
  auto prepared = [&](const std::string& k) {
    return std::find(preparedKeys.begin(), preparedKeys.end(), k) != preparedKeys.end();
  };
  // Each key goes to PreparePreviews once per size, and entries whose texts share a key share that
  // preparation.
  if (!prepared(key)) {
    // This entry first, then every other on-screen entry lacking a preview.
    std::vector<std::pair<std::string, std::string>> batch{{key, text}};
    preparedKeys.push_back(key);
    for (int32_t j = 0; j < ItemCount(); ++j) {
      if (j == index || !ItemPreviewNeedsUpdate(j)) continue;
      std::string otherText = PreviewText(Item[j]);
      std::string otherKey = LevelManager::GetKey(otherText);
      if (prepared(otherKey)) continue;
      preparedKeys.push_back(otherKey);
      batch.emplace_back(std::move(otherKey), std::move(otherText));
    }
    previewSource->PreparePreviews(batch, size);
  }
  const fw::PicturePtr picture = previewSource->GetPreview(key, text, size);
  // No picture: the entry keeps what it has and is asked again later.
  if (!picture || !HasEntry(index)) return false;
  // The border goes onto the picture the source returned.
  DrawBorder(*picture, kPreviewBorder);
  Item[index].image = picture;
  Item[index].image_retina = retinaMultiple;
  return true;
}
