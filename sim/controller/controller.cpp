/*
 * Plays the controller's side of the serial link on a model held in memory. OnFrame takes a
 * decoded frame, lets Answer check it, change the model and build the replies, and puts the
 * acknowledgement in front of them. The control methods change the same model from outside and
 * return the frames that report the change. Silence stops frames from going out, but changes made
 * through the control methods are still stored, so they show up in later answers.
 */
#include "sim/controller/controller.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace zornsim {

namespace {

// KindInfo indexes this table with the UnitKind value and KindOfAddress and KindOfName cast the
// position back, so the rows have to stay in the order of the enum.
const UnitKindInfo kKinds[4] = {
    {"PD", 0x0202, 20, 30},
    {"PB", 0x0201, 20, 24},
    {"SC", 0x0200, 12, 89},
    {"AFD", 0x0204, 20, 27},
};

// The low byte goes first: 0x1234 is added as 34 12.
void PutLe16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Reads two bytes without a length check; callers make sure they are there.
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// A table frame: its payload length, how many index bytes lead it, the highest first index, and
// where its key lands ('W' word, or the scenario key of 'j').
struct TableDef {
  // StoreTable finds the row by this code, and Answer uses the same list to tell a table frame
  // from a plain command.
  std::uint8_t code;
  std::size_t payload;
  int firstWord;  // 'W' word of index 0; -1: a scenario half
  int maxIndex;   // -1: no index byte
};
// firstWord plus index gives the place in tableKey and table, so the ranges must not overlap: the
// presets take 53 + 0 to 53 + 11 = 64, and the next table starts at 65. RunPreset relies on that
// 53 too. The last row has two halves per index and fills scenarioKey instead, words 0 to 2 * 160
// + 1 = 321.
constexpr TableDef kTables[] = {
    {code::kSysMapTable, 162, 0, -1},        {code::kGroupTable, 23, 1, 31},
    {code::kFireSensorTable, 323, 33, 9},    {code::kRmMacroTable, 964, 43, 3},
    {code::kTimerTable, 22, 48, -1},         {code::kEpMicTable, 22, 49, -1},
    {code::kCivilTable, 22, 50, -1},         {code::kSysConfigTable, 18, 52, -1},
    {code::kPresetTable, 231, 53, 11},       {code::kFireFunctionTable, 162, 65, -1},
    {code::kNormalMacroTable, 354, 66, -1},  {code::kEmRouterTable, 388, -1, 160},
};

// The payload length of each plain command (-1: any).
int CommandPayload(std::uint8_t c) {
  // Answer reads payload bytes by fixed positions once this length has matched, so a command added
  // there needs its length here. Codes left to the default are accepted with any length.
  switch (c) {
    case code::kZone: return 23;
    case code::kOutputLevels: return 8;
    case code::kOutputLevel: return 2;
    case code::kInputLevels: return 16;
    case code::kInputLevel: return 2;
    case code::kSourceKey: return 6;
    case code::kDeckKey: return 3;
    case code::kMixMatrix: return 128;
    case code::kEmRouterAll: return 20;
    case code::kOutputEq: return 3;
    case code::kMixRow: return 17;
    case code::kMixLevel: return 3;
    case code::kPower: return 1;
    case code::kPresetRun: return 1;
    case code::kLumoRequest: return 1;
    case code::kTableKeyRequest:
    case code::kLevelRequest:
    case code::kScenarioKeyRequest:
    case code::kStateRequest: return 0;
    default: return -1;
  }
}

}  // namespace

const UnitKindInfo& KindInfo(UnitKind kind) { return kKinds[static_cast<int>(kind)]; }

// kind is only written on a match, so a caller must not use it after false.
bool KindOfAddress(std::uint16_t address, UnitKind& kind) {
  for (int k = 0; k < 4; ++k)
    if (kKinds[k].address == address) {
      kind = static_cast<UnitKind>(k);
      return true;
    }
  return false;
}

bool KindOfName(const std::string& name, UnitKind& kind) {
  std::string up;
  // Names are compared in capitals, which lets the control lines write pd or PD. The cast to
  // unsigned char is needed because toupper is undefined for negative values other than EOF.
  for (char c : name) up.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  for (int k = 0; k < 4; ++k)
    if (up == kKinds[k].name) {
      kind = static_cast<UnitKind>(k);
      return true;
    }
  return false;
}

