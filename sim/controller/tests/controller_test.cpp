#include "sim/controller/controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "sim/controller/control.h"
#include "sim/controller/tests/codes.h"

namespace {

using zornsim::Bytes;
using zornsim::Controller;
using zornsim::CtrlFrame;

std::vector<CtrlFrame> Decode(const std::vector<Bytes>& frames) {
  std::vector<CtrlFrame> out;
  for (const auto& b : frames) {
    CtrlFrame f;
    EXPECT_TRUE(zornsim::DecodeCtrlFrame(b.data(), b.size(), f));
    out.push_back(f);
  }
  return out;
}

std::vector<CtrlFrame> Send(Controller& c, std::uint8_t code, std::uint8_t seq, const Bytes& payload = {}) {
  return Decode(c.OnFrame({code, seq, payload}));
}

using zornsimtest::Codes;

std::uint16_t Word(const Bytes& p, std::size_t i) { return static_cast<std::uint16_t>(p[2 * i] | (p[2 * i + 1] << 8)); }

// A table frame's payload: index bytes, table bytes, then the key low byte first.
Bytes Table(std::size_t size, std::initializer_list<std::uint8_t> index, std::uint16_t key) {
  Bytes p(index);
  p.resize(size - 2, 0x5A);
  p.push_back(static_cast<std::uint8_t>(key & 0xFF));
  p.push_back(static_cast<std::uint8_t>(key >> 8));
  return p;
}

// Every command is acknowledged with its own sequence byte first; requests bring their answers.
TEST(Controller, AnswersEachCommandAsTheLinkExpects) {
  struct Case {
    const char* name;
    std::uint8_t code;
    Bytes payload;
    const char* answers;  // codes after the acknowledgement
  } cases[] = {
      {"table keys", 0x71, {}, "57"},
      {"levels", 0x72, {}, "69"},
      {"Lumo unit state", 0x73, {4}, "58"},
      {"scenario keys", 0x76, {}, "6A"},
      {"state: each connected unit, then the output flags", 0x77, {}, "56 56 56 56 56 56 56 56 56 56 6B"},
      {"preset run", 0x3D, {2}, "59"},
      {"zone command on two units", 0x05, [] {
         Bytes p(23, 0);
         p[1 + 2 * 0] = 0x01;
         p[1 + 2 * 9 + 1] = 0x80;
         return p;
       }(),
       "56 56"},
      {"device read of PD 1", 0x90,
       zornsim::EncodeDevFrame({0x0202, 1, 0x81, 7, 30, 0x0202, 0x400, {}}), "90"},
      {"device read of an address nobody has", 0x90,
       zornsim::EncodeDevFrame({0x0203, 1, 0x81, 7, 30, 0x0203, 0x400, {}}), ""},
      {"source key", 0x25, {0x10, 0xFE, 0x03, 0x0B, 0x17, 0x23}, ""},
      {"deck key", 0x26, {0x10, 0xF2, '5'}, ""},
      {"power", 0x38, {0}, ""},
      {"output level", 0x17, {3, 40}, ""},
      {"input levels", 0x19, Bytes(16, 1), ""},
      {"mixing matrix", 0x28, Bytes(128, 0), ""},
      {"emergency router reset", 0x2F, Bytes(20, 0), ""},
      {"group table", 0x03, Table(23, {31}, 0x1111), ""},
      {"a command the controller does not know", 0x42, {1, 2, 3}, ""},
  };
  for (const auto& c : cases) {
    Controller ctl;
    auto out = Send(ctl, c.code, 0xA7, c.payload);
    ASSERT_FALSE(out.empty()) << c.name;
    EXPECT_EQ(out[0].code, 0x60) << c.name;
    EXPECT_EQ(out[0].seq, 0xA7) << c.name;
    EXPECT_TRUE(out[0].payload.empty()) << c.name;
    out.erase(out.begin());
    EXPECT_EQ(Codes(out), c.answers) << c.name;
    EXPECT_EQ(ctl.stats().commands, 1u) << c.name;
    EXPECT_EQ(ctl.stats().malformed, 0u) << c.name;
  }
}

TEST(Controller, RefusesCommandsThatCannotBeAndNeverAnswersLinkAcknowledgements) {
  struct Case {
    const char* name;
    std::uint8_t code;
    Bytes payload;
  } cases[] = {
      {"request with a payload", 0x71, {0}},
      {"unit request without its unit", 0x73, {}},
      {"unit above 9", 0x73, {10}},
      {"zone command cut short", 0x05, Bytes(22, 0)},
      {"output level of output 8", 0x17, {8, 0}},
      {"EQ band 7", 0x32, {0, 7, 12}},
      {"mixing level of channel 16", 0x36, {0, 16, 0}},
      {"group row 32", 0x03, Table(23, {32}, 1)},
      {"fire sensor macro of unit 10", 0x10, Table(323, {10}, 1)},
      {"RM macro of RM 4", 0x14, Table(964, {4}, 1)},
      {"preset table 12", 0x3C, Table(231, {12}, 1)},
      {"scenario 161", 0x24, Table(388, {161, 0}, 1)},
      {"scenario half 2", 0x24, Table(388, {0, 2}, 1)},
      {"zone map one byte short", 0x34, Table(161, {}, 1)},
      {"device frame with a broken check", 0x90, [] {
         Bytes d = zornsim::EncodeDevFrame({0x0202, 1, 0x81, 7, 30, 0x0202, 0x400, {}});
         d[14] ^= 1;
         return d;
       }()},
      {"device frame with bytes after it", 0x90, [] {
         Bytes d = zornsim::EncodeDevFrame({0x0202, 1, 0x81, 7, 30, 0x0202, 0x400, {}});
         d.push_back(0);
         return d;
       }()},
  };
  Controller ctl;
  for (const auto& c : cases) EXPECT_TRUE(Send(ctl, c.code, 1, c.payload).empty()) << c.name;
  EXPECT_EQ(ctl.stats().malformed, std::size(cases));
  EXPECT_EQ(ctl.stats().commands, 0u);

  // The audio server's link acknowledgement of our frame 0x22: counted, not answered.
  EXPECT_TRUE(ctl.OnFrame({0x61, 0x22, {0x00}}).empty());
  EXPECT_EQ(ctl.stats().linkAcks, 1u);
  EXPECT_EQ(ctl.stats().lastLinkAck, 0x22);
}

TEST(Controller, KeepsTableKeysAsReceivedAndReportsThemByWord) {
  struct Case {
    std::uint8_t code;
    Bytes payload;
    int word;  // 'W' word, or 1000 + 'j' word
  } cases[] = {
      {0x34, Table(162, {}, 0x1001), 0},    {0x03, Table(23, {0}, 0x1002), 1},
      {0x03, Table(23, {31}, 0x1003), 32},  {0x10, Table(323, {0}, 0x1004), 33},
      {0x10, Table(323, {9}, 0x1005), 42},  {0x14, Table(964, {0}, 0x1006), 43},
      {0x14, Table(964, {3}, 0x1007), 46},  {0x31, Table(22, {}, 0x1008), 48},
      {0x30, Table(22, {}, 0x1009), 49},    {0x37, Table(22, {}, 0x100A), 50},
      {0x3B, Table(18, {}, 0x100B), 52},    {0x3C, Table(231, {0}, 0x100C), 53},
      {0x3C, Table(231, {11}, 0xFFFF), 64}, {0x3E, Table(162, {}, 0x100E), 65},
      {0x3F, Table(354, {}, 0x100F), 66},   {0x24, Table(388, {0, 0}, 0x2001), 1000},
      {0x24, Table(388, {7, 1}, 0x2002), 1015}, {0x24, Table(388, {160, 1}, 0x2003), 1321},
  };
  Controller ctl;
  auto keys = Send(ctl, 0x71, 0);
  ASSERT_EQ(keys.size(), 2u);
  ASSERT_EQ(keys[1].payload.size(), 134u);
  for (int w = 0; w < 67; ++w) EXPECT_EQ(Word(keys[1].payload, w), 0) << w;  // a fresh controller holds none
  auto scen = Send(ctl, 0x76, 0);
  ASSERT_EQ(scen[1].payload.size(), 644u);
  for (int w = 0; w < 322; ++w) EXPECT_EQ(Word(scen[1].payload, w), 0xFFFF) << w;

  for (const auto& c : cases) ASSERT_EQ(Send(ctl, c.code, 9, c.payload).size(), 1u) << int(c.code);
  keys = Send(ctl, 0x71, 0);
  scen = Send(ctl, 0x76, 0);
  for (const auto& c : cases) {
    std::uint16_t want = static_cast<std::uint16_t>(c.payload[c.payload.size() - 2] | (c.payload.back() << 8));
    if (c.word >= 1000) {
      EXPECT_EQ(Word(scen[1].payload, static_cast<std::size_t>(c.word - 1000)), want) << c.word;
      EXPECT_EQ(ctl.model().scenario[static_cast<std::size_t>(c.word - 1000)], c.payload);
    } else {
      EXPECT_EQ(Word(keys[1].payload, static_cast<std::size_t>(c.word)), want) << c.word;
      EXPECT_EQ(ctl.model().table[static_cast<std::size_t>(c.word)], c.payload);
    }
  }
  EXPECT_EQ(Word(keys[1].payload, 47), 0);  // words no table fills stay 0
  EXPECT_EQ(Word(keys[1].payload, 51), 0);
}

TEST(Controller, LevelsFollowTheLevelCommands) {
  Controller ctl;
  auto first = Send(ctl, 0x72, 0);
  ASSERT_EQ(first[1].payload.size(), 208u);
  for (int i = 0; i < 152; ++i) EXPECT_EQ(first[1].payload[i], 161) << i;  // muted
  for (int i = 152; i < 208; ++i) EXPECT_EQ(first[1].payload[i], 12) << i;  // flat EQ

  Bytes inputs(16);
  for (int c = 0; c < 16; ++c) inputs[c] = static_cast<std::uint8_t>(c);
  Send(ctl, 0x19, 1, inputs);
  Send(ctl, 0x20, 2, {15, 99});                      // channel 15
  Send(ctl, 0x16, 3, {0, 1, 2, 3, 4, 5, 6, 7});
  Send(ctl, 0x17, 4, {7, 77});
  Send(ctl, 0x28, 5, Bytes(128, 50));
  Bytes row(17, 20);
  row[0] = 0x80 | 0x40 | 2;  // output 2 with the form bits
  Send(ctl, 0x35, 6, row);
  Send(ctl, 0x36, 7, {3, 4, 33});                    // output 3, channel 4
  Send(ctl, 0x32, 8, {5, 6, 18});                    // output 5, band 6
  auto p = Send(ctl, 0x72, 9)[1].payload;
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[14], 14);
  EXPECT_EQ(p[15], 99);
  EXPECT_EQ(p[16 + 6], 6);
  EXPECT_EQ(p[16 + 7], 77);
  EXPECT_EQ(p[24 + 16 * 1 + 0], 50);
  EXPECT_EQ(p[24 + 16 * 2 + 0], 20);
  EXPECT_EQ(p[24 + 16 * 2 + 15], 20);
  EXPECT_EQ(p[24 + 16 * 3 + 4], 33);
  EXPECT_EQ(p[24 + 16 * 3 + 5], 50);
  EXPECT_EQ(p[152 + 7 * 5 + 6], 18);
  EXPECT_EQ(p[152 + 7 * 5 + 5], 12);
}

