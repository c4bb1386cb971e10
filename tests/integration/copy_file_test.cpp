// Copying a sound file into the board's folder whole, and never over
// another file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/platform.h"

namespace {

// Gives each test a new temporary folder and removes it afterwards, so the platform's file
// functions run on real files. The tests make files by bare name, call the function, then check
// its return value, the bytes read back and the number of entries left. The text encoding test
// needs no folder and stands outside the fixture.
class CopyFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, since mkdtemp puts the folder's real name over the X's.
    char pattern[] = "/tmp/zarbelle-copy-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // A test may have made the folder read-only, and rm could not remove its entries then.
    chmod(folder_.c_str(), 0755);
    (void)std::system(("rm -rf '" + folder_ + "'").c_str());
  }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  void Write(const std::string& name, const std::string& content) {
    std::ofstream(Path(name), std::ios::binary) << content;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  int EntryCount() const {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      (void)entry;
      ++count;
    }
    return count;
  }
  std::string folder_;
};

TEST_F(CopyFile, CopiesWholeAndReplacesOnlyWhenAllowed) {
  std::string big(300000, '\0');
  // The i / 251 term keeps the bytes from repeating every 256: byte 0 is 0, byte 256 is 1793 mod
  // 256 = 1. A block dropped or written twice therefore shows.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
  Write("from.wav", big);
  // The last argument 1 refuses an existing target, 0 replaces it; a result of 0 is failure.
  EXPECT_NE(CopyFileA(Path("from.wav").c_str(), Path("to.wav").c_str(), 1), 0);
  EXPECT_EQ(Read("to.wav"), big);

  Write("taken.wav", "another sound");
  EXPECT_EQ(CopyFileA(Path("from.wav").c_str(), Path("taken.wav").c_str(), 1), 0);
  EXPECT_EQ(Read("taken.wav"), "another sound") << "never replaced";
  EXPECT_NE(CopyFileA(Path("from.wav").c_str(), Path("taken.wav").c_str(), 0), 0);
  EXPECT_EQ(Read("taken.wav"), big);
  EXPECT_EQ(EntryCount(), 3) << "no part-written file left beside them";
}

TEST_F(CopyFile, FailuresLeaveNothingBehind) {
  Write("from.wav", "RIFF");
  ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
  EXPECT_EQ(CopyFileA(Path("missing.wav").c_str(), Path("a.wav").c_str(), 1), 0);
  EXPECT_EQ(CopyFileA(Path("folder").c_str(), Path("b.wav").c_str(), 1), 0) << "not a file";
  EXPECT_EQ(CopyFileA(Path("from.wav").c_str(), Path("nowhere/c.wav").c_str(), 1), 0);
  // Only from.wav and the folder made above.
  EXPECT_EQ(EntryCount(), 2);
  if (geteuid() != 0) {  // root writes into read-only folders
    ASSERT_EQ(chmod(folder_.c_str(), 0555), 0);
    EXPECT_EQ(CopyFileA(Path("from.wav").c_str(), Path("d.wav").c_str(), 1), 0);
  }
}

TEST_F(CopyFile, FullPathsResolveLinksAndFoldersAreMadeOnce) {
  ASSERT_NE(CreateDirectoryA(Path("se").c_str(), nullptr), 0);
  EXPECT_EQ(CreateDirectoryA(Path("se").c_str(), nullptr), 0) << "already there";
  Write("se/a.wav", "RIFF");
  ASSERT_EQ(symlink(Path("se").c_str(), Path("link").c_str()), 0);
  char full[4096];
  char* part = nullptr;
  // The link leads to se, whose parent is the test's folder again, so this names the same file.
  const std::string spelled = Path("link/../se/./a.wav");
  ASSERT_GT(GetFullPathNameA(Path("link/a.wav").c_str(), sizeof full, full, &part), 0u);
  // Compared with realpath, not folder_, because the temporary folder may itself lie behind a
  // link.
  char real[4096];
  ASSERT_NE(realpath(Path("se/a.wav").c_str(), real), nullptr);
  EXPECT_STREQ(full, real);
  EXPECT_STREQ(part, "a.wav");
  EXPECT_GT(GetFullPathNameA(spelled.c_str(), sizeof full, full, nullptr), 0u);
  EXPECT_EQ(GetFullPathNameA(Path("none.wav").c_str(), sizeof full, full, nullptr), 0u);
  EXPECT_EQ(GetFullPathNameA(Path("se/a.wav").c_str(), 4, full, nullptr), 0u) << "does not fit";
}

TEST(TextEncoding, Cp932ToUtf8) {
  struct Case {
    const char* in;
    // UTF-8 bytes without the NUL: four katakana of three bytes each give 12.
    int length;  // -1: refused
    const char* out;
  } cases[] = {
      {"\x83\x57\x83\x93\x83\x4f\x83\x8b", 12, "ジングル"},
      {"drum.wav", 8, "drum.wav"},
      {"\x8c\xf8\x89\xca\x89\xb9", 9, "効果音"},
      {"\xb1\xb2", 6, "ｱｲ"},  // half-width katakana, one byte each
      {"\x83", -1, ""},       // a lead byte cut off
      {"\x83\x57\xff", -1, ""},
  };
  for (const Case& c : cases) {
    char out[64];
    EXPECT_EQ(ConvertCp932ToUtf8(c.in, out, sizeof out), c.length) << c.out;
    if (c.length >= 0) {
      EXPECT_STREQ(out, c.out);
    }
  }
  // The two characters need six bytes and a NUL; the conversion must refuse, not return the first
  // one alone.
  char small[4];
  EXPECT_EQ(ConvertCp932ToUtf8("\x83\x57\x83\x93", small, sizeof small), -1) << "does not fit";
}

}  // namespace