Controller::Controller() {
  for (int u = 0; u < kLumoUnits; ++u) model_.lumo[u].name = "LUMO " + std::to_string(u + 1);
  model_.input.fill(161);
  model_.output.fill(161);
  for (auto& row : model_.mix) row.fill(161);
  for (auto& row : model_.eq) row.fill(12);
  // 0xFFFF marks a key as not in use; RunPreset tests the preset keys for the same value.
  model_.scenarioKey.fill(0xFFFF);
  for (int k = 0; k < 4; ++k) {
    const auto& info = kKinds[k];
    model_.units[k].resize(static_cast<std::size_t>(info.count));
    for (int u = 0; u < info.count; ++u) {
      auto& unit = model_.units[k][static_cast<std::size_t>(u)];
      // The sizes set here stay fixed and are the bounds for register reads and writes later on.
      unit.status.assign(info.statusBytes, 0);
      std::string v = std::string(info.name) + " " + std::to_string(u + 1) + " V1.00";
      // The text is padded with zeros to 32 bytes; the longest one, "AFD 20 V1.00" in form, has 12
      // characters.
      unit.version.assign(32, 0);
      std::copy(v.begin(), v.end(), unit.version.begin());
    }
  }
}

// Gives each frame the next number of the controller's own sequence and counts it as sent. The
// acknowledgement in OnFrame does not come through here because it has to repeat the number of the
// command.
Bytes Controller::Frame(std::uint8_t c, const Bytes& payload) {
  ++stats_.framesOut;
  return EncodeCtrlFrame(c, seq_++, payload);
}

std::vector<Bytes> Controller::KeepAlive() {
  if (silent_) return {};
  return {Frame(code::kAlive, {})};
}

std::vector<Bytes> Controller::OnFrame(const CtrlFrame& f) {
  // A silent controller neither stores nor counts what arrives, so such a frame also stays out of
  // taken_.
  if (silent_) return {};
  if (f.code == code::kLinkAck) {
    // The audio server confirms a frame of ours; it is no command and gets no answer (answering
    // it would start an endless exchange of acknowledgements).
    ++stats_.linkAcks;
    stats_.lastLinkAck = f.seq;
    return {};
  }
  bool ok = true;
  // The answer is worked out before the acknowledgement is built, since only Answer can tell
  // whether the frame is well formed. A malformed one leaves the model unchanged and gets no reply
  // at all, not even the acknowledgement.
  std::vector<Bytes> answers = Answer(f, ok);
  if (!ok) {
    ++stats_.malformed;
    return {};
  }
  ++stats_.commands;
  taken_.push_back(f);
  // Keeps the newest kTakenKept commands; the oldest drops out first.
  if (taken_.size() > kTakenKept) taken_.pop_front();
  std::vector<Bytes> out;
  ++stats_.framesOut;
  out.push_back(EncodeCtrlFrame(code::kAck, f.seq, {}));  // carries the command's sequence byte
  // The acknowledgement goes first although the answers were framed before it.
  out.insert(out.end(), answers.begin(), answers.end());
  return out;
}

