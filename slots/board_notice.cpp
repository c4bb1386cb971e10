/*
 * Keeps one notice per topic in a fixed table and draws the newest of those shown as a band along
 * the bottom edge. Posting formats the text, makes it one line and stamps the time. No timer runs:
 * a notice whose time is up is dropped when a text is next asked for or the band is drawn.
 */
#include "slots/board_notice.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kTopics = static_cast<int>(NoticeTopic::kCount);
constexpr int kTextLength = 512;
constexpr int kBandLeft = 0;
constexpr int kBandRight = 1030;  // left of the control buttons
constexpr int kBandBottom = 720;
constexpr int kMaxLines = 3;

struct Notice {
  bool shown;
  long long posted;
  long long until;  // 0: until cleared
  char text[kTextLength];
};

Notice notices[kTopics];

Notice& Of(NoticeTopic topic) {
  return notices[static_cast<int>(topic)];
}

void DropExpired(long long now) {
  for (Notice& notice : notices) {
    if (notice.shown && notice.until != 0 && now >= notice.until) notice.shown = false;
  }
}

}  // namespace

void PostBoardNotice(NoticeTopic topic, int milliseconds, const char* format, ...) {
  Notice& notice = Of(topic);
  va_list arguments;
  va_start(arguments, format);
  // Formatted here first, so that an argument may point at the topic's present text.
  char text[kTextLength];
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  // A line break or tab in a file name is shown as ↵, on the one line.
  size_t length = 0;
  // A turn writes up to three bytes and the closing zero needs one: the last turn starts at 507 at
  // most and ends at 510, inside the 512.
  for (const char* at = text; *at != '\0' && length + 4 < sizeof notice.text; ++at) {
    if (static_cast<unsigned char>(*at) < 0x20) {
      std::memcpy(notice.text + length, "↵", 3);
      length += 3;
    } else {
      notice.text[length++] = *at;
    }
  }
  notice.text[length] = '\0';
  notice.posted = GetNowMilliseconds();
  notice.until = milliseconds > 0 ? notice.posted + milliseconds : 0;
  notice.shown = true;
}

void ClearBoardNotice(NoticeTopic topic) {
  Of(topic).shown = false;
}

void ClearBoardNotices() {
  for (Notice& notice : notices) notice.shown = false;
}

// The pointer leads into the table, so the next post on the topic changes the text behind it.
const char* BoardNoticeText(NoticeTopic topic) {
  DropExpired(GetNowMilliseconds());
  const Notice& notice = Of(topic);
  return notice.shown ? notice.text : nullptr;
}

void DrawBoardNotices(int font, int fontSize) {
  DropExpired(GetNowMilliseconds());
  // The newest kMaxLines, oldest first, so the newest ends at the bottom.
  const Notice* shown[kTopics];
  int count = 0;
  for (const Notice& notice : notices) {
    if (notice.shown) shown[count++] = &notice;
  }
  // Sorts by time posted; notices of the same millisecond keep the order of their topics.
  for (int i = 1; i < count; ++i) {
    for (int k = i; k > 0 && shown[k - 1]->posted > shown[k]->posted; --k) {
      const Notice* swap = shown[k];
      shown[k] = shown[k - 1];
      shown[k - 1] = swap;
    }
  }
  // With five shown, first is 2 and entries 2 to 4 are drawn; the older two stay in the table and
  // can come into view once newer ones go.
  const int first = count > kMaxLines ? count - kMaxLines : 0;
  const int lineHeight = fontSize + 8;
  int top = kBandBottom - (count - first) * lineHeight;
  const Colour band = MakeColour(255, 244, 160);
  const Colour edge = MakeColour(192, 0, 0);
  const Colour text = MakeColour(128, 0, 0);
  for (int i = first; i < count; ++i, top += lineHeight) {
    DrawRect(kBandLeft, top, kBandRight, top + lineHeight, band, 1);
    DrawRect(kBandLeft, top, kBandRight, top + lineHeight, edge, 0);
    DrawFormattedText(kBandLeft + 8, top + 4, text, font, "%s", shown[i]->text);
  }
}