TEST(Controller, ZonesUnitsAndStateAnswers) {
  Controller ctl;
  Bytes zone(23, 0);
  zone[0] = 0x00;      // broadcast on
  zone[1 + 2] = 0x05;  // unit 1, outputs 0 and 2
  auto out = Send(ctl, 0x05, 1, zone);
  ASSERT_EQ(Codes(out), "60 56");
  EXPECT_EQ(out[1].payload, (Bytes{1, 0, 0x01, 0x11, 0x00, 0x00, 0x00}));  // code 1 at outputs 0 and 2

  zone[0] = 0x80;  // PCEM takes output 2 by priority
  zone[1 + 2] = 0x04;
  EXPECT_EQ(Send(ctl, 0x05, 2, zone)[1].payload, (Bytes{1, 0, 0x01, 0x21, 0x00, 0x00, 0x00}));
  zone[0] = 0x21;  // schedule end: output 0 off
  zone[1 + 2] = 0x01;
  EXPECT_EQ(Send(ctl, 0x05, 3, zone)[1].payload, (Bytes{1, 0, 0x01, 0x20, 0x00, 0x00, 0x00}));

  ctl.FireInput(1, 3, true);
  ctl.SetLumoConnected(4, false);
  auto state = Send(ctl, 0x77, 4);
  ASSERT_EQ(Codes(state), "60 56 56 56 56 56 56 56 56 56 6B");  // unit 4 is not connected
  EXPECT_EQ(state[2].payload, (Bytes{1, 0, 0x07, 0x20, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00}));
  const Bytes& k = state.back().payload;
  ASSERT_EQ(k.size(), 320u);
  EXPECT_EQ(Word(k, 16 + 2), 0x2000);  // taken by priority
  EXPECT_EQ(Word(k, 16 + 0), 0x0000);
  EXPECT_EQ(Word(k, 0), 0x0000);

  auto x = Send(ctl, 0x73, 5, {1})[1].payload;
  ASSERT_EQ(x.size(), 40u);
  EXPECT_EQ(x[0], 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&x[1])), "LUMO 2");
  EXPECT_EQ(x[38], 0x08);
  EXPECT_EQ(x[39], 0x00);
  x = Send(ctl, 0x73, 6, {4})[1].payload;
  EXPECT_EQ(x[1], 0);  // not connected: no name

  // Running events appear in the state answers as well.
  ctl.EpMic(true);
  ctl.RmMacro(2, 0, true);
  Send(ctl, 0x3D, 7, {5});
  EXPECT_EQ(Codes(Send(ctl, 0x77, 8)), "60 56 56 56 56 56 56 56 56 56 54 59 5C 6B");
}