std::vector<Bytes> Controller::Answer(const CtrlFrame& f, bool& ok) {
  std::vector<Bytes> out;
  const Bytes& p = f.payload;
  // Tables and device frames are picked out first because they check their own lengths; the rest
  // go through CommandPayload.
  for (const auto& t : kTables)
    if (t.code == f.code) {
      ok = StoreTable(f);
      return out;
    }
  if (f.code == code::kDevice) {
    ok = Device(p, out);
    return out;
  }
  int want = CommandPayload(f.code);
  // The cases below index p without looking at its size and rely on this test.
  if (want >= 0 && p.size() != static_cast<std::size_t>(want)) {
    ok = false;
    return out;
  }
  switch (f.code) {
    case code::kZone:
      ok = Zone(p, out);
      break;
    case code::kOutputLevels:
      std::copy(p.begin(), p.end(), model_.output.begin());
      break;
    case code::kOutputLevel:
      // The assignment inside the condition is meant: an output number beyond 7 stores nothing and
      // makes the command malformed. The other cases of this form work alike.
      if ((ok = p[0] < 8)) model_.output[p[0]] = p[1];
      break;
    case code::kInputLevels:
      std::copy(p.begin(), p.end(), model_.input.begin());
      break;
    case code::kInputLevel:
      if ((ok = p[0] < 16)) model_.input[p[0]] = p[1];
      break;
    case code::kMixMatrix:
      // The 128 bytes are eight rows of 16 inputs, so the row of output 2 starts at byte 32.
      for (int o = 0; o < 8; ++o) std::copy(p.begin() + 16 * o, p.begin() + 16 * (o + 1), model_.mix[o].begin());
      break;
    case code::kOutputEq:
      if ((ok = p[0] < 8 && p[1] < 7)) model_.eq[p[0]][p[1]] = p[2];
      break;
    case code::kMixRow: {
      // For example 0xC3 addresses output 3.
      int o = p[0] & 0x3F;  // the form bits 0x80 and 0x40 ride on the output number
      if ((ok = o < 8)) std::copy(p.begin() + 1, p.end(), model_.mix[o].begin());
      break;
    }
    case code::kMixLevel:
      if ((ok = p[0] < 8 && p[1] < 16)) model_.mix[p[0]][p[1]] = p[2];
      break;
    case code::kPower:
      // Zero means on, as with the EP MIC.
      model_.powerOn = p[0] == 0;
      break;
    case code::kPresetRun:
      // 255 stands for no preset. A number from 12 up is therefore no error but switches the
      // preset off, and RunPreset then ends the source zones.
      model_.preset = p[0] < 12 ? p[0] : 255;
      out.push_back(Frame(code::kPreset, {static_cast<std::uint8_t>(model_.preset)}));
      RunPreset(out);
      break;
    case code::kTableKeyRequest: {
      Bytes w;
      for (auto k : model_.tableKey) PutLe16(w, k);
      out.push_back(Frame(code::kTableKeys, w));
      break;
    }
    case code::kLevelRequest:
      out.push_back(Frame(code::kLevels, Levels()));
      break;
    case code::kLumoRequest:
      // The unit is answered whether connected or not; LumoState leaves the name empty for one
      // that is not.
      if ((ok = p[0] < kLumoUnits)) out.push_back(Frame(code::kLumoState, LumoState(p[0])));
      break;
    case code::kScenarioKeyRequest: {
      Bytes w;
      for (auto k : model_.scenarioKey) PutLe16(w, k);
      out.push_back(Frame(code::kScenarioKeys, w));
      break;
    }
    case code::kSourceKey:
      ok = SourceKey(p, out);
      break;
    case code::kDeckKey:
      DeckKey(p);
      break;
    case code::kStateRequest:
      // Everything that is on, as the controller reports its state changes.
      for (int u = 0; u < kLumoUnits; ++u)
        if (model_.lumo[u].connected) out.push_back(Frame(code::kLumoChange, LumoChange(u, 7)));
      // The flags 7 ask LumoChange for zones, event and inputs together.
      for (int r = 0; r < 4; ++r)
        if (model_.rmMacros[r].any()) out.push_back(Frame(code::kLamps, Lamps(r)));
      if (model_.preset != 255) out.push_back(Frame(code::kPreset, {static_cast<std::uint8_t>(model_.preset)}));
      if (model_.epMic) out.push_back(Frame(code::kEpMic, {0}));
      // Sent even when nothing is on, so the request always has an answer besides the
      // acknowledgement.
      out.push_back(Frame(code::kOutputFlags, OutputFlags()));
      break;
    default:
      break;  // the emergency-router reset and unknown commands: acknowledged only
  }
  return out;
}

bool Controller::StoreTable(const CtrlFrame& f) {
  for (const auto& t : kTables) {
    if (t.code != f.code) continue;
    const Bytes& p = f.payload;
    // The length is tested before p[0], p[1] and the key at the end are read.
    if (p.size() != t.payload) return false;
    int index = t.maxIndex < 0 ? 0 : p[0];
    // A table without an index byte has index 0 and maxIndex -1; max lifts the bound to 0 so that
    // it passes.
    if (index > std::max(t.maxIndex, 0)) return false;
    // The last two bytes of a table are its key, which the key requests later report back.
    const std::uint16_t key = Le16(p.data() + p.size() - 2);
    if (t.firstWord < 0) {
      if (p[1] > 1) return false;
      // The second byte picks the half: index 3, half 1 lands in word 7.
      int word = 2 * index + p[1];
      model_.scenarioKey[static_cast<std::size_t>(word)] = key;
      model_.scenario[static_cast<std::size_t>(word)] = p;
    } else {
      std::size_t word = static_cast<std::size_t>(t.firstWord + index);
      model_.tableKey[word] = key;
      // The payload is kept whole, with its index byte and key, so readers have to count their
      // offsets from there.
      model_.table[word] = p;
    }
    return true;
  }
  return false;
}

