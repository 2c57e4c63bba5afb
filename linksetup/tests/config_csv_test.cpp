// Config.csv: its text for a known configuration, the round trip, and damaged files, which load
// what they give and keep the defaults for the rest.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "linksetup/CDHelper.h"
#include "linksetup/ConfigCsv.h"
#include "platform/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;
using kov::ModuleConfig;

// Builds a configuration in which each setting is given a value, so that one lost on the way
// through the file shows up in a comparison.
ModuleConfig Sample() {
  ModuleConfig c;
  c.module = 2;
  const int kinds[] = {KOV_KIND_NONE, KOV_KIND_TUNER, KOV_KIND_CDK1, KOV_KIND_CDK2,
                       KOV_KIND_CDK3, KOV_KIND_CDK4, KOV_KIND_DECK, KOV_KIND_USER};
  // The index runs on across modules: module 0 starts at kind 0, module 1 at 12 % 8 = 4 (CD-K3).
  // Twelve channels take in all eight kinds, so each row holds every one of them.
  for (int m = 0; m < 4; ++m)
    for (int ch = 0; ch < 12; ++ch) c.kinds[m][ch] = static_cast<BYTE>(kinds[(m * 12 + ch) % 8]);
  c.port = "COM3";
  c.baud = 19200;
  c.userDevice = "Amp";
  // FF and 00 are ordinary command bytes and must survive; the commands between the first and the
  // last stay empty.
  c.userCmd[0] = {0x0A, 0xFF, 0x00};
  c.userCmd[9] = {0x12, 0x34, 0x56, 0x78, 0x9A};
  return c;
}

// Compares field by field with EXPECT, so one run reports every difference; kinds are labelled
// module/channel, commands by index.
void ExpectSame(const ModuleConfig& a, const ModuleConfig& b) {
  EXPECT_EQ(a.module, b.module);
  for (int m = 0; m < 4; ++m)
    for (int ch = 0; ch < 12; ++ch) EXPECT_EQ(a.kinds[m][ch], b.kinds[m][ch]) << m << "/" << ch;
  EXPECT_EQ(a.port, b.port);
  EXPECT_EQ(a.baud, b.baud);
  EXPECT_EQ(a.userDevice, b.userDevice);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.userCmd[i], b.userCmd[i]) << i;
}

TEST(ConfigCsv, TheFilesLines) {
  ModuleConfig c;
  c.module = 1;
  c.kinds[0][0] = KOV_KIND_TUNER;
  c.kinds[3][11] = KOV_KIND_DECK_B;  // a code without a name: an empty field
  c.port = "COM3";
  c.baud = 9600;
  c.userDevice = "Dev";
  c.userCmd[1] = {0x0A, 0x0B};
  // Eleven names, each with its comma: one name before them completes a row of twelve. For Kov4
  // they come first and the lone comma after them closes the empty twelfth field.
  const std::string none11 = "NONE,NONE,NONE,NONE,NONE,NONE,NONE,NONE,NONE,NONE,NONE,";
  // The module number is written as held, from 0, while the rows count from 1: "Kov,1" selects the
  // row Kov2.
  std::string expected = "Kov,1\r\nKov,Ch1,Ch2,Ch3,Ch4,Ch5,Ch6,Ch7,Ch8,Ch9,Ch10,Ch11,Ch12,\r\n";
  expected += "Kov1,TUNER," + none11 + "\r\n";
  expected += "Kov2,NONE," + none11 + "\r\n";
  expected += "Kov3,NONE," + none11 + "\r\n";
  expected += "Kov4," + none11 + ",\r\n";
  expected += "ComPort,COM3,BaudRate,9600\r\n";
  // Command i is on the line numbered i + 1, its bytes in two-digit lower-case hex. An empty
  // command still gets its line, ending in a comma; one with bytes has no comma at the end.
  expected += "Dev,1,\r\nDev,2,0a,0b\r\n";
  for (int i = 3; i <= 10; ++i) expected += "Dev," + std::to_string(i) + ",\r\n";
  EXPECT_EQ(kov::FormatConfigCsv(c), expected);
}

TEST(ConfigCsv, KindNames) {
  struct {
    int code;
    const char* name;
  } kinds[] = {{6, "NONE"},    {0x0B, "TUNER"}, {0x10, "CD-K1"}, {0x11, "CD-K2"}, {0x13, "CD-K3"},
               {0x3B, "CD-K4"}, {0xF2, "DECK"},  {0xF4, "USER1"}};
  for (const auto& k : kinds) {
    EXPECT_STREQ(kov::KindName(k.code), k.name);
    EXPECT_EQ(kov::KindCode(k.name), k.code);
  }
  EXPECT_STREQ(kov::KindName(0xF3), "");
  // Text that names no kind reads as NONE (6), so a code written as an empty field does not come
  // back as itself.
  EXPECT_EQ(kov::KindCode(""), 6);
  EXPECT_EQ(kov::KindCode("tuner"), 6);  // names are case-sensitive
}

TEST(ConfigCsv, RoundTripThroughTheFile) {
  ktest::TempDir dir;
  const CString path = CString((dir / "Config.csv").c_str());
  // The old file makes the write replace an existing Config.csv, not just create one.
  ktest::WriteFile(dir / "Config.csv", "old");
  ASSERT_TRUE(kov::WriteConfigFile(path, Sample()));
  ModuleConfig back;
  ASSERT_TRUE(kov::ReadConfigFile(path, back));
  ExpectSame(back, Sample());
  // Written under another name and renamed: nothing else is left in the folder.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1);
  // An empty device name stays empty, and its bytes stay its bytes.
  ModuleConfig unnamed;
  unnamed.userCmd[2] = {0x0A, 0x0B};
  ModuleConfig read;
  kov::ParseConfigCsv(kov::FormatConfigCsv(unnamed), read);
  ExpectSame(read, unnamed);
}

