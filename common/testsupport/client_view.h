#pragma once
// What a remote client shows of the console after each message the console sends it, by the
// client's own rules for each kind of message: zone, output and Brak states, the level strips
// (input, output, EQ), presets on and off, power, locks, source bits, the players' displays and
// the monitored units' status. Tests feed a view the messages the console sent (in its order) and
// another view the messages a client got (as they came), and compare the two: the client ends on
// the console's state exactly when nothing it got was out of date or out of order. Messages that
// set no state (a unit switch, a device answer, a deck key, a group mark, the download's answers)
// are events: each one must reach the client; a view lists them.
//
// Written from what the client does with each message, not from the audio server's queue: a test
// that judges the queue with it must not take the queue's own idea of which messages replace which.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/types.h"

namespace clientview {

using Bytes = std::vector<BYTE>;

// A stored preset as the client downloaded it; its levels as fader indexes.
struct Preset {
  std::uint16_t sources = 0;
  std::array<bool, 160> zones{};
  std::array<int, 16> inputs{};  // the strips' inputs 0..15
  std::array<int, 8> outputs{};
  std::array<std::array<int, 7>, 8> eq{};
  std::array<std::uint16_t, 8> outputStates{};
};

// What the client knows beyond the messages: its zones, their outputs, its presets.
struct Setup {
  int zoneCount = 160;
  std::array<int, 160> zoneOutput{};  // the output of each zone (its zone table entry)
  std::array<Preset, 12> presets{};
};

struct View {
  struct Zone {
    std::uint16_t events = 0, states = 0, sources = 0;
    bool operator==(const Zone&) const = default;
  };
  struct Output {
    std::array<BYTE, 10> events{};
    BYTE override = 0;
    std::uint16_t state = 0;
    bool operator==(const Output&) const = default;
  };
  struct Brak {
    bool active = false;
    std::uint16_t sources = 0;
    bool operator==(const Brak&) const = default;
  };

  std::array<Zone, 160> zones{};
  std::array<Output, 8> outputs{};
  std::array<Brak, 4> brak{};
  std::array<int, 16> inputLevels{};  // the input strips' inputs 0..15 (sources 1..10, EP, Timer, RM 1..4)
  std::array<int, 8> outputLevels{};
  std::array<std::array<int, 7>, 8> eq{};
  int preset = -1;  // the preset marked as running
  std::uint16_t presetSources = 0;  // the source panel's marks from the last preset
  int systemLock = -1, power = -1, remoteLock = -1;
  int sourceBits = -1;
  Bytes tuner, pcPlayer;  // the displays' last contents as sent
  // Per unit of each monitored kind (0x2A..0x2D, unit): its last valid status, or "no answer"
  // after an invalid one (the popup then shows the unit as not reporting).
  std::map<int, Bytes> units;
  std::vector<Bytes> events;

  explicit View(const Setup& setup = Setup()) : setup_(setup) {}