bool Controller::Zone(const Bytes& p, std::vector<Bytes>& out) {
  // Bit 0 clear switches on: mode 0x80 gives code 2, mode 0x00 gives code 1, and an odd mode such
  // as 0x81 gives 0, which also ends a zone held by priority.
  const std::uint8_t mode = p[0];
  const bool on = (mode & 1) == 0;
  const std::uint32_t code = on ? (mode == 0x80 ? 2u : 1u) : 0u;  // PCEM takes its zones by priority
  for (int u = 0; u < kLumoUnits; ++u) {
    // Byte 0 is the mode, then each unit has a mask of two bytes, low byte first. A zero mask
    // means the unit is not concerned and sends no report.
    std::uint16_t mask = Le16(p.data() + 1 + 2 * u);
    if (!mask) continue;
    auto& z = model_.lumo[u].zones;
    for (int o = 0; o < 16; ++o)
      if (mask & (1u << o)) z = (z & ~(3u << (2 * o))) | (code << (2 * o));
    // Sent for each unit addressed, even if its zones were already in that state; RunPreset
    // reports only real changes.
    out.push_back(Frame(code::kLumoChange, LumoChange(u, 1)));
  }
  return true;
}

void Controller::RunPreset(std::vector<Bytes>& out) {
  // The preset as its table brought it: the payload after the preset number holds the 16 input,
  // 8 output, 8 x 16 mixing level codes, the 8 x 7 EQ values, then the ten Lumo units' output
  // masks. A preset the controller does not hold (never sent, or sent as not in use) has none.
  const Bytes* table = nullptr;
  // With no usable table, levels and EQ stay as they are and only the zones below are cleared.
  if (model_.preset != 255) {
    const std::size_t word = 53 + static_cast<std::size_t>(model_.preset);
    if (!model_.table[word].empty() && model_.tableKey[word] != 0xFFFF) table = &model_.table[word];
  }
  if (table) {
    // Skips the preset number, so the offsets below count from the first input level.
    const std::uint8_t* t = table->data() + 1;
    std::copy_n(t, 16, model_.input.begin());
    std::copy_n(t + 16, 8, model_.output.begin());
    for (int o = 0; o < 8; ++o) std::copy_n(t + 24 + 16 * o, 16, model_.mix[o].begin());
    // The levels end at 24 + 8 * 16 = 152 and the EQ at 152 + 8 * 7 = 208. Counted from the start
    // of the payload that is 209, where the masks begin; with their 20 bytes and the key the table
    // reaches its 231 bytes.
    for (int o = 0; o < 8; ++o) std::copy_n(t + 152 + 7 * o, 7, model_.eq[o].begin());
  }
  // The preset takes the place of the source broadcasts: its zones play, every other source
  // broadcast ends (preset off ends them all); a zone taken by a priority event stays taken.
  // Each unit whose zones changed reports its zone states, as after a zone command.
  for (int u = 0; u < kLumoUnits; ++u) {
    const std::uint16_t mask = table ? Le16(table->data() + 209 + 2 * u) : 0;
    std::uint32_t& z = model_.lumo[u].zones;
    // The new state is built in a copy so that it can be compared with the old one before
    // reporting.
    std::uint32_t next = z;
    for (int o = 0; o < 16; ++o) {
      const std::uint32_t c = (z >> (2 * o)) & 3;
      if (c == 2) continue;
      const std::uint32_t want = (mask & (1u << o)) ? 1u : 0u;
      next = (next & ~(3u << (2 * o))) | (want << (2 * o));
    }
    if (next == z) continue;
    z = next;
    out.push_back(Frame(code::kLumoChange, LumoChange(u, 1)));
  }
}

