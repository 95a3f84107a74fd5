/*
 * Holds the settings of one puzzle picture: its gradient styles, slide offsets, hue, wire frame
 * and size. Three flags (bRender1, bRender2, bRender3) mark which layers must be drawn again. Each
 * setter raises the flags only when its value actually changes, and some setters also drop the
 * memory cache through ClearCache, which hands the resolution index to the background writer.
 * NewGame picks random settings. ToString and FromString carry the settings, hint and distance
 * counts and game time through a binary KeyList.
 */
#include "puzzle/PuzzleObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "effects/GlobalMethods.h"
#include "framework/Clock.h"
#include "framework/Random.h"
#include "puzzle/CacheModule.h"
#include "puzzle/KeyList.h"

namespace {

// Seeds arrive as reals (a level's seed is a product of character codes);
// the generator takes a 64-bit integer.
int64_t SeedFromReal(double seed) {
  // NaN cannot be clamped meaningfully, so it seeds as 0.
  if (std::isnan(seed)) return 0;
  // This limit is just below the int64 maximum, so the cast never overflows.
  constexpr double kLimit = 9.2e18;
  return static_cast<int64_t>(std::clamp(seed, -kLimit, kLimit));
}

}  // namespace

// NewGame clears flags only through its setters, so the render flags are set again afterwards to
// make the first draw complete.
PuzzleObject::PuzzleObject() {
  colorOverRideList = {20, 30, 40, 50};
  gradForTiling = {4, 0, 1};
  SetWidth(800);
  SetHeight(800);
  MaximumResolution = 800;
  NewGame();
  bRender1 = true;
  bRender2 = true;
}

// The cache is cleared before the new style is stored, so nothing cached under the old style is
// kept.
void PuzzleObject::SetGradientStyle1(int32_t value) {
  if (value == mGradientStyle1) return;
  bRender1 = true;
  ClearCache();
  mGradientStyle1 = value;
}

void PuzzleObject::SetGradientStyle2(int32_t value) {
  if (value == mGradientStyle2) return;
  bRender2 = true;
  ClearCache();
  mGradientStyle2 = value;
}

// The size is always stored, but the layers are flagged only when it actually changes.
void PuzzleObject::SetWidth(int32_t value) {
  if (value != mWidth) {
    bRender1 = true;
    bRender2 = true;
  }
  mWidth = value;
}

void PuzzleObject::SetHeight(int32_t value) {
  if (value != mHeight) {
    bRender1 = true;
    bRender2 = true;
  }
  mHeight = value;
}

// Sliding needs only the third layer redrawn and keeps the memory cache.
void PuzzleObject::SetSlideHorizontal(int32_t value) {
  if (value == mSlideHorizontal) return;
  mSlideHorizontal = value;
  bRender3 = true;
}

void PuzzleObject::SetSlideVertical(int32_t value) {
  if (value == mSlideVertical) return;
  mSlideVertical = value;
  bRender3 = true;
}

void PuzzleObject::SetHueShift(int32_t value) {
  if (value == mHueShift) return;
  // The memory cache stays: the layers' keys hold the hue, so returning to an
  // earlier hue finds its layers there.
  bRender1 = true;
  bRender2 = true;
  mHueShift = value;
}

void PuzzleObject::SetWireFrame(bool value) {
  if (value == mWireFrame) return;
  bRender1 = true;
  bRender2 = true;
  ClearCache();
  mWireFrame = value;
}

// Only turning the switch off can require a redraw. For example, with MaximumResolution 800 the
// threshold is 700: a result 650 wide is redrawn and one 750 wide is kept.
void PuzzleObject::SetNoHighRes(bool value) {
  if (value == mNoHighRes) return;
  mNoHighRes = value;
  if (value) return;
  const int64_t enough = static_cast<int64_t>(MaximumResolution) - 100;
  if (!pResult || pResult->Width() < enough) {
    bRender1 = true;
    bRender2 = true;
  }
}

void PuzzleObject::NewGame() {
  fw::Random random;
  ClearCache();
  bRender1 = true;
  bRender2 = true;
  bRender3 = true;
  HintCount = 0;
  InitialDistanceRequired = 0;
  // The first style comes from these four values. The second style comes from the same four plus
  // 20, 30, 40 and 50, eight choices in all.
  std::vector<int32_t> styles = {2, 3, 5, 4};
  SetGradientStyle1(styles[random.InRange(0, 3)]);
  styles.insert(styles.end(), {20, 30, 40, 50});
  SetGradientStyle2(styles[random.InRange(0, 7)]);
  ContrastMode = random.InRange(0, 2);
  // The wire frame is on when the two draws come out equal.
  SetWireFrame(random.InRange(0, 1) == random.InRange(0, 1));
  RandomizeInputs(0);
  CreationDate = fw::Date::TotalSeconds();
}

// A nonzero seed gives repeatable slides and hue. A seed of 0 leaves the generator unseeded.
void PuzzleObject::RandomizeInputs(double seed) {
  fw::Random random;
  if (seed != 0) random.Seed(SeedFromReal(seed));
  SetSlideHorizontal(random.InRange(0, 100));
  SetSlideVertical(random.InRange(0, 100));
  SetHueShift(random.InRange(0, 2));
  ClearCache();
}