// A preset run plays the preset table the controller holds: the preset's zones go on the air in
// place of the other source broadcasts (a zone taken by priority stays taken), its levels become
// the controller's, and every unit whose zones changed reports them after the preset report.
TEST(Controller, APresetRunPutsItsZonesOnTheAirAndReportsThem) {
  Controller ctl;
  Bytes zone(23, 0);
  zone[1 + 2 * 0] = 0x20;  // unit 0 output 5: a source broadcast
  Send(ctl, 0x05, 1, zone);
  zone.assign(23, 0);
  zone[0] = 0x80;          // PCEM takes unit 1 output 3 by priority
  zone[1 + 2 * 1] = 0x08;
  Send(ctl, 0x05, 2, zone);

  // Preset 2: unit 1 outputs 0 and 3, unit 9 output 15; input 0 at 7, mixing of input 6 on output 1 at 9.
  Bytes table = Table(231, {2}, 0x1234);
  table[1] = 7;
  table[25 + 16 * 1 + 6] = 9;
  std::fill(table.begin() + 209, table.begin() + 229, 0);
  table[209 + 2 * 1] = 0x09;
  table[209 + 2 * 9 + 1] = 0x80;
  Send(ctl, 0x3C, 3, table);
  auto out = Send(ctl, 0x3D, 4, {2});
  ASSERT_EQ(Codes(out), "60 59 56 56 56");
  EXPECT_EQ(out[1].payload, Bytes{2});
  EXPECT_EQ(out[2].payload, (Bytes{0, 0, 0x01, 0x00, 0x00, 0x00, 0x00}));  // unit 0 output 5 off
  EXPECT_EQ(out[3].payload, (Bytes{1, 0, 0x01, 0x81, 0x00, 0x00, 0x00}));  // output 0 on, output 3 still taken
  EXPECT_EQ(out[4].payload, (Bytes{9, 0, 0x01, 0x00, 0x00, 0x00, 0x40}));  // output 15 on
  auto levels = Send(ctl, 0x72, 5)[1].payload;
  EXPECT_EQ(levels[0], 7);
  EXPECT_EQ(levels[24 + 16 * 1 + 6], 9);
  // Run again, nothing changes: the preset report alone.
  EXPECT_EQ(Codes(Send(ctl, 0x3D, 6, {2})), "60 59");

  // Preset off ends its zones; the zone taken by priority stays.
  out = Send(ctl, 0x3D, 7, {0xFF});
  ASSERT_EQ(Codes(out), "60 59 56 56");
  EXPECT_EQ(out[1].payload, Bytes{0xFF});
  EXPECT_EQ(out[2].payload, (Bytes{1, 0, 0x01, 0x80, 0x00, 0x00, 0x00}));
  EXPECT_EQ(out[3].payload, (Bytes{9, 0, 0x01, 0x00, 0x00, 0x00, 0x00}));

  // A preset sent as not in use (key 0xFFFF) switches no zone on.
  Send(ctl, 0x3C, 8, Table(231, {4}, 0xFFFF));
  EXPECT_EQ(Codes(Send(ctl, 0x3D, 9, {4})), "60 59");
}

