// GDK input in the framework's conventions (no display needed).
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <cmath>

#include "framework/gtk/GtkInput.h"

namespace {

using fw::gtk::KeyText;
using fw::gtk::WheelAccumulator;

// Keypad arrows give the same text as the main arrows, while Return and keypad Enter give
// different texts. A letter with a diaeresis comes out as its two UTF-8 bytes, and keys with no
// text (modifiers, F11) give the empty string.
TEST(GtkKeyTextTest, SpecialKeysGiveTheirControlCharacters) {
  struct Case { unsigned keyval; std::string text; };
  const Case cases[] = {
      {GDK_KEY_Return, "\r"},          {GDK_KEY_KP_Enter, "\x03"},  {GDK_KEY_Escape, "\x1b"},
      {GDK_KEY_Left, "\x1c"},          {GDK_KEY_Right, "\x1d"},     {GDK_KEY_Up, "\x1e"},
      {GDK_KEY_Down, "\x1f"},          {GDK_KEY_KP_Left, "\x1c"},   {GDK_KEY_KP_Down, "\x1f"},
      {GDK_KEY_BackSpace, "\x08"},     {GDK_KEY_Tab, "\t"},         {GDK_KEY_Delete, "\x7f"},
      {GDK_KEY_Home, "\x01"},          {GDK_KEY_End, "\x04"},       {GDK_KEY_Page_Up, "\x0b"},
      {GDK_KEY_Page_Down, "\x0c"},     {GDK_KEY_space, " "},        {GDK_KEY_a, "a"},
      {GDK_KEY_L, "L"},                {GDK_KEY_1, "1"},            {GDK_KEY_KP_5, "5"},
      {GDK_KEY_question, "?"},         {GDK_KEY_adiaeresis, "\xc3\xa4"},
      {GDK_KEY_Shift_L, ""},           {GDK_KEY_Control_L, ""},     {GDK_KEY_F11, ""},
  };
  for (const Case& c : cases) {
    // The failure is labelled with GDK's name for the key, as the bare key value says little.
    EXPECT_EQ(KeyText(c.keyval), c.text) << gdk_keyval_name(c.keyval);
  }
}

TEST(GtkKeyTextTest, KeysWithCtrlAltOrSuperGoToTheMenus) {
  EXPECT_FALSE(fw::gtk::KeyBelongsToMenus(0));
  // Shift, Lock and MOD2, even all together, leave a key to the game. Below, Ctrl, Alt (MOD1) or
  // Super, alone or with Shift, send it to the menus.
  EXPECT_FALSE(fw::gtk::KeyBelongsToMenus(GDK_SHIFT_MASK | GDK_LOCK_MASK | GDK_MOD2_MASK));
  for (unsigned mask : {unsigned(GDK_CONTROL_MASK), unsigned(GDK_MOD1_MASK), unsigned(GDK_SUPER_MASK),
                        unsigned(GDK_CONTROL_MASK | GDK_SHIFT_MASK)}) {
    EXPECT_TRUE(fw::gtk::KeyBelongsToMenus(mask)) << mask;
  }
}

TEST(GtkMousePointsTest, FractionsFloorToWholePoints) {
  struct Case { double v; int32_t points; };
  // Fractions floor rather than truncate, so -0.5 gives -1. Values past the int32 range clamp to
  // its ends, and NaN gives 0.
  for (Case c : {Case{0.0, 0}, Case{0.99, 0}, Case{10.5, 10}, Case{-0.5, -1}, Case{-3.0, -3},
                 Case{1e12, INT32_MAX}, Case{-1e12, INT32_MIN}, Case{NAN, 0}}) {
    EXPECT_EQ(fw::gtk::WholePoints(c.v), c.points) << c.v;
  }
}

TEST(GtkWheelTest, SmoothDeltasMakeWholeStepsAndKeepTheRest) {
  WheelAccumulator wheel;
  int steps = 0;
  // Ten doubles of 0.1 add up to a little under 1, so the expected single step means the
  // accumulator allows for that rounding.
  for (int i = 0; i < 10; ++i) steps += wheel.Add(0.1);
  EXPECT_EQ(steps, 1) << "ten tenths are one step down";
  EXPECT_EQ(wheel.Add(0.5), 0);
  // Trace: 0.5 leaves 0.5 over, and 0.6 makes 1.1, which is one step with 0.1 left. Then 2.0 makes
  // 2.1, which is two steps with 0.1 left.
  EXPECT_EQ(wheel.Add(0.6), 1) << "the rest of 0.5 carries over";
  EXPECT_EQ(wheel.Add(2.0), 2);
  EXPECT_EQ(wheel.Add(-1.0), -1) << "up is negative; the rest down is dropped";
  EXPECT_EQ(wheel.Add(-0.4), 0);
  // The -0.4 left from the line above is dropped, so 0.4 stands alone and the next 0.6 makes
  // exactly one step.
  EXPECT_EQ(wheel.Add(0.4), 0) << "a reversal drops the rest up";
  EXPECT_EQ(wheel.Add(0.6), 1);
  EXPECT_EQ(wheel.Add(NAN), 0);
}

}  // namespace