  // Applies one message of the console (a FRAME_REMOTE datagram: [8] opcode, payload from [12]).
  void Apply(const Bytes& d) {
    if (d.size() < 9 || d[0] != 0x30) return;
    auto at = [&](std::size_t i) -> int { return i < d.size() ? d[i] : 0; };
    auto be16 = [&](std::size_t i) { return static_cast<std::uint16_t>(at(i) << 8 | at(i + 1)); };
    auto le16 = [&](std::size_t i) { return static_cast<std::uint16_t>(at(i) | at(i + 1) << 8); };
    switch (d[8]) {
      case 0x12:
        systemLock = at(12) != 0;
        return;
      case 0x2A: case 0x2B: case 0x2C: case 0x2D: {
        const std::uint32_t first = static_cast<std::uint32_t>(at(13) | at(14) << 8 | at(15) << 16) |
                                    static_cast<std::uint32_t>(at(16)) << 24;
        bool invalid = false;
        std::size_t length = 8;
        if (d[8] == 0x2A || d[8] == 0x2B) {
          invalid = (first & 0xFFFF) == 0xFFFF || (first >> 16) == 0xFFFF;
          length = d[8] == 0x2A ? 8 : 7;
        } else if (d[8] == 0x2C) {
          invalid = first == 0xFFFFFFFFu || at(23) == 0xFF;
          length = 12;
        } else {
          invalid = at(23) == 0xFF;
          length = 11;
        }
        Bytes& unit = units[d[8] << 8 | at(12)];
        if (invalid)
          unit = {0xFF};  // shown as not reporting
        else
          unit.assign(d.begin() + 13, d.begin() + static_cast<std::ptrdiff_t>(std::min(d.size(), 13 + length)));
        return;
      }
      case 0x40:
        for (std::size_t o = 0; o < 8; ++o) {
          const std::size_t r = 12 + 13 * o;
          for (std::size_t k = 0; k < 10; ++k) outputs[o].events[k] = static_cast<BYTE>(at(r + k));
          outputs[o].override = static_cast<BYTE>(at(r + 10));
          outputs[o].state = be16(r + 11);
        }
        return;
      case 0x41: {
        const int n = be16(10);
        for (int z = 0; z < n && z < 160; ++z) {
          const std::size_t r = 12 + 6 * static_cast<std::size_t>(z);
          zones[static_cast<std::size_t>(z)] = {le16(r), le16(r + 2), le16(r + 4)};
        }
        return;
      }
      case 0x42: {  // one strip, or all of a kind's strips
        const int kind = at(12), index = at(13), level = at(14);
        if (kind == 1) {
          if (index == 255)
            for (int i = 0; i < 10; ++i) inputLevels[static_cast<std::size_t>(i)] = level;
          else if (index < 16)
            inputLevels[static_cast<std::size_t>(index)] = level;
        } else if (kind == 2) {
          if (index == 255)
            outputLevels.fill(level);
          else if (index < 8)
            outputLevels[static_cast<std::size_t>(index)] = level;
        }
        return;
      }
      case 0x43:
        if (at(12) < 8 && at(13) < 7) eq[static_cast<std::size_t>(at(12))][static_cast<std::size_t>(at(13))] = at(14);
        return;
      case 0x44:
        for (std::size_t i = 0; i < 4; ++i) brak[i] = {at(12 + 3 * i) != 0, be16(13 + 3 * i)};
        return;
      case 0x45:
        if (at(12) != 0 && at(13) < 12)
          ShowPreset(at(13));
        else if (at(12) == 0)
          ReleasePreset();
        return;
      case 0x46:
        power = at(12) != 0;
        return;
      case 0x47: {  // all levels: the inputs in the console's channel order, which puts the
                    // strips' input s at [12 + s]; the outputs from [30]
        const int inputs = be16(10), outs = be16(28);
        for (int e = 0; e < inputs && e < 16; ++e) {
          const int strip = e < 6 ? 10 + e : e - 6;
          inputLevels[static_cast<std::size_t>(strip)] = at(static_cast<std::size_t>(e < 6 ? 22 + e : 6 + e));
        }
        for (int o = 0; o < outs && o < 8; ++o) outputLevels[static_cast<std::size_t>(o)] = at(30 + static_cast<std::size_t>(o));
        return;
      }
      case 0x49:
        tuner.assign(d.begin() + std::min<std::ptrdiff_t>(12, static_cast<std::ptrdiff_t>(d.size())), d.end());
        return;
      case 0x4A:
        pcPlayer.assign(d.begin() + std::min<std::ptrdiff_t>(12, static_cast<std::ptrdiff_t>(d.size())), d.end());
        return;
      case 0x4C:
        remoteLock = at(12) != 0;
        return;
      case 0x50:
        sourceBits = be16(12);
        return;
      default: {  // an event: without its sequence byte, which only counts the console's messages
        Bytes e = d;
        if (e.size() > 9) e[9] = 0;
        events.push_back(std::move(e));
        return;
      }
    }
  }