TEST(Controller, FieldUnitsAnswerReadsAndWritesUnlessFaulted) {
  Controller ctl;
  ASSERT_TRUE(ctl.SetRegisters(zornsim::UnitKind::AFD, 2, 0, {1, 0, 1}));
  auto read = [&](std::uint16_t addr, std::uint16_t unit, std::uint16_t reg, std::uint16_t len) {
    auto out = Send(ctl, 0x90, 0x40, zornsim::EncodeDevFrame({addr, unit, 0x81, 0x21, len, addr, reg, {}}));
    zornsim::DevFrame d;
    if (out.size() == 2) {
      EXPECT_TRUE(zornsim::DecodeDevFrame(out[1].payload.data(), out[1].payload.size(), d));
    }
    return std::make_pair(out.size(), d);
  };
  // Status block of AFD 2: function 0x83, the request's device sequence and register.
  auto [n, d] = read(0x0204, 2, 0x400, 27);
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(d.function, 0x83);
  EXPECT_EQ(d.unit, 2);
  EXPECT_EQ(d.seq, 0x21);
  EXPECT_EQ(d.reg, 0x400);
  ASSERT_EQ(d.data.size(), 27u);
  EXPECT_EQ(Bytes(d.data.begin(), d.data.begin() + 4), (Bytes{1, 0, 1, 0}));

  // Each kind's block length, and the version text.
  struct Kind {
    std::uint16_t address;
    std::size_t block;
    const char* version;
  } kinds[] = {{0x0202, 30, "PD 20 V1.00"}, {0x0201, 24, "PB 20 V1.00"}, {0x0200, 89, "SC 12 V1.00"},
               {0x0204, 27, "AFD 20 V1.00"}};
  for (const auto& k : kinds) {
    std::uint16_t last = k.address == 0x0200 ? 12 : 20;
    EXPECT_EQ(read(k.address, last, 0x400, static_cast<std::uint16_t>(k.block)).second.data.size(), k.block);
    auto v = read(k.address, last, 8, 32).second.data;
    ASSERT_EQ(v.size(), 32u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.data())), k.version);
    EXPECT_EQ(read(k.address, static_cast<std::uint16_t>(last + 1), 0x400, 8).first, 1u);  // no such unit
  }

  // PD power write to unit 3: answered without data, register image updated.
  auto w = Send(ctl, 0x90, 0x41, zornsim::EncodeDevFrame({0x0202, 3, 0x80, 0x22, 0, 0x0202, 0x41D, {1}}));
  ASSERT_EQ(Codes(w), "60 90");
  ASSERT_TRUE(zornsim::DecodeDevFrame(w[1].payload.data(), w[1].payload.size(), d));
  EXPECT_EQ(d.reg, 0x41D);
  EXPECT_TRUE(d.data.empty());
  EXPECT_EQ(ctl.model().units[0][2].status[29], 1);
  // A broadcast to every PD unit: no unit answers, all take it.
  w = Send(ctl, 0x90, 0x42, zornsim::EncodeDevFrame({0x0202, 0xFFFF, 0x80, 0x23, 0, 0x0202, 0x41D, {0}}));
  EXPECT_EQ(Codes(w), "60");
  for (const auto& u : ctl.model().units[0]) EXPECT_EQ(u.status[29], 0);

  // A faulted unit stops answering; ok again, it answers again.
  ASSERT_TRUE(ctl.SetUnitFault(zornsim::UnitKind::SC, 5, true));
  EXPECT_EQ(read(0x0200, 5, 0x400, 89).first, 1u);
  EXPECT_EQ(read(0x0200, 6, 0x400, 89).first, 2u);
  ASSERT_TRUE(ctl.SetUnitFault(zornsim::UnitKind::SC, 5, false));
  EXPECT_EQ(read(0x0200, 5, 0x400, 89).first, 2u);
  EXPECT_FALSE(ctl.SetUnitFault(zornsim::UnitKind::SC, 13, true));
  EXPECT_FALSE(ctl.SetRegisters(zornsim::UnitKind::PB, 1, 22, {1, 2, 3}));  // past the block
}