bool Controller::Device(const Bytes& p, std::vector<Bytes>& out) {
  DevFrame req;
  if (!DecodeDevFrame(p.data(), p.size(), req)) return false;
  // In a read the length field says how many bytes are wanted, while the frame itself carries just
  // one; a write carries as many as it announces. 17 is the size of the frame around them.
  const std::size_t carried = req.function == dev::kRead ? 1 : req.length;
  if (p.size() != 17 + carried) return false;
  UnitKind kind;
  // True without an answer means the frame was well formed: OnFrame still acknowledges and counts
  // it, and only the unit's reply is absent. The later returns of true work the same way.
  if (!KindOfAddress(req.address, kind)) return true;  // nobody on the bus answers it
  auto& units = model_.units[static_cast<int>(kind)];
  const bool write = req.function == dev::kWrite || req.function == dev::kWrite2;
  auto apply = [&](FieldUnit& u) {
    // Writes below the status registers have no effect, and bytes that would pass the end of them
    // are dropped while the earlier ones are stored.
    if (!write || req.reg < kStatusRegister) return;
    std::size_t at = req.reg - kStatusRegister;
    for (std::size_t i = 0; i < req.data.size() && at + i < u.status.size(); ++i) u.status[at + i] = req.data[i];
  };
  if (req.unit == dev::kBroadcast) {
    // Applied to every unit of the kind, including those set not to answer, since that flag is
    // tested further down.
    for (auto& u : units) apply(u);  // units do not answer a broadcast
    return true;
  }
  if (req.unit < 1 || req.unit > units.size()) return true;
  FieldUnit& unit = units[req.unit - 1u];
  if (!unit.answering) return true;
  DevFrame ans;
  ans.address = req.address;
  ans.unit = req.unit;
  ans.function = dev::kAnswer;
  // The answer repeats the request's sequence, addresses and register so that the asker can match
  // the two.
  ans.seq = req.seq;
  ans.address2 = req.address2;
  ans.reg = req.reg;
  if (write) {
    apply(unit);  // answered without data
  } else if (req.function == dev::kRead) {
    if (req.reg >= kStatusRegister) {
      std::size_t at = req.reg - kStatusRegister;
      // A read past the end comes back shorter: four bytes asked with two left gives two.
      for (std::size_t i = 0; i < req.length && at + i < unit.status.size(); ++i) ans.data.push_back(unit.status[at + i]);
    } else if (req.reg == kVersionRegister) {
      ans.data.assign(unit.version.begin(), unit.version.begin() + std::min<std::size_t>(req.length, unit.version.size()));
    } else {
      // Registers the model does not hold read as zeros, at most 256 of them.
      ans.data.assign(std::min<std::size_t>(req.length, 256), 0);
    }
  } else {
    return true;  // an answer on the bus is for the controller, not for a unit
  }
  out.push_back(Frame(code::kDevice, EncodeDevFrame(ans)));
  return true;
}

namespace {

// The device port's index 0..3 of a port code; -1 for another code.
int PortIndex(std::uint8_t port) { return (port & 0x0F) == 0 && port <= 0x30 ? port >> 4 : -1; }

// Takes the model counted from 0, so 2 is the third one; SourceKey compares keys with this class
// and CdAnswer puts it into the record.
std::uint8_t ModelClass(int model) { return model == 0 ? 0x10 : (model == 2 ? 0x13 : 0x11); }

}  // namespace