  // The differences from another view, one a line; empty when the two show the same.
  std::string Differences(const View& o) const {
    std::ostringstream out;
    for (std::size_t z = 0; z < zones.size(); ++z)
      if (!(zones[z] == o.zones[z]))
        out << "zone " << z << ": " << zones[z].events << '/' << zones[z].states << '/' << zones[z].sources << " vs "
            << o.zones[z].events << '/' << o.zones[z].states << '/' << o.zones[z].sources << '\n';
    for (std::size_t i = 0; i < outputs.size(); ++i)
      if (!(outputs[i] == o.outputs[i]))
        out << "output " << i << ": state " << outputs[i].state << " vs " << o.outputs[i].state << '\n';
    for (std::size_t i = 0; i < brak.size(); ++i)
      if (!(brak[i] == o.brak[i])) out << "Brak " << i << '\n';
    for (std::size_t i = 0; i < inputLevels.size(); ++i)
      if (inputLevels[i] != o.inputLevels[i])
        out << "input strip " << i << ": " << inputLevels[i] << " vs " << o.inputLevels[i] << '\n';
    for (std::size_t i = 0; i < outputLevels.size(); ++i)
      if (outputLevels[i] != o.outputLevels[i])
        out << "output strip " << i << ": " << outputLevels[i] << " vs " << o.outputLevels[i] << '\n';
    for (std::size_t i = 0; i < eq.size(); ++i)
      for (std::size_t b = 0; b < eq[i].size(); ++b)
        if (eq[i][b] != o.eq[i][b]) out << "EQ " << i << " band " << b << ": " << eq[i][b] << " vs " << o.eq[i][b] << '\n';
    if (preset != o.preset) out << "preset " << preset << " vs " << o.preset << '\n';
    if (presetSources != o.presetSources) out << "preset sources\n";
    if (systemLock != o.systemLock) out << "system lock " << systemLock << " vs " << o.systemLock << '\n';
    if (power != o.power) out << "power " << power << " vs " << o.power << '\n';
    if (remoteLock != o.remoteLock) out << "request lock " << remoteLock << " vs " << o.remoteLock << '\n';
    if (sourceBits != o.sourceBits) out << "source bits " << sourceBits << " vs " << o.sourceBits << '\n';
    if (tuner != o.tuner) out << "tuner display\n";
    if (pcPlayer != o.pcPlayer) out << "PC player display\n";
    for (const auto& [unit, status] : units) {
      const auto other = o.units.find(unit);
      if (other == o.units.end() || other->second != status) out << "unit " << std::hex << unit << std::dec << " status\n";
    }
    for (const auto& [unit, status] : o.units)
      if (!units.count(unit)) out << "unit " << std::hex << unit << std::dec << " status\n";
    return out.str();
  }

 private:
  // A preset reported running: the source panel's marks, the outputs' states, the preset's levels,
  // and on the grid its zones playing what their outputs play, every other zone free.
  void ShowPreset(int p) {
    const Preset& preset_ = setup_.presets[static_cast<std::size_t>(p)];
    preset = p;
    presetSources = preset_.sources;
    for (std::size_t o = 0; o < 8; ++o) outputs[o].state = preset_.outputStates[o];
    inputLevels = preset_.inputs;
    outputLevels = preset_.outputs;
    eq = preset_.eq;
    for (std::size_t z = 0; z < 160; ++z) {
      if (!preset_.zones[z]) {
        zones[z].states &= static_cast<std::uint16_t>(~(1u << 9));
        zones[z].sources &= 0xFC00;
      } else {
        zones[z].states |= 1u << 9;
        const int o = setup_.zoneOutput[z];
        zones[z].sources = o >= 0 && o < 8 ? outputs[static_cast<std::size_t>(o)].state : 0;
      }
    }
    brak = {};
  }
  // The preset ended: zones and outputs keep only their high source bits, zones play nothing.
  void ReleasePreset() {
    preset = -1;
    for (int z = 0; z < setup_.zoneCount && z < 160; ++z) {
      zones[static_cast<std::size_t>(z)].sources &= 0xFC00;
      zones[static_cast<std::size_t>(z)].states &= 0xFC00;
    }
    for (Output& o : outputs)
      if (o.override == 0) o.state &= 0xFC00;
    brak = {};
  }

  Setup setup_;
};

}  // namespace clientview