TEST(Controller, InjectedEventsAndSilence) {
  Controller ctl;
  auto f = Decode(ctl.FireInput(2, 15, true));
  ASSERT_EQ(Codes(f), "56");
  EXPECT_EQ(f[0].payload, (Bytes{2, 0, 0x04, 0x00, 0x80}));
  f = Decode(ctl.FireInput(2, 15, false));
  EXPECT_EQ(f[0].payload, (Bytes{2, 0, 0x04, 0x00, 0x00}));
  EXPECT_TRUE(ctl.FireInput(10, 0, true).empty());

  EXPECT_EQ(Decode(ctl.EpMic(true))[0].payload, Bytes{0});  // 0: on the air
  EXPECT_EQ(Decode(ctl.EpMic(false))[0].payload, Bytes{1});

  // Remote-microphone macros: the console rebuilds each part of 12 flags as p[2+2j] | p[3+2j] << 4.
  ctl.RmMacro(1, 13, true);
  f = Decode(ctl.RmMacro(1, 47, true));
  ASSERT_EQ(Codes(f), "54");
  const Bytes& p = f[0].payload;
  ASSERT_EQ(p.size(), 10u);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[1], 0);  // on
  unsigned parts[4];
  for (int j = 0; j < 4; ++j) parts[j] = p[2 + 2 * j] | (p[3 + 2 * j] << 4);
  EXPECT_EQ(parts[0], 0u);
  EXPECT_EQ(parts[1], 1u << 1);   // macro 13
  EXPECT_EQ(parts[3], 1u << 11);  // macro 47
  ctl.RmMacro(1, 13, false);
  f = Decode(ctl.RmMacro(1, 47, false));
  EXPECT_EQ(f[0].payload, (Bytes{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));  // off
  EXPECT_TRUE(ctl.RmMacro(4, 0, true).empty());

  // Silent: nothing is answered or sent, events still change the model.
  EXPECT_EQ(Codes(Decode(ctl.KeepAlive())), "61");
  ctl.SetSilent(true);
  EXPECT_TRUE(ctl.KeepAlive().empty());
  EXPECT_TRUE(ctl.OnFrame({0x71, 1, {}}).empty());
  EXPECT_TRUE(ctl.FireInput(0, 0, true).empty());
  EXPECT_EQ(ctl.model().lumo[0].inputs, 1);
  ctl.SetSilent(false);
  EXPECT_EQ(Codes(Send(ctl, 0x71, 2)), "60 57");
  // The controller's own frames count their sequence bytes up.
  auto a = Decode(ctl.KeepAlive());
  auto b = Decode(ctl.KeepAlive());
  EXPECT_EQ(static_cast<std::uint8_t>(a[0].seq + 1), b[0].seq);
}