bool Controller::SourceKey(const Bytes& p, std::vector<Bytes>& out) {
  // The last byte is a check sum of class, key and 1, cut to eight bits: class 0x11 with key 0x15
  // needs 0x27. A mismatch makes the command malformed.
  if (p[1] != 0xFE || p[2] != 0x03 || static_cast<std::uint8_t>(p[3] + p[4] + 1) != p[5]) return false;
  const int index = PortIndex(p[0]);
  if (index < 0) return true;  // no device port: nobody hears it
  SourceDevice& d = model_.devices[static_cast<std::size_t>(index)];
  const std::uint8_t cls = p[3], key = p[4];
  if (d.kind == DeviceKind::Tuner && cls == 0x0B) {
    ++d.keys;
    if (key >= 0x10 && key <= 0x19) {
      const int n = key - 0x10;
      // typed is only a flag here, set after a first digit. Keys 1 and 2 give preset 1 and then
      // 12, and a following 5 starts over with 5. A tuner sends no answer of its own.
      d.preset = d.typed == 1 ? 10 * d.preset + n : n;
      d.typed = d.typed == 1 ? 0 : 1;
    }
    return true;
  }
  if (d.kind != DeviceKind::CdPlayer) return true;
  // A CD player hears its own model's class, and class 0x11 for its USB and DRP keys.
  if (cls != ModelClass(d.model) && cls != 0x11) return true;
  ++d.keys;
  const int low = key & 0x0F, high = key & 0xF0;
  // These four groups share their low digit: 0 starts, 1 stops, 2 pauses. Keys with other low
  // digits fall through to the repeat and skip tests below.
  const bool transport = high == 0x20 || high == 0x40 || high == 0xC0 || high == 0xE0;
  if (key >= 0x10 && key <= 0x19) {
    // Numerals build the track number: a numeral that would go beyond the disc starts anew.
    const int n = key - 0x10;
    const int longer = 10 * d.typed + n;
    // With 12 tracks, keys 1 and 2 select track 1 and then 12; a further 5 would make 125, so it
    // starts anew at 5. A leading 0 selects nothing.
    d.typed = d.typed > 0 && longer <= d.count ? longer : n;
    if (d.typed >= 1 && d.typed <= d.count) {
      d.track = d.typed;
      d.state = 1;
    }
  } else if (key == 0x03 || key == 0x07 || key == 0x08) {
    d.media = key == 0x03 ? 0 : (key == 0x07 ? 6 : 7);
    // Changing the medium stops the player.
    d.state = 0;
  } else if (transport && low == 0) {
    // Starting does nothing on an empty disc; a paused player goes on with its track.
    if (d.count > 0) {
      d.state = 1;
      if (d.track == 0) d.track = 1;
    }
  } else if (transport && low == 1) {
    d.state = 0;
    // Forgets the digits typed so far, so the next numeral begins a new number.
    d.typed = 0;
  } else if (transport && low == 2) {
    // Pausing works from running only and a second press does not resume; that takes a start key
    // or a numeral.
    if (d.state == 1) d.state = 2;
  } else if (key == 0x29 || key == 0x49 || key == 0xC9 || key == 0xEA) {
    // The third model steps through five repeat modes, the others through three, and then back to
    // 0.
    d.repeat = (d.repeat + 1) % (d.model == 2 ? 5 : 3);
  } else if (key == 0x2F || key == 0xCF || key == 0xEF || key == 0x25 || key == 0x45) {
    // Skipping wraps around: from track 12 of 12 to 1, and in the branch below from 1 to 12.
    d.track = d.track >= d.count ? 1 : d.track + 1;
  } else if (key == 0x30 || key == 0xD0 || key == 0xF0 || key == 0x26 || key == 0x46) {
    d.track = d.track <= 1 ? d.count : d.track - 1;
  }
  // Any key of an accepted class is answered, even one that changed nothing.
  out.push_back(Frame(code::kSourceAnswer, CdAnswer(index)));
  return true;
}

void Controller::DeckKey(const Bytes& p) {
  const int index = PortIndex(p[0]);
  // A wrong port or second byte is ignored, and Answer acknowledges the command all the same.
  if (index < 0 || p[1] != 0xF2) return;
  SourceDevice& d = model_.devices[static_cast<std::size_t>(index)];
  if (d.kind != DeviceKind::Deck) return;
  ++d.keys;
  d.deckKey = static_cast<char>(p[2]);
}

