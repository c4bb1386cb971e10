// Faces found through fontconfig, asked for Japanese coverage.
#include "platform/desktop/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <string>
#include <utility>

namespace {

bool HasKana(FcPattern* pattern) {
  FcCharSet* chars = nullptr;
  if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &chars) != FcResultMatch) return false;
  return FcCharSetHasChar(chars, 0x3042) && FcCharSetHasChar(chars, 0x30DA);  // あ ペ
}

// Best match for pattern text; empty when fontconfig finds no file.
std::string Match(const char* patternText, int* index, bool* kana) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(patternText));
  if (pattern == nullptr) return {};
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  std::string file;
  if (match != nullptr) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
      file = reinterpret_cast<const char*>(path);
    }
    if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
    *kana = HasKana(match);
    FcPatternDestroy(match);
  }
  return file;
}

std::string EscapeFamily(const char* face) {
  std::string escaped;
  for (const char* p = face; *p != '\0'; ++p) {
    if (*p == '-' || *p == ':' || *p == ',' || *p == '\\') escaped += '\\';
    escaped += *p;
  }
  return escaped;
}

}  // namespace

bool LookUpFontFace(const char* face, FontFace* found) {
  bool kana = false;
  int index = 0;
  const std::string wanted = EscapeFamily(face) + ":lang=ja";
  std::string file = Match(wanted.c_str(), &index, &kana);
  if (!kana) {
    // The face is not installed and its substitute lacks kana: any face
    // that covers Japanese, then whatever there is.
    bool anyKana = false;
    int anyIndex = 0;
    std::string any = Match(":lang=ja", &anyIndex, &anyKana);
    if (anyKana || file.empty()) {
      file = std::move(any);
      index = anyIndex;
    }
  }
  if (file.empty()) return false;
  found->file = std::move(file);
  found->bytes.clear();
  found->index = index;
  return true;
}