TEST(Control, LinesDriveTheController) {
  Controller ctl;
  struct Case {
    const char* line;
    const char* reply;  // prefix
    std::size_t frames;
  } cases[] = {
      {"fire 0 3 on", "ok", 1},          {"fire 10 3 on", "error", 0},       {"fire 0 3", "error", 0},
      {"epmic on", "ok", 1},             {"epmic maybe", "error", 0},        {"rm 3 47 on", "ok", 1},
      {"rm 3 48 on", "error", 0},        {"unit afd 20 fault", "ok", 0},     {"unit afd 21 fault", "error", 0},
      {"unit xyz 1 ok", "error", 0},     {"reg sc 1 6 ff 0A", "ok", 0},      {"reg sc 1 88 1 2", "error", 0},
      {"reg sc 1 6 1ff", "error", 0},    {"lumo 9 off", "ok", 0},            {"lumo 10 off", "error", 0},
      {"read sc 1 5 3", "ok 00 ff 0a", 0}, {"read sc 1 88 2", "error", 0},   {"read pd 21 0 1", "error", 0},
      {"read pd 1 29", "error", 0},
      {"alive 250", "ok", 0},            {"alive -1", "error", 0},           {"status", "commands=0", 0},
      {"status", "commands=0 malformed=0 linkacks=0 lastlinkack=-1 framesout=3 silent=0 power=0", 0},
      {"silence on", "ok", 0},           {"fire 0 4 on", "ok", 0},           {"silence off", "ok", 0},
      {"", "error", 0},                  {"launch rockets", "error", 0},     {"quit", "ok", 0},
  };
  for (const auto& c : cases) {
    auto r = zornsim::RunControlLine(ctl, c.line);
    EXPECT_EQ(r.reply.rfind(c.reply, 0), 0u) << c.line << " -> " << r.reply;
    EXPECT_EQ(r.frames.size(), c.frames) << c.line;
  }
  EXPECT_EQ(ctl.model().lumo[0].inputs, (1 << 3) | (1 << 4));
  EXPECT_FALSE(ctl.model().units[3][19].answering);
  EXPECT_EQ(ctl.model().units[2][0].status[6], 0xFF);
  EXPECT_EQ(ctl.model().units[2][0].status[7], 0x0A);
  EXPECT_FALSE(ctl.model().lumo[9].connected);
  EXPECT_FALSE(ctl.Silent());
  EXPECT_EQ(zornsim::RunControlLine(ctl, "alive 250").aliveMs, 250);
  EXPECT_TRUE(zornsim::RunControlLine(ctl, "quit").quit);
}

