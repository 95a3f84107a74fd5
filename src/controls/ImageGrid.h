// The scrolling grid of level thumbnails in the level browser: square
// previews in rows of equal columns, each cell with a number badge, an
// optional text badge and three stars under the preview.
//
// The grid is drawn once into an off-screen buffer at device resolution
// (control size times the retina multiple of the last paint) and each paint
// only copies it. Scrolling moves the buffer and redraws the band it
// exposes. The grid keeps no scroll bar: the owner keeps one in step through
// ScrollMax, ScrollPageStep, ScrollPosition and ScrollChanged.
//
// Lengths are buffer pixels unless a name says points; mouse positions
// arrive in points and are scaled before hit testing.
//
// Events for the owner (std::function members, none with arguments):
//   Open()                       inherited member, at the end of the grid's own Open
//   ScrollChanged()              after every change of ScrollPosition
//   Action()                     double click, Return or Enter on an enabled selection
//   DelayPreviewRender() -> bool once in every Draw; the answer is not used
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/ImageGridLayout.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "framework/ui/Canvas.h"

// One entry of the grid. The owner reads and rewrites the fields directly.
struct ImageGridItem {
  fw::PicturePtr image;      // the preview; none: it must be rendered
  int32_t image_retina = 1;  // the retina multiple the preview was made for
  std::string data;          // the level key
  std::string text;          // text badge; empty for none
  bool enable = false;       // can be selected and opened
  std::string user_data;     // puzzle text the preview shows; empty: the key's own design
  bool onscreen = false;     // the cell met the visible area at the last Draw
  int32_t x = -1, y = -1, w = -1, h = -1;  // the cell at the last Draw; -1 until drawn
  bool highlight = false;    // the number badge takes the highlight colour
  int32_t rating = -1;       // stars 0 to 3; -1 never solved (also when the owner sets none)
};

// Where previews come from: the thumbnail of a level's puzzle at a size in
// pixels. None when there is no picture to be had.
class ImageGridPreviewSource {
 public:
  virtual ~ImageGridPreviewSource() = default;
  virtual fw::PicturePtr GetPreview(const std::string& levelKey, const std::string& puzzleText,
                                    int32_t size) = 0;
  // The previews GetPreview is about to be asked for, as (level key, puzzle
  // text) pairs: a source may make them ahead, several at once. The default
  // does nothing.
  virtual void PreparePreviews(const std::vector<std::pair<std::string, std::string>>& keysAndTexts,
                               int32_t size) {
    (void)keysAndTexts;
    (void)size;
  }
};

class ImageGrid : public fw::Canvas {
 public:
  explicit ImageGrid(std::string name = "");

  // The entries in display order.
  std::vector<ImageGridItem> Item;
  int32_t iScrollMax = 0;  // kept for the owner; nothing reads it
  // The next paint redraws the whole buffer.
  bool BufferDirty = false;
  // The picture the grid is kept in between paints; none while the grid is
  // larger than every screen (it is then drawn straight into the window).
  const fw::PicturePtr& BufferPicture() const { return pBuffer; }

  // How many buffer pixels of content lie above the visible area. Any value
  // is taken; Draw brings one above ScrollMax down to it. On a change the
  // buffer is moved (or dropped when dirty), a repaint is asked for and
  // ScrollChanged raised.
  int32_t ScrollPosition() const { return mScrollPosition; }
  void SetScrollPosition(int32_t v);
  // -1 for none. Clamped to -1 ... last index; every set scrolls a drawn
  // entry into view, a change redraws the whole buffer.
  int32_t SelectedItem() const { return mSelectedItem; }
  void SetSelectedItem(int32_t v);
  // Edge of a preview in points. A change forgets every preview.
  int32_t Size() const { return mSize; }
  void SetSize(int32_t v);

  std::function<void()> ScrollChanged;
  std::function<void()> Action;
  std::function<bool()> DelayPreviewRender;

