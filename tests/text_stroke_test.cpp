// Stroke text: the hand-over to bitmap text, scaling, vertical text,
// overbars, the alternate-glyph marker and the current-position rules.
// Expected strokes come from the glyphs' step lists, drawn with the line
// walk (the screen is the window, zoom 1, so nothing is clipped).
#include <functional>
#include <tuple>

#include "tests/text_test.h"

namespace wy700::testing {
namespace {

constexpr const char* kStepsA = "d 0,-6; d 1,-1; d 2,0; d 1,1; d 0,6; m 0,-3; d -4,0; m 8,3";
constexpr const char* kStepsL = "m 0,-7; d 0,7; d 4,0; m 4,0";
constexpr const char* kTriangle = "d 8,0; d -8,-3; d 0,3";       // symbol 0
constexpr const char* kBigTriangle = "d 12,0; d -12,-6; d 0,6";  // its alternate
constexpr const char* kChevron = "d 8,-3; d -8,-3";              // symbol 5

class StrokeTextTest : public TextTest {
 protected:
  PixelSet strokesOf(std::string_view s, int x, int y, int size) {
    clearScreen();
    strokeText(s, x, y, size);
    return drawn();
  }
};

PixelSet unite(PixelSet a, const PixelSet& b) {
  a.insert(b.begin(), b.end());
  return a;
}

TEST_P(StrokeTextTest, SizeOneAtZoomOneIsBitmapText) {
  bitmapText("Ab", 101, 60);
  const auto want = screen();
  clearScreen();
  markerViaStrokeText();
  strokeText("Ab", 101, 60, 1);
  EXPECT_EQ(screen(), want);
  EXPECT_TRUE(positionIs(101, 60));
  // The bitmap path cleared the marker's request: the next symbol is the main one.
  EXPECT_TRUE(
      samePixels(strokesOf(std::string(1, '\0'), 100, 100, 2), drawSteps(kTriangle, 100, 100, 2).pixels));
}

TEST_P(StrokeTextTest, LoneBlankAndControlCharactersKeepTheStrokes) {
  // Symbol 5 is drawn with strokes at size 1.
  EXPECT_TRUE(samePixels(strokesOf("\x05", 50, 50, 1), drawSteps(kChevron, 50, 50, 1).pixels));
  // A lone space goes the stroke path and draws nothing.
  EXPECT_TRUE(strokesOf(" ", 50, 50, 1).empty());
  // 0x85 is above 0x20: bitmap text, which has no glyph below 0x20, not even the bar.
  EXPECT_TRUE(strokesOf("\x85", 50, 50, 1).empty());
  // 0xA0 (a space with bit 7) goes to bitmap text too: its 8-pixel bar 10 rows up.
  PixelSet bar;
  for (int x = 48; x < 56; ++x) bar.insert({x, 40});
  EXPECT_TRUE(samePixels(strokesOf("\xA0", 48, 50, 1), bar));
}

TEST_P(StrokeTextTest, SizeScalesEveryStep) {
  for (int size : {2, 3, 5}) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(samePixels(strokesOf("\x05", 50, 100, size), drawSteps(kChevron, 50, 100, size).pixels));
    EXPECT_TRUE(samePixels(strokesOf("A", 50, 100, size), drawSteps(kStepsA, 50, 100, size).pixels));
  }
  // At size 1 and another zoom the strokes go through the mapping too.
  zoom(2);
  EXPECT_FALSE(strokesOf("AB", 100, 100, 1).empty());
}

TEST_P(StrokeTextTest, CharactersFollowEachOtherAlongTheBaseline) {
  PixelSet want;
  for (int i = 0; i < 3; ++i) want = unite(want, strokesOf(std::string(1, "ABC"[i]), 40 + 16 * i, 100, 2));
  EXPECT_TRUE(samePixels(strokesOf("ABC", 40, 100, 2), want));
  EXPECT_TRUE(positionIs(40, 100));
}

TEST_P(StrokeTextTest, NegativeSizesStackTheCharactersDownward) {
  const char* const letters[3] = {kStepsA, kStepsL, kStepsA};
  for (int size : {1, 2}) {
    SCOPED_TRACE(size);
    PixelSet want;
    for (int i = 0; i < 3; ++i)
      want = unite(want, drawSteps(letters[i], 200, 100 + 10 * size * i, size).pixels);
    EXPECT_TRUE(samePixels(strokesOf("ALA", 200, 100, -size), want));
    EXPECT_TRUE(positionIs(200, 100));
  }
}

TEST_P(StrokeTextTest, SizeZeroAndEmptyStringsDrawNothingButSetThePosition) {
  strokeText("ABC", 70, 80, 0);
  EXPECT_EQ(setPixels(), 0);
  EXPECT_TRUE(positionIs(70, 80));
  strokeText("", 90, 95, 3);
  EXPECT_EQ(setPixels(), 0);
  EXPECT_TRUE(positionIs(90, 95));
  strokeTextRel("ABC", 5, 5, 0);
  EXPECT_EQ(setPixels(), 0);
  EXPECT_TRUE(positionIs(95, 100));
}

TEST_P(StrokeTextTest, OverbarIsDrawnEightUnitsAboveTheOrigin) {
  // 0xC1: 'A' with bit 7; at size 3 a 24-unit line 24 units up.
  const PixelSet bar = drawSteps("m 0,-8; d 8,0", 60, 100, 3).pixels;
  EXPECT_TRUE(samePixels(strokesOf("\xC1", 60, 100, 3), unite(bar, drawSteps(kStepsA, 60, 100, 3).pixels)));
  // Vertical text puts each bar above its own character.
  const PixelSet second = drawSteps("m 0,-8; d 8,0", 60, 130, 3).pixels;
  EXPECT_TRUE(samePixels(
      strokesOf("A\xC1", 60, 100, -3),
      unite(unite(drawSteps(kStepsA, 60, 100, 3).pixels, second), drawSteps(kStepsA, 60, 130, 3).pixels)));
}

TEST_P(StrokeTextTest, MarkerSelectsTheAlternateFormOfTheNextSymbolOnly) {
  const std::string symbol0(1, '\0');
  markerViaStrokeText();
  EXPECT_TRUE(samePixels(strokesOf(symbol0, 100, 100, 2), drawSteps(kBigTriangle, 100, 100, 2).pixels));
  EXPECT_TRUE(samePixels(strokesOf(symbol0, 100, 100, 2), drawSteps(kTriangle, 100, 100, 2).pixels));
  // Only the first character of the string takes the alternate form.
  markerViaStrokeText();
  EXPECT_TRUE(samePixels(strokesOf(std::string("\0\0", 2), 100, 100, 2),
                         drawSteps(std::string(kBigTriangle) + "; " + kTriangle, 100, 100, 2).pixels));
}

TEST_P(StrokeTextTest, MarkerIsUsedUpByALetterToo) {
  markerViaStrokeText();
  EXPECT_TRUE(samePixels(strokesOf(std::string("A\0", 2), 100, 100, 2),
                         drawSteps(std::string(kStepsA) + "; " + kTriangle, 100, 100, 2).pixels));
}

TEST_P(StrokeTextTest, MarkerLeavesThePositionAlone) {
  moveTo(33, 44);
  markerViaStrokeText(500, 300, 2);
  EXPECT_EQ(setPixels(), 0);
  EXPECT_TRUE(positionIs(33, 44));
}

TEST_P(StrokeTextTest, EveryOtherStrokeCallClearsTheRequest) {
  // The marker through StrokeTextRel is an empty string: it moves the
  // position and clears the request.
  const std::string symbol0(1, '\0');
  markerViaStrokeText();
  moveTo(10, 20);
  const auto marker = markerString();
  h().call("StrokeTextRel", {marker.segment, marker.offset, 5, 6, 2});
  EXPECT_TRUE(positionIs(15, 26));
  EXPECT_TRUE(samePixels(strokesOf(symbol0, 100, 100, 2), drawSteps(kTriangle, 100, 100, 2).pixels));
  // Size 0, empty strings and the bitmap path clear it as well; bitmap
  // text and lines leave it waiting.
  const std::vector<std::tuple<const char*, std::function<void()>, bool>> between = {
      {"size 0", [this] { strokeText("AB", 5, 30, 0); }, true},
      {"empty string", [this] { strokeText("", 5, 30, 2); }, true},
      {"bitmap path", [this] { strokeText("AB", 5, 30, 1); }, true},
      {"bitmap text", [this] { bitmapText("AB", 5, 30); }, false},
      {"a line",
       [this] {
         moveTo(5, 5);
         lineRel(10, 0);
       },
       false},
  };
  for (const auto& [what, call, clears] : between) {
    SCOPED_TRACE(what);
    markerViaStrokeText();
    call();
    EXPECT_TRUE(samePixels(strokesOf(symbol0, 100, 100, 2),
                           drawSteps(clears ? kTriangle : kBigTriangle, 100, 100, 2).pixels));
  }
}

TEST_P(StrokeTextTest, PositionRulesOfAllFourForms) {
  strokeText("AB", 100, 50, 2);
  EXPECT_TRUE(positionIs(100, 50));
  strokeTextRel("AB", 10, 20, 2);
  EXPECT_TRUE(positionIs(110, 70));
  strokeTextRel("AB", -5, 5, 1);  // bitmap path
  EXPECT_TRUE(positionIs(105, 75));
  strokeTextC(10, std::string("AB\0", 3), 200, 60, 2);
  EXPECT_TRUE(positionIs(200, 60));
  strokeTextCRel(10, std::string("AB\0", 3), -20, 30, -2);
  EXPECT_TRUE(positionIs(180, 90));
  strokeTextCRel(10, std::string("AB\0", 3), 1, 1, 1);
  EXPECT_TRUE(positionIs(181, 91));
}

TEST_P(StrokeTextTest, CStringFormsConvertAtEveryZoom) {
  zoom(3);
  strokeText("Hi!", 120, 90, 1);
  const auto want = screen();
  clearScreen();
  strokeTextC(2, std::string("Hi!Z", 4), 120, 90, 1);  // maxLen 2: three characters
  EXPECT_EQ(screen(), want);
  clearScreen();
  moveTo(100, 80);
  strokeTextCRel(20, std::string("Hi!\0", 4), 20, 10, 1);
  EXPECT_EQ(screen(), want);
}

TEST_P(StrokeTextTest, EmptyCStringAfterAConversionLeaving0xFFReadsAsTheMarker) {
  // The conversion writes only the count and the characters it copies, so
  // the buffer still holds 0xFF after its count byte of 0.
  strokeTextC(5, std::string("\xFF\0", 2), 300, 300, 2);
  strokeTextC(5, std::string("\0", 1), 0, 0, 2);
  EXPECT_TRUE(
      samePixels(strokesOf(std::string(1, '\0'), 100, 100, 2), drawSteps(kBigTriangle, 100, 100, 2).pixels));
}

TEST_P(StrokeTextTest, WhichCallsConvertIntoTheBufferBeforeAnEmptyCString) {
  // After a conversion leaves 0xFF in the buffer, an empty C string reads
  // as the marker in both stroke forms (set or moved position alike)
  // unless a later call converted over it: the bitmap C forms convert
  // only at zoom 1, the counted forms never.
  const std::string symbol0(1, '\0');
  const std::string ab("AB\0", 3);
  struct Case {
    const char* what;
    std::function<void()> between;
    std::function<void()> emptyString;
    bool marker;
  };
  const std::vector<Case> cases = {
      {"StrokeTextC", [] {}, [this] { strokeTextC(5, std::string("\0", 1), 0, 0, 2); }, true},
      {"StrokeTextCRel", [] {}, [this] { strokeTextCRel(5, std::string("\0", 1), 0, 0, 2); }, true},
      {"BitmapTextC at zoom 2",
       [&] {
         zoom(2);
         bitmapTextC(5, ab, 10, 10);
         bitmapTextCRel(5, ab, 1, 1);
         zoom(1);
       },
       [this] { strokeTextC(5, std::string("\0", 1), 0, 0, 2); }, true},
      {"counted text", [&] { bitmapText("AB", 10, 10); strokeText("AB", 10, 30, 2); },
       [this] { strokeTextCRel(5, std::string("\0", 1), 0, 0, 2); }, true},
      {"BitmapTextC at zoom 1", [&] { bitmapTextC(5, ab, 10, 10); },
       [this] { strokeTextC(5, std::string("\0", 1), 0, 0, 2); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    strokeTextC(5, std::string("\xFF\0", 2), 300, 300, 2);
    c.between();
    c.emptyString();
    clearScreen();
    strokeText(symbol0, 100, 100, 2);
    EXPECT_TRUE(samePixels(drawn(), drawSteps(c.marker ? kBigTriangle : kTriangle, 100, 100, 2).pixels));
  }
}

TEST_P(StrokeTextTest, XorStrokesDrawnTwiceRestoreTheScreen) {
  paintFrameBuffer(0x3C);
  h().call("SetXorMode", {});
  strokeText("W\xC7,x\x7F", 200, 200, 3);
  strokeText("ab\x04", 400, 100, -2);
  EXPECT_NE(screen(), std::vector<uint8_t>(64000, 0x3C));
  strokeText("W\xC7,x\x7F", 200, 200, 3);
  strokeText("ab\x04", 400, 100, -2);
  EXPECT_EQ(screen(), std::vector<uint8_t>(64000, 0x3C));
}

TEST_P(StrokeTextTest, HugeSizesWrapWithoutFaulting) {
  const auto text = counted("AW\xC1\x7F");
  for (int size : {32767, -32768, 4000, -4096, 129}) {
    SCOPED_TRACE(size);
    MemoryGuard guard(h());
    h().call("StrokeText", {text.segment, text.offset, 640, 200, w16(size)});
    EXPECT_TRUE(guard.onlyAllowedChanged());
    EXPECT_TRUE(positionIs(640, 200));
  }
}

// Every stroke is the line from the current position along its scaled
// step, clipped and mapped as DrawLineRel draws it, whether the character
// lies inside the window or is cut by it, at any zoom and origin; the
// strokes are combined in the raster mode one after another. The
// reference draws the same steps with DrawLineRel and MoveRel in XOR
// mode, where a pixel two strokes share cancels.
TEST_P(StrokeTextTest, StrokesAreTheLinesDrawLineRelDrawsInAnyWindowAndZoom) {
  struct Glyph {
    char code;
    const char* steps;
  };
  const Glyph glyphs[] = {{'A', kStepsA}, {'L', kStepsL}, {'\x05', kChevron}};
  struct View {
    int x1, y1, x2, y2, originX, originY, zoom;
    bool onScreen = true;  // whether the string shows
  };
  const View views[] = {
      {0, 0, 1279, 399, 0, 0, 1},                  // the screen: every character whole
      {-32768, -32768, 32767, 32767, -32761, -32765, 1},  // the whole plane, shifted by (7, 3)
      {330, 60, 700, 300, 330, 60, 1},             // the window cuts the first character and the baseline
      {100, 100, 400, 160, 5, 7, 1},               // a window just around the strokes of the string
      {-32768, -32768, 32767, 32767, -16384, -16384, 2},  // zoom 2: the mapping halves every point
      {-32768, 0, 32767, 799, 0, 0, 2, false},            // ... which puts the string far off the screen
      {0, 0, 2559, 799, 0, 0, 2},
      {50, 50, 1000, 600, -20, 3, 3},
  };
  const std::string text = "ALL\x05" "A";
  h().call("SetXorMode", {});
  for (const View& v : views) {
    SCOPED_TRACE(::testing::Message() << "window " << v.x1 << " " << v.y1 << " " << v.x2 << " " << v.y2 << " zoom "
                                      << v.zoom);
    zoom(v.zoom);
    window(v.x1, v.y1, v.x2, v.y2);
    origin(v.originX, v.originY);
    for (int size : {2, 3, -2}) {
      SCOPED_TRACE(size);
      const int x = size < 0 ? 336 : 320 + 5 * size, y = 150;
      clearScreen();
      strokeText(text, x, y, size);
      const PixelSet got = drawn();
      clearScreen();
      moveTo(x, y);
      if (size < 0) moveRel(-8 * size, -10 * -size);
      for (char c : text) {
        if (size < 0) moveRel(8 * size, 10 * -size);
        for (const Glyph& g : glyphs) {
          if (g.code != c) continue;
          for (const Step& st : parseSteps(g.steps)) {
            const int scale = size < 0 ? -size : size;
            if (st.down)
              lineRel(st.x * scale, st.y * scale);
            else
              moveRel(st.x * scale, st.y * scale);
          }
        }
      }
      EXPECT_EQ(got.empty(), !v.onScreen);
      EXPECT_TRUE(samePixels(got, drawn()));
    }
  }
}

WY700_HOST_TESTS(StrokeTextTest);

}  // namespace
}  // namespace wy700::testing
