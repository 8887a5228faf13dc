// Drawing the same short texts again, as the editor does 30 times a second,
// must not allocate. Its own executable: it counts every allocation, inside
// FreeType and fontconfig too (AllocationCount.h).

#include "lice/lice_text.h"

#include <gtest/gtest.h>

#include "../common/AllocationCount.h"

namespace
{

TEST(LiceTextAllocation, RedrawingKnownTextsAllocatesNothing)
{
  LICE_CachedFont font;
  ASSERT_TRUE(font.Create("Arial", 12, LICE_FONT_REGULAR));
  LICE_MemBitmap canvas(560, 285);
  const char* texts[] = {"0.0 dB", "-12.5 dB", "250 Hz", "2500 Hz", "v1.0.1", "\xc3\xa9t\xc3\xa9"};
  const LICE_Rect rect = {47, 103, 115, 123};
  const LICE_Rect clip = {0, 0, 560, 285};
  for (const char* t : texts) ASSERT_TRUE(font.DrawText(&canvas, t, rect, LICE_RGBA(170, 170, 170, 255), 1, &clip));

  gAllocations = 0;
  gCounting = true;
  for (int frame = 0; frame < 30; ++frame)
  {
    for (const char* t : texts)
    {
      font.DrawText(&canvas, t, rect, LICE_RGBA(170, 170, 170, 255), 1, &clip);
      int w, h;
      font.MeasureText(t, &w, &h);
    }
  }
  gCounting = false;
  EXPECT_EQ(0, gAllocations.load());
}

}  // namespace