  // Canvas events.
  void Event_Open() override;
  bool Event_MouseDown(int x, int y) override;
  void Event_MouseDrag(int x, int y) override;
  void Event_MouseUp(int x, int y) override;
  bool Event_KeyDown(const std::string& key) override;
  void Event_DoubleClick(int x, int y) override;
  void Event_Paint(fw::Graphics& g, const std::vector<fw::Rect>& areas) override;

  // Appends an entry (no rating, no preview); nothing is repainted.
  void AddItem(const std::string& data, const std::string& text, bool enabled, const std::string& userData);
  int32_t ScrollMax();
  // Empties the list and clears the selection; the scroll offset stays.
  void DeleteAllEntries();
  int32_t getItemHeight();
  int32_t getColumnCount() const;
  // The enabled entry whose last drawn cell holds the point (edges
  // included; the lowest index wins), else -1.
  int32_t MouseAtItem(int32_t x, int32_t y) const;
  void SelectItemAt(int32_t x, int32_t y);
  int32_t ItemCount() const { return static_cast<int32_t>(Item.size()); }
  // Keyboard moves; none wraps around. Up and down probe the drawn cells
  // half a row beyond the selected one.
  void SelectNext();
  void SelectPrevious();
  void SelectUp();
  void SelectDown();
  void HighlightNone();
  // True while any entry, on screen or not, lacks an up-to-date preview.
  bool PreviewsNeedUpdating() const;
  // Renders the preview of an on-screen entry that needs one; True when it
  // did. Nothing is repainted: the caller marks the buffer dirty. The first
  // call that needs a render lets the source make the previews of every
  // on-screen entry lacking one at once; the entries still receive them one
  // call at a time, in the order the calls come.
  bool ItemPreviewUpdater(int32_t index);
  bool ItemPreviewNeedsUpdate(int32_t index) const;
  int32_t ScrollPageStep() const { return Height() * retinaMultiple; }
  int32_t ScrollLineStep() { return getItemHeight(); }

  // The thumbnails come from here: the level thumbnails of the picture
  // cache unless replaced; without a source no preview is made.
  void SetPreviewSource(std::shared_ptr<ImageGridPreviewSource> source) { previewSource = std::move(source); }

  // The star text of a rating: three stars, filled up to the rating.
  static std::string StarText(int32_t rating);
  // The stars' colour: white once rated, light grey before, dark grey when
  // the entry is disabled.
  static fw::Color StarColour(bool enabled, int32_t rating);

 protected:
  // Fills the band [top, bottom) of g (-1: the context's edge) and paints
  // every cell that meets it; records every entry's cell.
  void Draw(fw::Graphics& g, int32_t top, int32_t bottom);

 private:
  friend struct ImageGridTestAccess;

  // The seed of a level key's random slides and hue.
  static double KeyToHash(const std::string& key);
  void OpenSelected();
  bool HasEntry(int32_t index) const { return index >= 0 && index < ItemCount(); }
  bool PreviewUpToDate(const ImageGridItem& item) const;
  void SelectVertically(bool up);
  void PaintCell(fw::Graphics& g, int32_t index, const ImageGridLayout& l, int32_t a13, int32_t s13);
  const fw::PicturePtr& NoPreview(int32_t size);
  // The puzzle text an entry's preview shows.
  static std::string PreviewText(const ImageGridItem& item);

  int32_t mScrollPosition = 0;
  int32_t mSelectedItem = 0;
  int32_t itemWidth = 0;
  bool bFirstPaint = false;
  int32_t mSize = 0;
  fw::PicturePtr pNoPreview;
  fw::PicturePtr pBuffer;
  int32_t retinaMultiple = 0;
  std::shared_ptr<ImageGridPreviewSource> previewSource;
  // Level keys already handed to the source's PreparePreviews at this
  // preview size.
  std::vector<std::string> preparedKeys;
  int32_t preparedSize = 0;
};
