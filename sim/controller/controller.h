#pragma once
// A model of the central controller as the console's link and the audio server expect it: it
// takes command frames and answers them (every command with the acknowledgement 0x60 carrying
// its sequence byte, requests with their answers), keeps zones, levels, the tables with the keys
// they came with, the monitored field units with their registers, and reports injected events
// (fire inputs, EP MIC, remote-microphone macros, unit faults) as the controller would; a preset
// run plays the preset table it holds and reports the zone states it changed.
//
// Numbering as on the wire: Lumo units 0..9 with inputs and outputs 0..15, remote microphones
// 0..3 with macros 0..47, monitored units 1..count of their kind.
#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "sim/controller/frames.h"

namespace zornsim {

enum class UnitKind { PD = 0, PB = 1, SC = 2, AFD = 3 };

struct UnitKindInfo {
  const char* name;         // "PD", "PB", "SC", "AFD"
  std::uint16_t address;    // device address on the bus
  int count;                // units of the kind
  std::size_t statusBytes;  // length of the status block at register 0x400
};
const UnitKindInfo& KindInfo(UnitKind kind);
// The kind of a device address; false for an address no unit has.
bool KindOfAddress(std::uint16_t address, UnitKind& kind);
// "pd", "PB", ... (any case).
bool KindOfName(const std::string& name, UnitKind& kind);

constexpr int kLumoUnits = 10;
constexpr int kTableKeys = 67;
constexpr int kScenarioKeys = 322;
constexpr std::uint16_t kStatusRegister = 0x400;
constexpr std::uint16_t kVersionRegister = 8;

struct LumoUnit {
  bool connected = true;
  std::string name;           // reported by 'X' (at most 31 bytes)
  std::uint32_t zones = 0;    // two bits per output: 0 off, 1 source broadcast, 2 taken by a priority event
  std::uint16_t inputs = 0;   // fire / EP MIC / macro inputs
  std::uint8_t event = 0;     // event byte of 'V'
};

struct FieldUnit {
  bool answering = true;  // false: a unit fault, it no longer answers on the bus
  Bytes status;           // registers 0x400.. (the kind's status block)
  Bytes version;          // register 8, 32 bytes of text
};

// A source device on one of the controller's four device ports (port code 0x10 x index). The
// devices hear the source-device keys of command 0x25 (the deck its keys of command 0x26), and a
// CD player answers every key it takes with its state in an 'S' answer, as its model and medium
// report it.
enum class DeviceKind { None, CdPlayer, Tuner, Deck };
struct SourceDevice {
  DeviceKind kind = DeviceKind::None;
  int model = 0;    // CD player: 0..3 for CD-K1..CD-K4
  int media = 0;    // 0 CD, 6 USB, 7 DRP
  int state = 0;    // 0 stopped, 1 playing, 2 paused
  int track = 0;    // playing or paused; the typed numerals choose it
  int count = 0;    // tracks of the medium
  int repeat = 0;   // 0..2 (CD-K3: 0..4)
  int typed = 0;    // numerals taken so far
  int preset = 0;   // tuner
  char deckKey = 0; // the deck's last key character ('5' play, '6' stop, '2' rewind, '4' forward)
  std::size_t keys = 0;  // keys taken
};

struct Model {
  std::array<LumoUnit, kLumoUnits> lumo;
  std::array<std::uint8_t, 16> input{};    // level codes by channel (161 mute, 0 full)
  std::array<std::uint8_t, 8> output{};
  std::array<std::array<std::uint8_t, 16>, 8> mix{};  // [output][channel]
  std::array<std::array<std::uint8_t, 7>, 8> eq{};    // [output][band]
  std::array<std::uint16_t, kTableKeys> tableKey{};    // as the tables brought them; 0 never received
  std::array<Bytes, kTableKeys> table;                 // each table's payload as received
  std::array<std::uint16_t, kScenarioKeys> scenarioKey{};  // 0xFFFF never received
  std::array<Bytes, kScenarioKeys> scenario;
  bool powerOn = false;
  int preset = 255;  // running preset 0..11, 255 none
  bool epMic = false;
  std::array<std::bitset<48>, 4> rmMacros;  // per remote microphone, the macros on the air
  std::array<std::vector<FieldUnit>, 4> units;  // by UnitKind
  std::array<SourceDevice, 4> devices;          // by device port 1..4
};

struct Stats {
  std::size_t commands = 0;    // command frames taken (acknowledged)
  std::size_t malformed = 0;   // frames with a valid envelope but a payload the command cannot have
  std::size_t linkAcks = 0;    // link acknowledgements received
  int lastLinkAck = -1;        // sequence byte of the last one
  std::size_t framesOut = 0;   // frames built to send
};

class Controller {
 public:
  Controller();

  // The frames to send in answer to one frame from the line (none while silent).
  std::vector<Bytes> OnFrame(const CtrlFrame& frame);
  // The keep-alive answer 'a' (none while silent).
  std::vector<Bytes> KeepAlive();

  // Injected events; each returns the frames that report it (none while silent, but the model
  // changes all the same). False / empty for an index out of range.
  std::vector<Bytes> FireInput(int unit, int input, bool on);
  std::vector<Bytes> EpMic(bool on);
  std::vector<Bytes> RmMacro(int rm, int macro, bool on);
  bool SetUnitFault(UnitKind kind, int unit, bool fault);
  bool SetLumoConnected(int unit, bool connected);
  bool SetRegisters(UnitKind kind, int unit, std::size_t offset, const Bytes& bytes);
  // The device on port 1..4 (its state cleared); false for another port or model.
  bool SetDevice(int port, DeviceKind kind, int model = 0, int tracks = 0);
  // A CD player's state set from outside (a disc changed, a key on the player itself): the
  // answer that reports it; empty for a port without a CD player or values out of range.
  std::vector<Bytes> SetCdState(int port, int state, int track, int count, int media);
  // Silence: the controller stops answering altogether (and stops its keep-alive).
  void SetSilent(bool silent) { silent_ = silent; }
  bool Silent() const { return silent_; }

  const Model& model() const { return model_; }
  const Stats& stats() const { return stats_; }
  // The command frames taken, oldest first (the last kTakenKept), for tests to see what reached
  // the line.
  static constexpr std::size_t kTakenKept = 512;
  const std::deque<CtrlFrame>& taken() const { return taken_; }
  // One line of counters for the control channel.
  std::string StatusLine() const;

 private:
  Bytes Frame(std::uint8_t code, const Bytes& payload);
  std::vector<Bytes> Answer(const CtrlFrame& f, bool& ok);
  bool StoreTable(const CtrlFrame& f);
  bool Zone(const Bytes& p, std::vector<Bytes>& out);
  void RunPreset(std::vector<Bytes>& out);
  bool Device(const Bytes& p, std::vector<Bytes>& out);
  bool SourceKey(const Bytes& p, std::vector<Bytes>& out);
  void DeckKey(const Bytes& p);
  Bytes CdAnswer(int index) const;
  Bytes LumoChange(int unit, std::uint8_t flags);
  Bytes LumoState(int unit);
  Bytes Lamps(int rm);
  Bytes Levels() const;
  Bytes OutputFlags() const;

  Model model_;
  Stats stats_;
  std::deque<CtrlFrame> taken_;
  std::uint8_t seq_ = 0;
  bool silent_ = false;
};

}  // namespace zornsim