// The answer 'S' of a CD player: port, device id 0xFE, the length, then the record from its
// class on: state byte (bit 0 running, bit 1 paused, the repeat mode in bits 2..3, or 2..4 on a
// CD-K3), the number (the track while running, the track count while stopped) as a flag for 256
// and its low byte.
Bytes Controller::CdAnswer(int index) const {
  const SourceDevice& d = model_.devices[static_cast<std::size_t>(index)];
  const int number = d.state == 0 ? d.count : d.track;
  const std::uint8_t numberHigh = number >= 256 ? 1 : 0, numberLow = static_cast<std::uint8_t>(number & 0xFF);
  // Bit 1 is set together with bit 0, so paused is 3 and not 2.
  std::uint8_t state = d.state == 0 ? 0 : (d.state == 2 ? 3 : 1);
  Bytes record;
  if (d.model == 2 && d.media == 0) {
    static constexpr std::uint8_t kFive[5] = {0x00, 0x0C, 0x10, 0x04, 0x08};  // modes 0..4
    // Running in mode 2 gives 1 | 0x10 = 0x11. The values are not in rising order, so the mode
    // cannot simply be shifted as it is for the other models.
    state |= kFive[d.repeat % 5];
    record = {0x13, 0x01, state, numberHigh, numberLow, static_cast<std::uint8_t>(d.media + 1)};
  } else {
    // Running in mode 2 gives 1 | 8 = 9. With media 6 or 7 the third model comes here too, and its
    // five modes are folded into three.
    state |= static_cast<std::uint8_t>((d.repeat % 3) << 2);
    if (d.media == 6) {
      // Class 0x11 is used for media 6 and 7 whatever the model, and the state moves to a later
      // byte than in the disc record.
      record = {0x11, 0x11, 0, 0, 0, static_cast<std::uint8_t>(state | 0x80), numberHigh, numberLow};
    } else if (d.media == 7) {
      record = {0x11, 0x15, 0, 0, 0, 0, 0, 0, state, numberHigh, numberLow};
    } else {
      record = {ModelClass(d.model), 0x01, state, numberHigh, numberLow};
    }
  }
  Bytes p;
  p.reserve(3 + record.size());
  // The reverse of PortIndex: index 2 becomes port code 0x20.
  p.push_back(static_cast<std::uint8_t>(index << 4));
  p.push_back(0xFE);
  // Counts the record alone, without the three bytes before it: 5 for a plain disc, 6 for the
  // third model's, 8 for media 6 and 11 for media 7.
  p.push_back(static_cast<std::uint8_t>(record.size()));
  for (std::uint8_t b : record) p.push_back(b);
  return p;
}

bool Controller::SetDevice(int port, DeviceKind kind, int model, int tracks) {
  if (port < 1 || port > 4 || model < 0 || model > 3 || tracks < 0 || tracks > 999) return false;
  // The port gets a fresh device, so key count, digits, track and state of the previous one are
  // lost.
  SourceDevice d;
  d.kind = kind;
  d.model = model;
  d.count = kind == DeviceKind::CdPlayer ? tracks : 0;
  model_.devices[static_cast<std::size_t>(port - 1)] = d;
  return true;
}

std::vector<Bytes> Controller::SetCdState(int port, int state, int track, int count, int media) {
  // An empty result can mean refused values, a port without a CD player or silence. In the last
  // case the state is stored all the same.
  if (port < 1 || port > 4 || state < 0 || state > 2 || track < 0 || count < 0 || count > 999 || track > count ||
      (media != 0 && media != 6 && media != 7))
    return {};
  SourceDevice& d = model_.devices[static_cast<std::size_t>(port - 1)];
  if (d.kind != DeviceKind::CdPlayer) return {};
  d.state = state;
  d.track = track;
  d.count = count;
  d.media = media;
  if (silent_) return {};
  return {Frame(code::kSourceAnswer, CdAnswer(port - 1))};
}

// The flags byte tells the receiver which parts follow, always in the order zones, event, inputs.
// With flags 7 the payload is 3 + 4 + 1 + 2 = 10 bytes.
Bytes Controller::LumoChange(int u, std::uint8_t flags) {
  const LumoUnit& l = model_.lumo[u];
  Bytes p{static_cast<std::uint8_t>(u), 0, flags};
  if (flags & 1)
    for (int i = 0; i < 4; ++i) p.push_back(static_cast<std::uint8_t>(l.zones >> (8 * i)));
  if (flags & 2) p.push_back(l.event);
  if (flags & 4) PutLe16(p, l.inputs);
  return p;
}

Bytes Controller::LumoState(int u) {
  const LumoUnit& l = model_.lumo[u];
  Bytes p(40, 0);
  p[0] = static_cast<std::uint8_t>(u);
  // At most 31 characters are copied, which leaves a zero behind the longest name.
  if (l.connected) std::copy_n(l.name.begin(), std::min<std::size_t>(l.name.size(), 31), p.begin() + 1);
  p[38] = static_cast<std::uint8_t>(l.inputs & 0xFF);
  p[39] = static_cast<std::uint8_t>(l.inputs >> 8);
  return p;
}

