/*
 * Works out and draws the time, state, level and bar shown on a loaded slot. Each frame
 * DrawSlotMarksIn reads the sound's times, ChooseSlotMarks turns them into texts and numbers
 * without drawing, and the result is painted into the given area. State and level texts are kept
 * in images that Render refreshes only when their text changes. The countdown uses such an image
 * only when the glyph strip cannot supply it. MakeSlotMarkImages has to run first, or nothing is
 * drawn.
 */
#include "slots/slot_marks.h"

#include <cstdio>
#include <cstring>

#include "slots/glyph_strip.h"
#include "slots/slot.h"

namespace {

constexpr const char* kLoopLabel = "ループ";
constexpr const char* kFadeLabel = "フェード";
constexpr const char* kEstimatePrefix = "約";
constexpr int kCountdownTop = 46;  // below the number and the name
// Distance of the small texts' top from the area's bottom edge: 7 for the bar plus 22, so 29.
constexpr int kSmallRowAbove = kBarHeight + 22;

void Copy(char* to, const char* text) {
  std::snprintf(to, kMarkTextLength, "%s", text);
}

// Draws text into image (cleared first) when it differs from what the
// image holds; returns the text's width.
void Render(int image, char* held, const char* text, int font, Colour colour, int* width,
            int* renders) {
  // An unchanged text also keeps its stored width, which was measured when that text was drawn.
  if (std::strcmp(held, text) == 0) return;
  Copy(held, text);
  SetDrawTarget(image);
  ClearDrawTarget();
  if (text[0] != '\0') DrawFormattedText(0, 0, colour, font, "%s", text);
  // Later drawing in the frame expects the back buffer, so the target must not stay on the image.
  SetDrawTarget(kBackBuffer);
  if (width != nullptr) *width = text[0] != '\0' ? FormattedTextWidth(font, "%s", text) : 0;
  ++*renders;
}

}  // namespace

void FormatShowTime(int milliseconds, char* text, std::size_t size) {
  if (size == 0) return;
  text[0] = '\0';
  if (milliseconds < 0) return;
  // The switch is made on the rounded value: 9900 ms gives 99 tenths and shows 0:09.9, while 9901
  // ms gives 100 and falls through to 0:10. Testing the raw time instead could print ten seconds
  // in the tenths form.
  const int tenths = (milliseconds + 99) / 100;
  if (tenths < 100) {
    std::snprintf(text, size, "0:%02d.%d", tenths / 10, tenths % 10);
    return;
  }
  const int seconds = (milliseconds + 999) / 1000;
  std::snprintf(text, size, "%d:%02d", seconds / 60, seconds % 60);
}

void FormatLevel(int levelDb, char* text, std::size_t size) {
  if (size == 0) return;
  text[0] = '\0';
  if (levelDb != 0) std::snprintf(text, size, "%+d dB", levelDb);
}

SlotMarks ChooseSlotMarks(const SoundTimes& times, int levelDb) {
  SlotMarks marks{};
  // Zero would mean an empty bar, whose track is still drawn; -1 means no bar.
  marks.barPermille = -1;
  FormatLevel(levelDb, marks.level, sizeof marks.level);
  const int length = times.lengthMs;
  if (times.playing != 1) {
    char shown[kMarkTextLength];
    FormatShowTime(length, shown, sizeof shown);
    // An unknown, negative length leaves the text empty, so the estimate prefix does not appear on
    // its own.
    if (shown[0] != '\0') {
      std::snprintf(marks.state, sizeof marks.state, "%s%s",
                    times.lengthExact == 1 ? "" : kEstimatePrefix, shown);
    }
    return marks;
  }
  const bool fading = times.fadeLeftMs >= 0;
  // Stays -1 when the length is unknown, which gives no countdown, no bar and no warning.
  int left = -1;
  if (length >= 0) {
    left = length - times.positionMs;
    // The reported position can pass the length, above all when the length is an estimate.
    if (left < 0) left = 0;
    marks.barPermille =
        length > 0 ? static_cast<int>(static_cast<long long>(left) * kBarPermille / length) : 0;
  }
  if (fading) {
    Copy(marks.state, kFadeLabel);
    // While fading, the countdown tells when the fade ends, but the bar still follows the sound's
    // own length.
    FormatShowTime(times.fadeLeftMs, marks.countdown, sizeof marks.countdown);
  } else {
    if (times.looping == 1) Copy(marks.state, kLoopLabel);
    FormatShowTime(left, marks.countdown, sizeof marks.countdown);
  }
  if (times.looping != 1 && !fading && left >= 0 && left < kWarnMilliseconds) {
    marks.warning = 1;
    // With 9700 ms left the remainder is 700 and the marks show; with 9300 ms it is 300 and they
    // are hidden.
    marks.hidden = left % (2 * kBlinkMilliseconds) < kBlinkMilliseconds ? 1 : 0;
  }
  return marks;
}