// "taken" lists the payloads of the commands of one code that were taken, oldest first; link
// acknowledgements and refused frames are no commands taken.
TEST(Control, TakenListsTheCommandsOfACode) {
  Controller ctl;
  EXPECT_EQ(zornsim::RunControlLine(ctl, "taken 3d").reply, "taken");
  Send(ctl, 0x3D, 1, {2});
  Send(ctl, 0x72, 2);
  Send(ctl, 0x3D, 3, {0xFF});
  Send(ctl, 0x3D, 4, {1, 2});  // malformed: refused
  Send(ctl, 0x61, 5);          // a link acknowledgement
  EXPECT_EQ(zornsim::RunControlLine(ctl, "taken 3D").reply, "taken 02 FF");
  EXPECT_EQ(zornsim::RunControlLine(ctl, "taken 72").reply, "taken -");
  EXPECT_EQ(zornsim::RunControlLine(ctl, "taken 61").reply, "taken");
  for (const char* bad : {"taken", "taken 100", "taken zz", "taken 3d 1"})
    EXPECT_EQ(zornsim::RunControlLine(ctl, bad).reply.rfind("error", 0), 0u) << bad;
  for (int i = 0; i < 600; ++i) Send(ctl, 0x72, static_cast<std::uint8_t>(i));
  EXPECT_EQ(ctl.taken().size(), Controller::kTakenKept);
}

}  // namespace

namespace {

// A source key as the console sends it: port, 0xFE 0x03, class, key, key sum.
Bytes SourceKey(std::uint8_t port, std::uint8_t cls, std::uint8_t key) {
  return {port, 0xFE, 0x03, cls, key, static_cast<std::uint8_t>(cls + key + 1)};
}

// The 'S' answers of the frames, as payloads.
std::vector<Bytes> Answers(const std::vector<CtrlFrame>& frames) {
  std::vector<Bytes> out;
  for (const CtrlFrame& f : frames)
    if (f.code == 'S') out.push_back(f.payload);
  return out;
}

}  // namespace

