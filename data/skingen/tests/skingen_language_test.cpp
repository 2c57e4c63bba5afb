// The demo skin in the installation's language: a Korean installation's pictures carry Korean
// words (no caption of the English table but names and signs that both languages share), in a
// size that reads, and each installation folder draws in the language it is set to.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "data/skingen/SkinGen.h"
#include "platform/base/codepage.h"
#include "platform/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

// A console installation with the shipped language file, set to `type`.
fs::path ConsoleInstallation(const ktest::TempDir& dir, const std::string& name, const std::string& type) {
  const fs::path folder = dir / name;
  fs::create_directories(folder / "INI");
  const std::string shipped = ktest::ReadFile(fs::path(KELDRA_SOURCE_DIR) / "data/INI/Language.QXF");
  const std::string from = ktest::Utf16Le("Type=KOR", false), to = ktest::Utf16Le("Type=" + type, false);
  std::string file = shipped;
  const std::size_t at = file.find(from);
  EXPECT_NE(at, std::string::npos) << "the shipped language file chooses Korean";
  if (at != std::string::npos) file.replace(at, from.size(), to);
  ktest::WriteFile(folder / "INI" / "Language.QXF", file);
  return folder;
}

// The words of Latin letters in a text.
std::vector<std::wstring> LatinWords(const std::wstring& text) {
  std::vector<std::wstring> words;
  std::wstring word;
  for (wchar_t c : text + L" ") {
    if ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z')) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// Drawn in Korean, the skin keeps only words that are the same in both languages: each one here
// with the reason.
const std::map<std::wstring, const char*> kSharedWords = {
    {L"Keldra", "the console's program name"},
    {L"Talvor", "the system name the top bar shows by default (\"Talvor Vemo System\")"},
    {L"Vemo", "the system name the top bar shows by default"},
    {L"System", "the system name the top bar shows by default"},
    {L"Lumo", "the zone output units' name"},
    {L"Brak", "the Brak units' name"},
    {L"BRAK", "the Brak units' event lamp"},
    {L"Trell", "the Trell sources' name"},
    {L"Kov", "the link modules' name"},
    {L"PD", "a kind of monitored unit"},
    {L"PB", "a kind of monitored unit"},
    {L"SC", "a kind of monitored unit (speaker checker)"},
    {L"AFD", "a kind of monitored unit"},
    {L"PCEM", "the PC emergency paging switch"},
    {L"EP", "the EP microphone and its event"},
    {L"MIC", "the EP MIC selection's name"},
    {L"RM", "the remote microphones 1 to 4 (RM 1 .. RM 4)"},
    {L"BGM", "background music, the switch of a remote microphone"},
    {L"CD", "a medium and its player"},
    {L"USB", "a medium of the CD players"},
    {L"DRP", "the DRP channel of the CD players"},
    {L"PC", "the PC player and the PC microphone"},
    {L"EQ", "the output equaliser"},
    {L"ID", "a user account's ID"},
    {L"II", "the pause keys' sign"},
};

// Single letters are key faces (C clear, E enter, M medium, D, the deck sides A and B, the monitor
// tabs A to D), the source icons' letters and the Lumo units' rows (L1 .. L10).
bool Shared(const std::wstring& word) { return word.size() == 1 || kSharedWords.count(word) > 0; }

TEST(DemoSkinLanguage, AKoreanInstallationsPicturesCarryKoreanWordsThatFit) {
  ktest::TempDir dir;
  const fs::path korean = ConsoleInstallation(dir, "kor", "KOR"), english = ConsoleInstallation(dir, "eng", "ENG");
  skingen::SkinGenerator kor = skingen::GeneratorFor(korean), eng = skingen::GeneratorFor(english);
  ASSERT_EQ(kor.Language(), L"KOR");
  ASSERT_EQ(eng.Language(), L"ENG");
  std::string failed;
  ASSERT_GT(kor.WriteAll(korean.string(), &failed), 0) << failed;
  ASSERT_GT(eng.WriteAll(english.string(), &failed), 0) << failed;

  const std::vector<skingen::DrawnText>& k = kor.DrawnTexts();
  const std::vector<skingen::DrawnText>& e = eng.DrawnTexts();
  // Both draw the same pictures in the same order, a text for a text.
  ASSERT_EQ(k.size(), e.size());
  ASSERT_GT(k.size(), 500u);
  int hangul = 0;
  for (std::size_t i = 0; i < k.size(); ++i) {
    const std::wstring& text = k[i].text;
    SCOPED_TRACE("\"" + kbase::WideToUtf8(text) + "\" for \"" + kbase::WideToUtf8(e[i].text) + "\"");
    for (const std::wstring& word : LatinWords(text)) EXPECT_TRUE(Shared(word)) << "English word " << kbase::WideToUtf8(word);
    hangul += std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0xAC00 && c <= 0xD7A3; });
    // The Korean word fits its place, and reads where the English one read: never smaller than
    // the English word's size, up to 9 pixels.
    EXPECT_TRUE(k[i].fitted);
    EXPECT_GE(k[i].px, std::min(e[i].px, 9));
  }
  EXPECT_GT(hangul, 300);
}

// The remote client's folder has no console language file: its own Language.ini names the
// language; its numbered texts are the client's, so the captions the console numbers keep their
// own words. A console folder's language file wins.
TEST(DemoSkinLanguage, EachFolderDrawsInTheLanguageItIsSetTo) {
  ktest::TempDir dir;
  const skingen::Caption close = skingen::Lang(138, L"Close", L"닫기");
  const skingen::Caption on{L"On", L"켬"};
  struct Case {
    const char* what;
    const char* clientType;   // Language.ini's "Type", null: no file
    const char* consoleType;  // INI/Language.QXF's "Type", null: no file
    const wchar_t *language, *close, *on;
  };
  const Case cases[] = {
      {"client in English", "ENG", nullptr, L"ENG", L"Close", L"On"},
      {"client in Korean", "KOR", nullptr, L"KOR", L"닫기", L"켬"},
      {"client, type not set", "", nullptr, L"KOR", L"닫기", L"켬"},
      {"nothing", nullptr, nullptr, L"KOR", L"닫기", L"켬"},
      {"console in English", nullptr, "ENG", L"ENG", L"Shut", L"On"},
      {"console in Korean beside an English client file", "ENG", "KOR", L"KOR", L"닫아", L"켬"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = dir / std::to_string(n++);
    fs::create_directories(folder);
    if (c.clientType)
      ktest::WriteFile(folder / "Language.ini", ktest::Utf16Le(std::string("[Lan]\r\nType=") + c.clientType +
                                                               "\r\n[KOR]\r\n138=클라이언트 글\r\n[ENG]\r\n138=Client text\r\n"));
    if (c.consoleType) {
      fs::create_directories(folder / "INI");
      ktest::WriteFile(folder / "INI" / "Language.QXF",
                       ktest::Utf16Le(std::string("[Lan]\r\nType=") + c.consoleType + "\r\n[KOR]\r\n138=닫아\r\n[ENG]\r\n138=Shut\r\n"));
    }
    const skingen::SkinGenerator generator = skingen::GeneratorFor(folder);
    EXPECT_EQ(generator.Language(), c.language);
    EXPECT_EQ(generator.CaptionText(close, -1, -1), c.close);
    EXPECT_EQ(generator.CaptionText(on, -1, -1), c.on);
  }
}

}  // namespace
