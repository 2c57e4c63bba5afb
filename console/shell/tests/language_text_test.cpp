// The operator's texts of an installation laid out before some texts existed: its own language
// file keeps its texts, and every number it lacks reads as the text the console ships with, in
// both languages (the lost-zone, port, holiday, rollback and play-failure boxes among them).
// data/tests/previous-release/Language.QXF is the language file as the release before those
// texts laid it out.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/LanguageText.h"
#include "platform/base/codepage.h"
#include "platform/profile/profile.h"
#include "platform/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLanguageFile = 22;

// The numbered texts of one section of a language file, each read as a text is read.
std::map<int, CString> Texts(const fs::path& file, const wchar_t* section) {
  const CString path(kbase::Utf8ToWide(file.string()));
  std::vector<wchar_t> keys(1 << 20, 0);
  GetPrivateProfileStringW(section, nullptr, L"", keys.data(), static_cast<DWORD>(keys.size()), path);
  std::map<int, CString> texts;
  for (const wchar_t* key = keys.data(); *key; key += std::wcslen(key) + 1) {
    const std::wstring name(key);
    if (name.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
    wchar_t text[1024] = {};
    GetPrivateProfileStringW(section, key, L"", text, 1024, path);
    texts.emplace(std::stoi(name), CString(text));
  }
  return texts;
}

class LanguageTexts : public ::testing::Test {
 protected:
  void SetUp() override { kprofile::FlushCache(); }
  void TearDown() override {
    g_INIManager.SetFilePath(kLanguageFile, CString());
    g_GrolbalControl.m_bEnglish = 0;
    kprofile::FlushCache();
  }
  void Install(const fs::path& file) {
    g_INIManager.SetFilePath(kLanguageFile, CString(kbase::Utf8ToWide(file.string())));
  }
  CString Text(int n, bool english) {
    g_GrolbalControl.m_bEnglish = english ? 1 : 0;
    return GetLanguageText(n);
  }

  const fs::path source_ = KELDRA_SOURCE_DIR;
  ktest::TempDir dir_;
};

TEST_F(LanguageTexts, AnOlderInstallationFileKeepsItsTextsAndGetsEveryTextAddedSince) {
  const fs::path previous = source_ / "data/tests/previous-release/Language.QXF";
  const fs::path shipped = source_ / "data/INI/Language.QXF";
  const fs::path installed = dir_.path() / "INI" / "Language.QXF";
  ktest::WriteFile(installed, ktest::ReadFile(previous));
  Install(installed);
  for (const bool english : {false, true}) {
    SCOPED_TRACE(english ? "ENG" : "KOR");
    const wchar_t* section = english ? L"ENG" : L"KOR";
    const std::map<int, CString> old = Texts(previous, section), now = Texts(shipped, section);
    ASSERT_GT(old.size(), 100u);
    // The texts the programs added since: the lost-zone box, the port, holiday, file-name and
    // rollback boxes, the play failures and the first-name columns.
    for (int n : {180, 181, 182, 183, 190, 191, 192, 193, 194, 195, 196, 260, 261, 262, 263, 264}) {
      EXPECT_EQ(old.count(n), 0u) << n << " was not in the older file";
      ASSERT_EQ(now.count(n), 1u) << n;
      EXPECT_FALSE(Text(n, english).IsEmpty()) << n;
    }
    // Every number of the shipped file has a text: the installation's own where it has one.
    for (const auto& [n, text] : now) {
      const auto own = old.find(n);
      EXPECT_EQ(Text(n, english), own != old.end() ? own->second : text) << n;
    }
  }
}

TEST_F(LanguageTexts, TheInstallationsOwnTextWinsEvenWhenEmptyAndANumberNoFileHoldsIsEmpty) {
  const fs::path installed = dir_.path() / "INI" / "Language.QXF";
  ktest::WriteFile(installed, ktest::Utf16Le("[KOR]\r\n40=여기 저장\r\n180=\r\n[ENG]\r\n40=Stored here\r\n"));
  Install(installed);
  const std::map<int, CString> shipped = Texts(source_ / "data/INI/Language.QXF", L"ENG");
  EXPECT_EQ(Text(40, true), CString(L"Stored here"));
  EXPECT_EQ(Text(40, false), CString(L"여기 저장"));
  EXPECT_EQ(Text(180, false), CString()) << "present, and empty by the installation's choice";
  EXPECT_EQ(Text(180, true), shipped.at(180));
  EXPECT_EQ(Text(999999, true), CString());

  // Without any language file the shipped texts stand.
  Install(dir_.path() / "INI" / "Missing.QXF");
  EXPECT_EQ(Text(40, true), shipped.at(40));
}

}  // namespace
