#pragma once
// What the command and table tests share: the frames the link queued, a small installation model,
// and golden builders written from the wire formats (the datagram header with its length field,
// the controller frame, the table key as a plain bitwise CRC), not from the link's own builders.
#include <initializer_list>
#include <utility>
#include <vector>

#include "console/link/tests/link_fixture.h"

namespace klinktest {

// The table key: CRC-16, polynomial 0x1021, most significant bit first, no final XOR.
inline WORD KeyOf(const Bytes& b, WORD crc = 0) {
  for (BYTE byte : b) {
    crc = static_cast<WORD>(crc ^ (byte << 8));
    for (int i = 0; i < 8; ++i) crc = static_cast<WORD>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

inline void Le16(Bytes& b, WORD v) {
  b.push_back(static_cast<BYTE>(v & 0xFF));
  b.push_back(static_cast<BYTE>(v >> 8));
}
inline Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Ten output masks, unit 0 first, from {unit, mask} pairs.
inline Bytes Masks(std::initializer_list<std::pair<int, WORD>> set = {}) {
  WORD m[10] = {};
  for (auto [u, mask] : set) m[u] = static_cast<WORD>(m[u] | mask);
  Bytes b;
  for (WORD w : m) Le16(b, w);
  return b;
}
// Table bytes followed by their key.
inline Bytes Keyed(const Bytes& table, WORD key) {
  Bytes b = table;
  Le16(b, key);
  return b;
}

// How a sender writes the datagram's length field [6..7].
enum class Len { BigEndian, LowFirst, Frame };

// A FRAME_SERIAL_WRITE datagram: [0] 0x20, [6..7] the length field, the controller frame from
// [8], and one more zero byte when `trailing` is set. The length field holds the bytes after the
// header (n - 8), big-endian or low byte first; Len::Frame: the controller frame's length alone.
inline Bytes Write(BYTE code, BYTE seq, const Bytes& payload, Len len = Len::BigEndian, bool trailing = false) {
  const Bytes f = Frame(code, seq, payload);
  Bytes d(8, 0);
  d[0] = 0x20;
  d.insert(d.end(), f.begin(), f.end());
  if (trailing) d.push_back(0);
  const std::size_t v = len == Len::Frame ? f.size() : d.size() - 8;
  d[6] = static_cast<BYTE>(len == Len::LowFirst ? v & 0xFF : v >> 8);
  d[7] = static_cast<BYTE>(len == Len::LowFirst ? v >> 8 : v & 0xFF);
  return d;
}

class QueueTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    net_->CreateSocket();
    ResetModel();
  }

  // The frames queued since the last call, oldest first.
  std::vector<Bytes> Sent() {
    std::vector<Bytes> out;
    Bytes buf(CQue::kMaxLength);
    int length = 0;
    BYTE type = 0;
    while (net_->m_pQueue->Pop(buf.data(), static_cast<int>(buf.size()), length, type))
      out.emplace_back(buf.begin(), buf.begin() + length);
    return out;
  }
  // Command byte of each queued frame, with the index it carries first (group row, unit,
  // remote microphone, scenario, preset), else -1.
  std::vector<std::pair<int, int>> SentCommands() {
    std::vector<std::pair<int, int>> out;
    for (const Bytes& d : Sent()) {
      const int cmd = d[14];
      const bool indexed = cmd == 0x03 || cmd == 0x10 || cmd == 0x14 || cmd == 0x24 || cmd == 0x3C || cmd == 0x73;
      out.emplace_back(cmd, indexed ? d[16] : -1);
    }
    return out;
  }
  static WORD KeyInFrame(const Bytes& d) {  // the two bytes before the sum and end byte
    return static_cast<WORD>(d[d.size() - 4] | (d[d.size() - 3] << 8));
  }

  // An empty installation: no zones, groups, inputs, macros, presets or scenarios; every send
  // flag, key and handshake as at start-up.
  static void ResetModel() {
    auto& sc = g_SystemConfig;
    sc.m_nZoneCount = 0;
    for (auto& zone : sc.m_Zones) zone = _zone_info{};
    for (auto& zone : sc.m_Zones) zone.nLumo = 200;
    for (auto& group : sc.m_Groups) group.arZones.RemoveAll();
    for (auto& unit : sc.m_FireInputs)
      for (auto& input : unit) {
        std::memset(input.bZone, 0, sizeof input.bZone);
        input.byType = 0;
        input.nNum = 0;
      }
    sc.m_EPMicGroup = {};
    sc.m_TimerGroup = {};
    sc.m_CivilGroup = {};
    for (auto& macro : sc.m_NormalMacros) macro = _normal_macro{};
    for (auto& preset : sc.m_Presets) preset = _preset_info{};
    for (auto& used : sc.m_bPresetUsed) used = 0;
    for (auto& block : sc.m_RMRouting) {
      std::memset(block, 0, RM_ROUTING_SIZE);
      block[0] = 7;
    }
    for (auto& scenario : sc.m_ScenarioTable) scenario = _scenario_info{};
    for (auto& source : sc.m_Sources) source = _source_info{};
    for (auto& used : sc.m_bLumoUsed) used = 0;
    for (auto& used : sc.m_bRMUse) used = 0;
    sc.m_bScenarioUse = 0;
    sc.m_bScheduleEnable = 0;
    auto& gc = g_GrolbalControl;
    for (auto& flag : gc.m_bSendTable) flag = 0;
    gc.m_bPresetReady = 1;
    gc.m_nPresetSeq = -1;
    gc.m_bRMTableDone = 1;
    gc.m_bScenarioSendDone = 0;
    gc.m_bScenarioKeysDiffer = 0;
    gc.m_nScenarioSeq = -1;
    gc.m_nScenarioSending = -1;
  }

  // Zone z: output `index` of Lumo unit `lumo`, fed by output channel `out`.
  static void PlaceZone(int z, int lumo, int index, int out) {
    _zone_info& zone = g_SystemConfig.m_Zones[z];
    zone.nLumo = lumo;
    zone.nIndex = index;
    zone.nOut = out;
  }
};

}  // namespace klinktest