void MakeSlotMarkImages(SoundSlot* slot, const SlotLook& look) {
  SlotMarkImages& images = slot->marks;
  // A second call must not replace the image handles the slot already holds.
  if (images.made == 1) return;
  images.countdownImage = MakeImage(kSlotWidth, look.countdownFontSize, 1);
  images.stateImage = MakeImage(kSlotWidth, look.nameFontSize, 1);
  images.levelImage = MakeImage(kSlotWidth, look.nameFontSize, 1);
  // Matches what Render compares against, so an image is first drawn when its text is no longer
  // empty.
  images.countdown[0] = images.state[0] = images.level[0] = '\0';
  images.countdownWidth = images.levelWidth = 0;
  images.made = 1;
}

void DrawSlotMarks(SoundSlot* slot, const SlotLook& look) {
  DrawSlotMarksIn(slot, look, slot->rect);
}

void DrawSlotMarksIn(SoundSlot* slot, const SlotLook& look, const ButtonRect& area) {
  SlotMarkImages& images = slot->marks;
  if (images.made == 0) return;
  SoundTimes times{};
  if (GetSoundTimes(slot->soundHandle, &times) != 0) return;
  const SlotMarks marks = ChooseSlotMarks(times, slot->levelDb);
  // The countdown changes up to ten times a second: drawn from the glyph
  // strip each frame, it is never laid out or drawn into an image.
  const GlyphStrip* glyphs = look.countdownGlyphs;
  const bool fromGlyphs = glyphs != nullptr && GlyphStripHas(*glyphs, marks.countdown);
  if (!fromGlyphs) {
    Render(images.countdownImage, images.countdown, marks.countdown, look.countdownFont,
           look.colourMark, &images.countdownWidth, &images.renders);
  }
  Render(images.stateImage, images.state, marks.state, look.nameFont, look.colourText, nullptr,
         &images.renders);
  Render(images.levelImage, images.level, marks.level, look.nameFont, look.colourText,
         &images.levelWidth, &images.renders);

  const ButtonRect& r = area;
  const int width = r.x2 - r.x1;
  if (marks.hidden == 0) {
    if (marks.countdown[0] != '\0' && fromGlyphs) {
      const int shown = GlyphStripWidth(*glyphs, marks.countdown);
      DrawGlyphStrip(*glyphs, r.x1 + (width - shown) / 2, r.y1 + kCountdownTop, marks.countdown);
    } else if (marks.countdown[0] != '\0') {
      DrawImage(r.x1 + (width - images.countdownWidth) / 2, r.y1 + kCountdownTop,
                images.countdownImage, 1);
    }
    if (marks.barPermille >= 0) {
      // At width 170 and 250 permille, 42 pixels are filled. The fill starts at the left edge and
      // is drawn after the track, which would otherwise cover it.
      const int filled = width * marks.barPermille / kBarPermille;
      DrawRect(r.x1, r.y2 - kBarHeight, r.x2, r.y2, look.colourBarTrack, 1);
      DrawRect(r.x1, r.y2 - kBarHeight, r.x1 + filled, r.y2, look.colourMark, 1);
    }
  }
  // The state and level lie outside the blink test, so they stay visible while the countdown and
  // bar are hidden.
  const int row = r.y2 - kSmallRowAbove;
  if (marks.state[0] != '\0') DrawImage(r.x1 + 4, row, images.stateImage, 1);
  if (marks.level[0] != '\0') {
    // Uses the measured text width, because the image is as wide as a slot and would not align
    // right by itself.
    DrawImage(r.x2 - 4 - images.levelWidth, row, images.levelImage, 1);
  }
}