// A name holding the separator or quotes is written in quotes and read back as typed, with no
// byte more for the module; a plain name is written as it stands.
TEST(ConfigCsv, NamesWithCommasAndQuotesComeBackAsTyped) {
  // The hard cases are a lone separator, a lone quote, and two quotes followed by a comma, which
  // could be taken for the end of a quoted field.
  for (const char* name : {"Amp, rack 2", "\"Main\" amp", ",", "\"", "a\"\",b", "Amp"}) {
    ModuleConfig c = Sample();
    c.userDevice = name;
    // The port stands in mid-line: if its comma split the field, the baud rate after it would be
    // misread.
    c.port = name;
    const std::string text = kov::FormatConfigCsv(c);
    ModuleConfig back;
    kov::ParseConfigCsv(text, back);
    ExpectSame(back, c);
  }
  ModuleConfig c = Sample();
  c.userDevice = "Amp, rack 2";
  const std::string text = kov::FormatConfigCsv(c);
  EXPECT_NE(text.find("\"Amp, rack 2\",1,0a,ff,00\r\n"), std::string::npos) << text;
  const std::string plain = kov::FormatConfigCsv(Sample());
  // The leading newline pins the name to the start of its line, so an opening quote would fail the
  // search.
  EXPECT_NE(plain.find("\nAmp,1,0a,ff,00\r\n"), std::string::npos) << plain;
}

TEST(ConfigCsv, DamagedFilesKeepTheDefaultsForWhatTheyLack) {
  const std::string full = kov::FormatConfigCsv(Sample());
  // Each expect function edits a default configuration; whatever it leaves alone must still have
  // its default after parsing.
  struct Case {
    const char* name;
    std::string text;
    std::function<void(ModuleConfig&)> expect;  // from the defaults
  } cases[] = {
      {"empty file", "", [](ModuleConfig&) {}},
      {"module line only", "Kov,2\r\n", [](ModuleConfig& c) { c.module = 2; }},
      {"module out of range", "Kov,7\r\n", [](ModuleConfig&) {}},
      {"module not a number", "Kov,x\r\n", [](ModuleConfig&) {}},
      {"short module line", "Ko\r\n", [](ModuleConfig&) {}},
      {"one name and a comma", "Kov,0\r\nh\r\nKov1,TUNER,\r\n", [](ModuleConfig& c) { c.kinds[0][0] = KOV_KIND_TUNER; }},
      {"one name without comma", "Kov,0\r\nh\r\nKov1,TUNER\r\n", [](ModuleConfig& c) { c.kinds[0][0] = KOV_KIND_TUNER; }},
      {"extra names and unknown ones",
       "Kov,0\r\nh\r\nKov1,DECK,bogus,,CD-K3,N,N,N,N,N,N,N,N,TUNER,TUNER,\r\n",
       [](ModuleConfig& c) {
         // The unknown name and the empty field still use up channels 1 and 2, which puts CD-K3 at
         // 3. The eight N fill 4 to 11, and the two TUNER past the twelfth are dropped, not
         // carried into the next module.
         c.kinds[0][0] = KOV_KIND_DECK;
         c.kinds[0][3] = KOV_KIND_CDK3;
       }},
      {"port without baud", "a\nb\nc\nd\ne\nf\nComPort,COM4\n", [](ModuleConfig& c) { c.port = "COM4"; }},
      {"bad baud", "a\nb\nc\nd\ne\nf\nComPort,COM4,BaudRate,96x0\n", [](ModuleConfig& c) { c.port = "COM4"; }},
      {"extra fields after the baud", "a\nb\nc\nd\ne\nf\nComPort,COM4,BaudRate,9600,1,2\n",
       [](ModuleConfig& c) {
         // Lines are found by position: six fillers put ComPort on the seventh, where the port
         // settings are read.
         c.port = "COM4";
         c.baud = 9600;
       }},
      {"byte fields", "a\nb\nc\nd\ne\nf\ng\nX,1,5,g7,A,,0b\n",
       [](ModuleConfig& c) {
         // A single digit is the high half of its byte (5 gives 50, A gives A0), a character that
         // is not hex counts as 0 (g7 gives 07), and an empty field adds no byte.
         c.userDevice = "X";
         c.userCmd[0] = {0x50, 0x07, 0xA0, 0x0B};
       }},
      {"a user line without its number", "a\nb\nc\nd\ne\nf\ng\nX,1,01\nlonely\n",
       [](ModuleConfig& c) {
         c.userDevice = "X";
         c.userCmd[0] = {0x01};
       }},
      {"cut off in the middle", full.substr(0, full.find("ComPort") + 12),
       [](ModuleConfig& c) {
         // The cut falls 12 characters into the line, just after "ComPort,COM3": the port is
         // whole, while the baud rate and the user commands keep their defaults.
         const ModuleConfig s = Sample();
         c.module = s.module;
         std::memcpy(c.kinds, s.kinds, sizeof c.kinds);
         c.port = "COM3";
       }},
      {"LF line ends", [&] {
         std::string t = full;
         for (std::size_t at; (at = t.find('\r')) != std::string::npos;) t.erase(at, 1);
         return t;
       }(),
       [](ModuleConfig& c) { c = Sample(); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ModuleConfig expected;
    k.expect(expected);
    ModuleConfig got;
    kov::ParseConfigCsv(k.text, got);
    ExpectSame(got, expected);
  }
  // A missing file changes nothing.
  ModuleConfig kept = Sample();
  ktest::TempDir dir;
  EXPECT_FALSE(kov::ReadConfigFile(CString((dir / "Config.csv").c_str()), kept));
  ExpectSame(kept, Sample());
}

}  // namespace
