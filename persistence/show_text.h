// The text of the board's own file, zarbelle.txt: what the board keeps
// beyond config.txt and se_list.txt (levels of single buttons, switches,
// outputs, remote control), as "key = value" lines a person can read and
// fix. Lines the board does not know (a newer program's keys, comments,
// anything it cannot read) are kept as they are and written back.
#pragma once

#include <string>
#include <vector>

struct ShowLine {
  std::string key;    // empty for a comment, a blank line or one without "="
  std::string value;  // without the white space round it
  std::string text;   // the line as read, without its line end
};

struct ShowText {
  std::vector<ShowLine> lines;
};

// Reads the file's text (a UTF-8 byte-order mark, Windows line ends and a
// last line without its end are taken as well); never fails.
void ParseShowText(const std::string& text, ShowText* show);
// The lines in order, each ended by "\n"; a line set by the board is
// written as "key = value", every other line as it was read.
std::string FormatShowText(const ShowText& show);

// The value of the last line with this key, or null.
const std::string* ShowValue(const ShowText& show, const char* key);
// Sets key's value: the first line with the key takes it (later lines with
// the same key go), or a line is added at the end. A value cannot hold a
// line end: one that does is cut there.
void SetShowValue(ShowText* show, const char* key, const std::string& value);
void RemoveShowValue(ShowText* show, const char* key);

// Typed values. A value missing or not of the kind asked for gives
// otherwise; a number outside lowest..highest is held to it.
bool ShowFlag(const ShowText& show, const char* key, bool otherwise);
void SetShowFlag(ShowText* show, const char* key, bool on);  // "on" / "off"
int ShowInteger(const ShowText& show, const char* key, int otherwise, int lowest, int highest);
void SetShowInteger(ShowText* show, const char* key, int value);
double ShowNumber(const ShowText& show, const char* key, double otherwise, double lowest,
                  double highest);
void SetShowNumber(ShowText* show, const char* key, double value, int decimals);
