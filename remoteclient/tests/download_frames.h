#pragma once
// The console's download answers and state frames as the answer and frame layouts define them,
// for the tests that feed the client's link a whole download.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/codepage.h"
#include "remoteclient/tests/client_fixture.h"

namespace kclienttest::frames {

inline constexpr BYTE kSlot = 3;

inline Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// A download answer: [0] 0x30, [1] the slot, [8] the opcode, the answer from [9].
inline Bytes Answer(BYTE opcode, const Bytes& body) { return Cat({0x30, kSlot, 0, 0, 0, 0, 0, 0, opcode}, body); }
// A state frame: [8] opcode, [9] sequence, then the bytes from [10].
inline Bytes Frame(BYTE opcode, const Bytes& from10) { return Cat({0x30, 0, 0, 0, 0, 0, 0, 0, opcode, 0x21}, from10); }
// A UTF-16LE text in a field of `bytes` bytes.
inline Bytes Text(const std::wstring& text, std::size_t bytes) {
  Bytes d = kbase::WideToUtf16Le(text);
  d.resize(bytes, 0);
  return d;
}
inline Bytes Le16(int v) { return {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8)}; }
inline Bytes Be16(int v) { return {static_cast<BYTE>(v >> 8), static_cast<BYTE>(v)}; }
inline Bytes Le32(std::uint32_t v) { return Cat(Le16(static_cast<int>(v & 0xFFFF)), Le16(static_cast<int>(v >> 16))); }
// Ten little-endian words with the zones' bits set.
inline Bytes ZoneWords(const std::vector<int>& zones) {
  Bytes d(20, 0);
  for (int z : zones) d[2 * (z / 16) + (z % 16) / 8] |= static_cast<BYTE>(1 << (z % 8));
  return d;
}
// A name list frame: [9] count, then an index byte and 64 bytes of name per entry.
inline Bytes Names(BYTE opcode, const std::vector<std::pair<int, std::wstring>>& entries) {
  Bytes body{static_cast<BYTE>(entries.size())};
  for (const auto& [index, name] : entries) body = Cat(Cat(body, {static_cast<BYTE>(index)}), Text(name, 64));
  return Answer(opcode, body);
}
inline Bytes UserRecord(BYTE slot, BYTE role, BYTE output, BYTE source, BYTE number, const std::wstring& id) {
  const Bytes text = kbase::WideToUtf16Le(id);
  Bytes d = {0x30, slot, 0, 0, 0, 0, 0, 0, 0x11, 0x20};
  d = Cat(Cat(d, Be16(static_cast<int>(text.size()) + 6)), {role, output, source, number});
  return Cat(Cat(d, Be16(static_cast<int>(text.size()))), text);
}
// A download request as the client sends it: 9 bytes with the slot in [1].
inline Bytes Request(BYTE opcode) { return {0x30, kSlot, 0, 0, 0, 0, 0, 0x10, opcode}; }

// What the console's configuration holds, as far as these tests look.
struct Installation {
  int zones = 160;
  std::vector<std::vector<int>> groupZones = std::vector<std::vector<int>>(32);
  std::vector<int> presetZones = {};
  std::wstring zonePrefix = L"Zone ";
};

// The console's answers to one request, frame by frame as it sends them.
inline std::vector<Bytes> Answers(BYTE opcode, const Installation& inst) {
  auto names = [&](BYTE op, int count, const std::wstring& prefix) {
    std::vector<Bytes> frames;
    for (int first = 0; first <= count; first += 30) {
      std::vector<std::pair<int, std::wstring>> entries;
      for (int i = first; i < count && i < first + 30; ++i) entries.emplace_back(i, prefix + std::to_wstring(i));
      frames.push_back(Names(op, entries));
    }
    frames.push_back(Names(op, {}));  // the console's closing frame
    return frames;
  };
  switch (opcode) {
    case 0x60: {
      Bytes table;
      for (int z = 0; z < 160; ++z) table = Cat(table, {static_cast<BYTE>(z), 1, static_cast<BYTE>(z % 8), 0});
      return {Answer(0x60, Cat(Be16(inst.zones), table))};
    }
    case 0x61: return names(0x61, inst.zones, inst.zonePrefix);
    case 0x62: {
      Bytes body;
      for (const auto& zones : inst.groupZones) body = Cat(Cat(body, {1, 0}), ZoneWords(zones));
      return {Answer(0x62, body)};
    }
    case 0x63: return names(0x63, 32, L"Group ");
    case 0x64: return {Answer(0x64, Cat(Cat(Be16(5), Bytes(6, 0)), Bytes(960, 0)))};
    case 0x65: return {Names(0x65, {{0, L"Morning"}, {11, L"Night"}})};
    case 0x66: {
      Bytes body;
      for (int p = 0; p < 12; ++p) body = Cat(Cat(Cat({2, 1}, ZoneWords(inst.presetZones)), Bytes(96, 0)), body);
      return {Answer(0x66, body)};
    }
    case 0x67: {
      Bytes body;
      for (int i = 0; i < 4; ++i) body = Cat(body, Cat(Cat(Le32(250), Le32(250)), Text(L"Brak", 64)));
      return {Answer(0x67, body)};
    }
    case 0x68: return {Answer(0x68, Cat({1}, Bytes(16, 0)))};
    case 0x69: return {Answer(0x69, Bytes(80, 0x1E))};
    case 0x6D: return {Answer(0x6D, Bytes(80, 0))};
    case 0x6B: return {Answer(0x6B, {1, 0, 2, 2, 1, 1, 0, 0, 0, 0})};
    case 0x6C: return {Answer(0x6C, Bytes(25, 0))};
    case 0x53: case 0x54: return {Answer(opcode, Cat(Be16(800), Bytes(800, 0)))};
    case 0x55: {
      std::vector<Bytes> frames;
      for (int u = 0; u <= 10; u += 2) frames.push_back(Answer(0x55, Cat({static_cast<BYTE>(u)}, Bytes(1152, 0))));
      return frames;
    }
    case 0x56: {
      std::vector<Bytes> frames;
      for (int u = 0; u <= 16; u += 4) frames.push_back(Answer(0x56, Cat({static_cast<BYTE>(u)}, Bytes(1440, 0))));
      return frames;
    }
    case 0x5F: return {Answer(0x5F, Bytes(12, 24))};
    case 0x6F: return {Answer(0x6F, {})};
    default: return {};
  }
}

inline const std::vector<BYTE> kStepOrder = {0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
                                      0x6D, 0x6B, 0x6C, 0x53, 0x54, 0x55, 0x56, 0x5F, 0x6F};

}  // namespace kclienttest::frames