// A CD player answers each key it hears with its state as its model and medium report it: the
// record the console's answer dispatcher cuts from port, 0xFE, length, class on.
TEST(Controller, CdPlayersAnswerTheirKeysAndTunerAndDeckKeepTheirs) {
  Controller ctl;
  ASSERT_TRUE(ctl.SetDevice(2, zornsim::DeviceKind::CdPlayer, 0, 150));  // CD-K1 on port 0x10
  ASSERT_TRUE(ctl.SetDevice(3, zornsim::DeviceKind::CdPlayer, 2, 12));   // CD-K3 on port 0x20
  ASSERT_TRUE(ctl.SetDevice(4, zornsim::DeviceKind::CdPlayer, 1, 300));  // CD-K2 on port 0x30
  ASSERT_TRUE(ctl.SetDevice(1, zornsim::DeviceKind::Tuner));
  struct Case {
    const char* what;
    Bytes key;
    Bytes answer;  // empty: none
  } cases[] = {
      {"K1 play: track 1", SourceKey(0x10, 0x10, 0x20), {0x10, 0xFE, 5, 0x10, 0x01, 0x01, 0, 1}},
      {"K1 numerals 1, 0, 5: track 105", SourceKey(0x10, 0x10, 0x11), {0x10, 0xFE, 5, 0x10, 0x01, 0x01, 0, 1}},
      {"", SourceKey(0x10, 0x10, 0x10), {0x10, 0xFE, 5, 0x10, 0x01, 0x01, 0, 10}},
      {"", SourceKey(0x10, 0x10, 0x15), {0x10, 0xFE, 5, 0x10, 0x01, 0x01, 0, 105}},
      {"K1 pause, repeat 1", SourceKey(0x10, 0x10, 0x22), {0x10, 0xFE, 5, 0x10, 0x01, 0x03, 0, 105}},
      {"", SourceKey(0x10, 0x10, 0x29), {0x10, 0xFE, 5, 0x10, 0x01, 0x07, 0, 105}},
      {"K1 stop: the track count", SourceKey(0x10, 0x10, 0x21), {0x10, 0xFE, 5, 0x10, 0x01, 0x04, 0, 150}},
      {"K1 deaf to another class", SourceKey(0x10, 0x13, 0x40), {}},
      {"K3 play, repeat 1 five-state", SourceKey(0x20, 0x13, 0x40), {0x20, 0xFE, 6, 0x13, 0x01, 0x01, 0, 1, 1}},
      {"", SourceKey(0x20, 0x13, 0x49), {0x20, 0xFE, 6, 0x13, 0x01, 0x0D, 0, 1, 1}},
      {"K2 to USB, play: bit 7 set", SourceKey(0x30, 0x11, 0x07), {0x30, 0xFE, 8, 0x11, 0x11, 0, 0, 0, 0x80, 1, 44}},
      {"", SourceKey(0x30, 0x11, 0xC0), {0x30, 0xFE, 8, 0x11, 0x11, 0, 0, 0, 0x81, 0, 1}},
      {"K2 to DRP, next", SourceKey(0x30, 0x11, 0x08), {0x30, 0xFE, 11, 0x11, 0x15, 0, 0, 0, 0, 0, 0, 0, 1, 44}},
      {"tuner numerals: no answer", SourceKey(0x00, 0x0B, 0x12), {}},
      {"", SourceKey(0x00, 0x0B, 0x15), {}},
      {"a key with a bad sum is refused", {0x10, 0xFE, 0x03, 0x10, 0x20, 0x00}, {}},
  };
  std::uint8_t seq = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Bytes> got = Answers(Send(ctl, 0x25, seq++, c.key));
    EXPECT_EQ(got, c.answer.empty() ? std::vector<Bytes>{} : std::vector<Bytes>{c.answer});
  }
  EXPECT_EQ(ctl.stats().malformed, 1u);
  EXPECT_EQ(ctl.model().devices[0].preset, 25);
  EXPECT_EQ(ctl.model().devices[1].keys, 7u);
  Send(ctl, 0x26, seq++, {0x10, 0xF2, '5'});  // no deck on port 0x10
  ctl.SetDevice(2, zornsim::DeviceKind::Deck);
  Send(ctl, 0x26, seq++, {0x10, 0xF2, '2'});
  EXPECT_EQ(ctl.model().devices[1].deckKey, '2');

  // Set from outside, the player reports its new state; the control lines read it back.
  ctl.SetDevice(2, zornsim::DeviceKind::CdPlayer, 3, 20);
  EXPECT_EQ(zornsim::RunControlLine(ctl, "cd 2 1 7 20 0").frames.size(), 1u);
  EXPECT_EQ(zornsim::RunControlLine(ctl, "source 2").reply, "ok cd state=1 track=7 count=20 media=0 repeat=0 keys=0");
  EXPECT_EQ(zornsim::RunControlLine(ctl, "cd 2 1 21 20 0").reply.rfind("error", 0), 0u);
  EXPECT_EQ(zornsim::RunControlLine(ctl, "cd 1 0 0 0 0").reply.rfind("error", 0), 0u);  // a tuner there
  EXPECT_EQ(zornsim::RunControlLine(ctl, "source 1").reply, "ok tuner preset=25 keys=2");
  EXPECT_EQ(zornsim::RunControlLine(ctl, "source 4 cd 5 10").reply.rfind("error", 0), 0u);
  EXPECT_EQ(zornsim::RunControlLine(ctl, "source 3 deck").reply, "ok");
  EXPECT_EQ(zornsim::RunControlLine(ctl, "source 3").reply, "ok deck key=- keys=0");
  EXPECT_EQ(zornsim::RunControlLine(ctl, "source 3 none").reply, "ok");
  EXPECT_EQ(zornsim::RunControlLine(ctl, "source 3").reply, "ok none");
}
