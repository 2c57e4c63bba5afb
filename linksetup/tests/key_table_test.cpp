// Every key table index by index, written out from the tables' definitions, and the five-byte
// commands the builder makes of them.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "linksetup/CDHelper.h"
#include "platform/testkit/ui_driver.h"

namespace {

using Table = std::map<int, BYTE>;

// Indexes 5..13 -> 11..19 and 14 -> 10.
Table WithKeypad(Table t) {
  // Index 5 + n gives 11 hex + n, so index 9 is 15 hex. Numeral 0 comes last, at 14, with the code
  // 10.
  for (int i = 5; i <= 13; ++i) t[i] = static_cast<BYTE>(0x11 + i - 5);
  t[14] = 0x10;
  return t;
}

// Every index from -2 to last + 2: the table's code, else FF.
void ExpectTable(const char* name, int first, int last, const Table& table, const std::function<BYTE(int)>& lookup) {
  // Two indexes beyond either end are tried, so a bound that is off by one shows. A gap inside the
  // range must give FF as well, such as the deck's index 21.
  for (int i = first - 2; i <= last + 2; ++i) {
    const auto it = table.find(i);
    const BYTE expected = (i >= first && i <= last && it != table.end()) ? it->second : 0xFF;
    EXPECT_EQ(lookup(i), expected) << name << " index " << i;
  }
}

TEST(KeyTables, EveryModelAndDiscKind) {
  const Table k1 = WithKeypad({{0, 0x20}, {1, 0x21}, {2, 0x22}, {3, 0x28}, {4, 0x29},
                               {20, 0x25}, {21, 0x2D}, {22, 0x26}, {23, 0x2E}});
  const Table k3 = WithKeypad({{0, 0x40}, {1, 0x41}, {2, 0x42}, {3, 0x48}, {4, 0x49}, {15, 0x4A}, {20, 0x45},
                               {21, 0x4D}, {22, 0x46}, {23, 0x4E}, {45, 0x01}, {46, 0x02}, {47, 0x4A}});
  // One page for each disc kind. A page holds just the kind key that leads on from it: 32 on page
  // 0, 33 on page 1 and 31 on page 2, which leads back to 0.
  const Table k2[3] = {
      WithKeypad({{0, 0x20}, {1, 0x21}, {2, 0x22}, {3, 0x28}, {4, 0x29}, {20, 0x25}, {21, 0x2D}, {22, 0x26},
                  {23, 0x2E}, {32, 0x07}}),
      WithKeypad({{0, 0xC0}, {1, 0xC1}, {2, 0xC2}, {3, 0xC8}, {4, 0xC9}, {20, 0xC5}, {21, 0xCD}, {22, 0xC6},
                  {23, 0xCE}, {33, 0x08}}),
      WithKeypad({{0, 0xE0}, {1, 0xE1}, {2, 0xE2}, {3, 0xE9}, {4, 0xEA}, {20, 0xE6}, {21, 0xED}, {22, 0xE7},
                  {23, 0xEE}, {31, 0x03}})};
  // Against the CD-K2 pages, keys 20 and 22 have other codes on each page, and page 2 adds the six
  // disc buttons at 48 to 53, F1 to F6.
  const Table k4[3] = {
      WithKeypad({{0, 0x20}, {1, 0x21}, {2, 0x22}, {3, 0x28}, {4, 0x29}, {20, 0x2F}, {21, 0x2D}, {22, 0x30},
                  {23, 0x2E}, {32, 0x07}}),
      WithKeypad({{0, 0xC0}, {1, 0xC1}, {2, 0xC2}, {3, 0xC8}, {4, 0xC9}, {20, 0xCF}, {21, 0xCD}, {22, 0xD0},
                  {23, 0xCE}, {33, 0x08}}),
      WithKeypad({{0, 0xE0}, {1, 0xE1}, {2, 0xE2}, {3, 0xE9}, {4, 0xEA}, {20, 0xEF}, {21, 0xED}, {22, 0xF0},
                  {23, 0xEE}, {31, 0x03}, {48, 0xF1}, {49, 0xF2}, {50, 0xF3}, {51, 0xF4}, {52, 0xF5}, {53, 0xF6}})};
  const Table tuner = WithKeypad({{19, 0x67}, {24, 0x60}, {25, 0x61}, {26, 0x62}, {27, 0x63}, {29, 0x65}, {30, 0x66},
                                  {34, 0x68}, {35, 0x69}, {36, 0x6A}, {37, 0x6B}, {38, 0x6C}});
  const Table deck = {{0, 0x35}, {1, 0x36}, {20, 0x34}, {22, 0x32}};
  // The pages end at different indexes: 33 is a key on page 1 but must give FF on page 0, which
  // ends at 32.
  const int k2Last[3] = {32, 33, 31}, k4Last[3] = {32, 33, 53};

  CCDHelper h;
  ExpectTable("CD-K1", 0, 23, k1, [&](int i) { return h.m_CDK1.KeyCode(i); });
  ExpectTable("CD-K3", 0, 47, k3, [&](int i) { return h.m_CDK3.KeyCode(i); });
  for (int kind = 0; kind < 3; ++kind) {
    ExpectTable("CD-K2", 0, k2Last[kind], k2[kind], [&](int i) { return h.m_CDK2.KeyCode(i, kind); });
    ExpectTable("CD-K4", 0, k4Last[kind], k4[kind], [&](int i) { return h.m_CDK4.KeyCode(i, kind); });
  }
  // Kind 3 lies past the three pages and gives FF even for index 0, a key on each of them.
  EXPECT_EQ(h.m_CDK4.KeyCode(0, 3), 0xFF);
  ExpectTable("tuner", 5, 38, tuner, [&](int i) { return h.m_Tuner.KeyCode(i); });
  ExpectTable("deck", 0, 22, deck, [&](int i) { return h.m_Deck.KeyCode(i); });
}

// The two pointers in the braces are taken as a range, so this is a copy of the five bytes.
std::vector<BYTE> Command(const CCDHelper& h) { return {h.m_Command, h.m_Command + 5}; }

TEST(KeyCommands, FiveBytesWithTheirSum) {
  ktest::UiDriver ui;
  CCDHelper h;
  EXPECT_EQ(h.m_byDeviceType, 0xFF);
  EXPECT_EQ(Command(h), std::vector<BYTE>(5, 0));
  // The last command byte is the low byte of the sum of the four before it. For the CD-K4's key 48
  // that is FE + 03 + 11 + F1 = 203 hex, so 03. An index without a key still makes a command, with
  // FF as its key code.
  struct Case {
    int index, disc, type;
    std::vector<BYTE> command;
  } cases[] = {
      {0, 0, 0x10, {0xFE, 0x03, 0x10, 0x20, 0x31}},
      {48, 2, 0x3B, {0xFE, 0x03, 0x11, 0xF1, 0x03}},  // a CD-K4 announces itself as a CD-K2
      {4, 0, 0x0B, {0xFE, 0x03, 0x0B, 0xFF, 0x0B}},   // tuner keys start at 5
      {39, 0, 0x0B, {0xFE, 0x03, 0x0B, 0xFF, 0x0B}},
      {14, 0, 0x0B, {0xFE, 0x03, 0x0B, 0x10, 0x1C}},
      {1, 0, 0xF3, {0xFE, 0x03, 0xF3, 0x36, 0x2A}},
      {47, 0, 0x13, {0xFE, 0x03, 0x13, 0x4A, 0x5E}},
      {0, 3, 0x3B, {0xFE, 0x03, 0x11, 0xFF, 0x11}},  // no page: no message for a CD-K4
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(h.MakeKeyCommand(c.index, c.disc, c.type));
    EXPECT_EQ(Command(h), c.command) << c.index << " " << c.type;
  }
  EXPECT_TRUE(ui.Shown().empty());

  // A CD-K2 without a page: a message for every index but 31, the key code FF either way.
  EXPECT_TRUE(h.MakeKeyCommand(0, 3, 0x11));
  EXPECT_EQ(Command(h), (std::vector<BYTE>{0xFE, 0x03, 0x11, 0xFF, 0x11}));
  ASSERT_EQ(ui.Shown().size(), 1u);
  EXPECT_EQ(ui.Shown()[0].text, CString(L"CDK2_no_info_protocol"));
  EXPECT_TRUE(h.MakeKeyCommand(31, 3, 0x11));
  // Messages add up over the test, so a count still at 1 means index 31 raised none.
  EXPECT_EQ(ui.Shown().size(), 1u);

  // An unknown device: a message, FALSE, the last command kept.
  EXPECT_FALSE(h.MakeKeyCommand(0, 0, 0x07));
  // These are the bytes of the index 31 call, so the refused call wrote nothing into m_Command.
  EXPECT_EQ(Command(h), (std::vector<BYTE>{0xFE, 0x03, 0x11, 0xFF, 0x11}));
  ASSERT_EQ(ui.Shown().size(), 2u);
  EXPECT_EQ(ui.Shown()[1].text, CString(L"Unknown Device!"));
}

}  // namespace