// The hue cycles 0, 1, 2 and back to 0.
void PuzzleObject::RotateHue() {
  int64_t h = static_cast<int64_t>(HueShift()) + 1;
  if (h > 2) h = 0;
  SetHueShift(static_cast<int32_t>(h));
}

// For example, -250 gives b=50 and r=-50, which becomes 50. 100 and 200 both give 0.
int32_t PuzzleObject::ConvertSlideValueForDisplay(int32_t value) {
  // In 64 bits: the magnitude of the smallest Int32 does not fit an Int32.
  int64_t b = value < 0 ? -static_cast<int64_t>(value) : value;
  if (b > 100) b %= 100;
  if (b == 100) b = 0;
  int64_t r = value < 0 ? -b : b;
  if (r < 0) r += 100;
  return static_cast<int32_t>(r);
}

int32_t PuzzleObject::SlideHorizontalDisplayed() const { return ConvertSlideValueForDisplay(mSlideHorizontal); }

int32_t PuzzleObject::SlideVerticalDisplayed() const { return ConvertSlideValueForDisplay(mSlideVertical); }

// A block start below 1 means no block is running. Otherwise the elapsed ticks are added,
// saturated to the Int32 range.
int32_t PuzzleObject::GameTimeTotal() const {
  if (GameTimeBlockStart < 1) return GameTime;
  return fw::SaturateInt32(static_cast<int64_t>(GameTime) + fw::Ticks() - GameTimeBlockStart);
}

// The running block is folded into GameTime and then stopped, so calling this twice adds nothing
// the second time.
void PuzzleObject::GameTimeAddBlock() {
  if (GameTimeBlockStart >= 1) GameTime = GameTimeTotal();
  GameTimeBlockStart = 0;
}

std::string PuzzleObject::GameTimeLength() const {
  const int32_t t = GameTimeTotal();
  if (t == 0) return "0:00";
  return GlobalMethods::TicksToTime(static_cast<double>(t));
}

void PuzzleObject::ClearCache() {
  // Handed to the background writer: a new puzzle never waits for the disk.
  CacheModule::MultiKeys_StoreLater();
  sCacheKey.clear();
  pCache.clear();
  LastRenderTime = 0;
  LastLastRenderTime = 0;
}

// Numbers already formatted are returned from the parallel fstrNum and fstrStr lists, found by a
// linear search.
std::string PuzzleObject::fstr(int32_t n) {
  auto it = std::find(fstrNum.begin(), fstrNum.end(), n);
  if (it != fstrNum.end()) return fstrStr[it - fstrNum.begin()];
  std::string s = fw::Str(static_cast<int64_t>(n));
  fstrNum.push_back(n);
  fstrStr.push_back(s);
  return s;
}

// For example, {3, 20, 1} gives "3 20 1".
std::string PuzzleObject::MakeCacheKey(const std::vector<int32_t>& numbers) {
  std::string key;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) key += ' ';
    key += fw::Str(static_cast<int64_t>(numbers[i]));
  }
  return key;
}

// Uses KeyList::Binary, so the record has the narrowest width code. Numbers are written through
// StrLong and the wire frame as True or False.
std::string PuzzleObject::ToString() const {
  KeyList list = KeyList::Binary();
  list.AddItem("gr1", GradientStyle1());
  list.AddItem("gr2", GradientStyle2());
  list.AddItem("ct", ContrastMode);
  list.AddItem("wr", WireFrame());
  list.AddItem("slX", SlideHorizontal());
  list.AddItem("slY", SlideVertical());
  list.AddItem("hu", HueShift());
  list.AddItem("ht", HintCount);
  list.AddItem("di", InitialDistanceRequired);
  list.AddItem("ds", DistanceTraveled);
  list.AddItem("tm", GameTimeTotal());
  list.AddItem("tl", GameTimeLength());
  list.AddItem("cd", CreationDate);
  return list.GetData();
}

// The form is detected from the text itself. A missing item reads as 0 or False, and the setters
// flag redraws only for values that differ.
void PuzzleObject::FromString(std::string_view text) {
  KeyList list;
  list.AddData(text);
  SetGradientStyle1(list.GetItemV("gr1").IntegerValue());
  SetGradientStyle2(list.GetItemV("gr2").IntegerValue());
  ContrastMode = list.GetItemV("ct").IntegerValue();
  SetWireFrame(list.GetItemV("wr").BooleanValue());
  SetSlideHorizontal(list.GetItemV("slX").IntegerValue());
  SetSlideVertical(list.GetItemV("slY").IntegerValue());
  SetHueShift(list.GetItemV("hu").IntegerValue());
  DistanceTraveled = list.GetItemV("ds").DoubleValue();
  InitialDistanceRequired = list.GetItemV("di").DoubleValue();
  GameTime = list.GetItemV("tm").IntegerValue();
  HintCount = list.GetItemV("ht").IntegerValue();
  CreationDate = list.GetItemV("cd").DoubleValue();
}