Bytes Controller::Lamps(int rm) {
  const auto& flags = model_.rmMacros[rm];
  Bytes p{static_cast<std::uint8_t>(rm), static_cast<std::uint8_t>(flags.any() ? 0 : 1)};
  // Each part of 12 flags travels as its low four bits and, in the next byte, the eight above
  // them, so that "first byte OR second byte shifted left by 4" gives the 12 bits back.
  for (int j = 0; j < 4; ++j) {
    // Macro 17 is bit 5 of part 1, so v is 0x20 and the two bytes are 00 and 02.
    unsigned v = 0;
    for (int b = 0; b < 12; ++b)
      if (flags[static_cast<std::size_t>(12 * j + b)]) v |= 1u << b;
    p.push_back(static_cast<std::uint8_t>(v & 0x0F));
    p.push_back(static_cast<std::uint8_t>(v >> 4));
  }
  return p;
}

// Inputs, outputs, mixing rows and EQ rows in the same order as in a preset table: 16 + 8 + 128 +
// 56 = 208 bytes.
Bytes Controller::Levels() const {
  Bytes p(model_.input.begin(), model_.input.end());
  p.insert(p.end(), model_.output.begin(), model_.output.end());
  for (const auto& row : model_.mix) p.insert(p.end(), row.begin(), row.end());
  for (const auto& row : model_.eq) p.insert(p.end(), row.begin(), row.end());
  return p;
}

Bytes Controller::OutputFlags() const {
  Bytes p;
  for (const auto& l : model_.lumo)
    for (int o = 0; o < 16; ++o) {
      unsigned c = (l.zones >> (2 * o)) & 3;
      // Priority is tested first and has a value of its own; otherwise the low bit decides. Two
      // bytes per output make 32 for each unit.
      PutLe16(p, c == 2 ? 0x2000 : (c & 1) ? 0x0001 : 0);
    }
  return p;
}

std::vector<Bytes> Controller::FireInput(int unit, int input, bool on) {
  if (unit < 0 || unit >= kLumoUnits || input < 0 || input > 15) return {};
  auto& w = model_.lumo[unit].inputs;
  // The whole input word is kept, because the report carries all 16 inputs and not just the
  // changed one.
  w = static_cast<std::uint16_t>(on ? (w | (1u << input)) : (w & ~(1u << input)));
  if (silent_) return {};
  return {Frame(code::kLumoChange, LumoChange(unit, 4))};
}

std::vector<Bytes> Controller::EpMic(bool on) {
  model_.epMic = on;
  if (silent_) return {};
  return {Frame(code::kEpMic, {static_cast<std::uint8_t>(on ? 0 : 1)})};  // 0 means on the air
}

std::vector<Bytes> Controller::RmMacro(int rm, int macro, bool on) {
  if (rm < 0 || rm > 3 || macro < 0 || macro > 47) return {};
  // Lamps reports all 48 macros of this microphone, so turning one off leaves the others shown as
  // they are.
  model_.rmMacros[rm].set(static_cast<std::size_t>(macro), on);
  if (silent_) return {};
  return {Frame(code::kLamps, Lamps(rm))};
}

bool Controller::SetUnitFault(UnitKind kind, int unit, bool fault) {
  auto& units = model_.units[static_cast<int>(kind)];
  // Field units count from 1, unlike the Lumo units, which count from 0.
  if (unit < 1 || unit > static_cast<int>(units.size())) return false;
  units[static_cast<std::size_t>(unit - 1)].answering = !fault;
  return true;
}

bool Controller::SetLumoConnected(int unit, bool connected) {
  if (unit < 0 || unit >= kLumoUnits) return false;
  model_.lumo[unit].connected = connected;
  return true;
}

bool Controller::SetRegisters(UnitKind kind, int unit, std::size_t offset, const Bytes& bytes) {
  auto& units = model_.units[static_cast<int>(kind)];
  if (unit < 1 || unit > static_cast<int>(units.size())) return false;
  auto& status = units[static_cast<std::size_t>(unit - 1)].status;
  // All or nothing, unlike a write over the bus, which is cut at the end. No frame is produced;
  // the new values show when the unit is next read.
  if (offset + bytes.size() > status.size()) return false;
  std::copy(bytes.begin(), bytes.end(), status.begin() + static_cast<std::ptrdiff_t>(offset));
  return true;
}

std::string Controller::StatusLine() const {
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "commands=%zu malformed=%zu linkacks=%zu lastlinkack=%d framesout=%zu silent=%d power=%d",
                stats_.commands, stats_.malformed, stats_.linkAcks, stats_.lastLinkAck, stats_.framesOut,
                silent_ ? 1 : 0, model_.powerOn ? 1 : 0);
  return buf;
}

}  // namespace zornsim
