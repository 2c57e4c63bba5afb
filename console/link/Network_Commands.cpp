// The controller commands: zones, levels, mixing, EQ, power, preset run, the requests for the
// controller's state, and the keys that the controller passes on to the source devices. Every
// command is one controller frame in a FRAME_SERIAL_WRITE datagram, queued for the sender; the
// sequence byte moves on only when the queue took the frame. Also the level mirrors' file side.
#include <algorithm>
#include <vector>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/KeptLevels.h"
#include "console/config/INIManager.h"
#include "console/config/SystemConfig.h"
#include "common/panels/VolumeSteps.h"
#include "console/link/Network_Wnd.h"
#include "platform/profile/profile.h"
#include "platform/sys/diag.h"

namespace {

const wchar_t* const kNetwork = L" Network : ";

void PutLe16(std::vector<BYTE>& b, WORD v) {
  b.push_back(static_cast<BYTE>(v & 0xFF));
  b.push_back(static_cast<BYTE>(v >> 8));
}

// A source mask as a channel mask: shifted by 6 within 16 bits (inputs 10..15 are lost), or
// rotated so that they land on channels 0..5.
WORD ShiftToChannels(WORD sources) { return static_cast<WORD>(sources << 6); }
// Source bit 0 lands on channel 6 and source bit 10 on channel 0, so 0x0401 becomes 0x0041.
WORD RotateToChannels(WORD sources) { return static_cast<WORD>((sources << 6) | (sources >> 10)); }

bool InRange(int v, int count) { return v >= 0 && v < count; }

// Key codes of the CD panel's buttons, by column.
struct CdKeys {
  int button;
  BYTE drp, drp3, usb, usb3;  // class 0x11; the second of each pair for model 3
  BYTE cdp, cdp3, cdp2;       // CD player models 0 and 1, model 3, model 2
};
constexpr CdKeys kCdKeys[] = {
    {1037, 0xE0, 0xE0, 0xC0, 0xC0, 0x20, 0x20, 0x40}, {1038, 0xE2, 0xE2, 0xC2, 0xC2, 0x22, 0x22, 0x42},
    {1039, 0xE1, 0xE1, 0xC1, 0xC1, 0x21, 0x21, 0x41}, {1040, 0xE6, 0xF0, 0x26, 0xD0, 0x26, 0x30, 0x46},
    {1041, 0xE5, 0xEF, 0x26, 0xCF, 0x25, 0x2F, 0x45}, {1042, 0xEA, 0xEA, 0xC9, 0xC9, 0x29, 0x29, 0x49},
    {1087, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01},
};
enum class CdColumn { Drp, Usb, Cdp };

// The key of a CD panel button: false when nothing is to be sent (a number key above 9).
bool CdKey(CdColumn column, int model, int button, int value, BYTE& key) {
  // The key stays 0x00 for a button or a value that no branch below knows, and the function still
  // returns true, so that 0x00 is sent.
  key = 0x00;
  if (button == 1043) {
    if (value < 0 || value > 9) return false;
    key = static_cast<BYTE>(0x10 + value);
    return true;
  }
  // This button's key depends on the value as well as the column: the Cdp column takes 3, 7 and 8
  // as they are and turns 4 into 0x4A, the other two map 990, 991 and 992 to 0x03, 0x07 and 0x08.
  if (button == 1036) {
    if (column == CdColumn::Cdp) {
      if (value == 3 || value == 7 || value == 8) key = static_cast<BYTE>(value);
      if (value == 4) key = 0x4A;
    } else {
      if (value == 990) key = 0x03;
      if (value == 991) key = 0x07;
      if (value == 992) key = 0x08;
    }
    return true;
  }
  for (const CdKeys& k : kCdKeys) {
    if (k.button != button) continue;
    switch (column) {
      case CdColumn::Drp: key = model == 3 ? k.drp3 : k.drp; break;
      case CdColumn::Usb: key = model == 3 ? k.usb3 : k.usb; break;
      case CdColumn::Cdp: key = model == 3 ? k.cdp3 : model == 2 ? k.cdp2 : k.cdp; break;
    }
  }
  return true;
}

// True tells the caller to stop without queueing anything. The port is 0xFF when no source is
// configured for the device.
bool PortMissing(BYTE port, const char* text) {
  if (port != 0xFF) return false;
  ksys::LogLine(ksys::LogLevel::Debug, text);
  return true;
}

}  // namespace

// ---- frame building ---------------------------------------------------------------------------

int CNetwork_Wnd::QueueCommand(BYTE command, std::span<const BYTE> payload, LengthField field, bool trailingZero,
                               int* seqUsed, const SeqHook& arm) {
  // The frame is built only once QueueNextFrame hands over the sequence byte, because that byte is
  // part of the frame. The length field is set last, from the finished size.
  auto build = [&](BYTE seq) {
    std::vector<BYTE> d = klink::BuildSerialWrite(command, seq, payload, trailingZero);
    const auto afterHeader = static_cast<std::uint16_t>(d.size() - klink::kHeaderSize);
    switch (field) {
      case LengthField::BigEndian:
        klink::SetLengthField(d, afterHeader, false);
        break;
      case LengthField::LowByteFirst:
        klink::SetLengthField(d, afterHeader, true);
        break;
      case LengthField::FrameOnly:
        // Here the trailing zero is sent but not counted; the other two forms count it, and differ
        // from each other only in the byte order of the field.
        klink::SetLengthField(d, static_cast<std::uint16_t>(afterHeader - (trailingZero ? 1 : 0)), false);
        break;
    }
    return d;
  };
  return QueueNextFrame(build, arm, seqUsed);
}

// ---- zones ------------------------------------------------------------------------------------

_zone_select CNetwork_Wnd::BuildZoneSelect(const BYTE* zoneFlags) {
  _zone_select zs{};
  // Each unit takes part with an empty mask, so a null flag list or one with no flag set still
  // gives a valid set that selects no output.
  for (int u = 0; u < kLumoUnits; ++u) zs.Unit[u] = {static_cast<BYTE>(u), 0};
  if (!zoneFlags) return zs;
  for (int z = 0; z < MAX_ZONE; ++z) {
    if (!zoneFlags[z]) continue;
    const _zone_info& zone = g_SystemConfig.m_Zones[z];
    // A zone without a valid unit or output is skipped; its numbers would otherwise index past the
    // units or set a bit outside the mask. A zone on unit 2, output 5 sets bit 0x0020 in the third
    // mask.
    if (!InRange(zone.nLumo, kLumoUnits) || !InRange(zone.nIndex, MAX_LUMO_OUTPUT)) continue;
    zs.Unit[zone.nLumo].wMask = static_cast<WORD>(zs.Unit[zone.nLumo].wMask | (1u << zone.nIndex));
  }
  return zs;
}

int CNetwork_Wnd::SendZoneFrame(BYTE mode, const _zone_select& zones, WORD channels) {
  std::vector<BYTE> p{mode};
  // The unit byte does not travel, so the order of the masks alone tells the units apart. The
  // payload is 23 bytes: the mode, ten masks and the channel mask.
  for (const _zone_select_unit& unit : zones.Unit) PutLe16(p, unit.wMask);
  PutLe16(p, channels);
  return QueueCommand(0x05, p);
}

int CNetwork_Wnd::SendZoneCommandA(const _zone_select& zones, BOOL on, WORD sourceBit) {
  // Source bit 0 goes out as channel mask 0x0040. Bits 10 to 15 are shifted out, so a mask with
  // only those bits leaves no channel.
  return SendZoneFrame(on ? 0x20 : 0x21, zones, ShiftToChannels(sourceBit));
}

int CNetwork_Wnd::SendZoneCommandB(const _zone_select& zones, BOOL on, WORD sources) {
  // The PCEM switch always carries channel 0 and never channel 1.
  const WORD channels = static_cast<WORD>((RotateToChannels(sources) | 0x0001) & ~0x0002);
  // Source bit 10 changes nothing here, as its channel 0 is set anyway, and source bit 11 is
  // dropped with channel 1. Sources 0x0001 give 0x0041, no sources give 0x0001.
  return SendZoneFrame(on ? 0x80 : 0x81, zones, channels);
}

int CNetwork_Wnd::SendZoneCommand(BYTE mode, const _zone_select& zones, WORD sources) {
  // Channels 0 and 1 are cleared, so source bits 10 and 11 never travel with this command: 0x0C01
  // rotates to 0x0043 and goes out as 0x0040.
  return SendZoneFrame(mode, zones, static_cast<WORD>(RotateToChannels(sources) & ~0x0003));
}

// ---- levels -----------------------------------------------------------------------------------

int CNetwork_Wnd::SendOutputLevels(const int* indexes) {
  if (!indexes) return 0;
  std::vector<BYTE> p;
  // The caller's array must hold kOutputs entries. This command leaves the mirror m_nOutputLevel
  // alone, unlike SendOutputLevel, which stores the code it sends.
  for (int o = 0; o < kOutputs; ++o) p.push_back(static_cast<BYTE>(IndexToLevelCode(indexes[o])));
  return QueueCommand(0x16, p);
}

int CNetwork_Wnd::SendOutputLevel(int output, int index) {
  if (!InRange(output, kOutputs)) return 0;
  const int code = IndexToLevelCode(index);
  m_nOutputLevel[output] = code;
  const BYTE p[] = {static_cast<BYTE>(output), static_cast<BYTE>(code)};
  return QueueCommand(0x17, p);
}

int CNetwork_Wnd::SendInputLevels(const int* indexes) {
  if (!indexes) return 0;
  std::vector<BYTE> p;
  // The caller's array is ordered by input, the payload by channel, so the loop runs over the
  // channels and looks up the input of each.
  for (int c = 0; c < kInputChannels; ++c) p.push_back(static_cast<BYTE>(IndexToLevelCode(indexes[ChannelToInput(c)])));
  return QueueCommand(0x19, p);
}

int CNetwork_Wnd::SendInputLevel(int input, int index) {
  if (!InRange(input, kInputChannels)) return 0;
  const int channel = InputToChannel(input);
  const int code = IndexToLevelCode(index);
  // The mirror is indexed by channel, not by input, and takes the new code before the frame is
  // queued, so it holds that code even when the queue refuses the frame.
  m_nInputLevel[channel] = code;
  const BYTE p[] = {static_cast<BYTE>(channel), static_cast<BYTE>(code)};
  return QueueCommand(0x20, p);
}

int CNetwork_Wnd::SendOutputEq(int output, int value, int band) {
  if (!InRange(output, kOutputs) || !InRange(band, kEqBands)) return 0;
  m_nEqLevel[output][band] = value;
  const BYTE p[] = {static_cast<BYTE>(output), static_cast<BYTE>(band), static_cast<BYTE>(value)};
  return QueueCommand(0x32, p);
}

// ---- mixing -----------------------------------------------------------------------------------

namespace {

// One output's mixing row follows its channel mask: a channel outside the mask, or every channel
// when muted, goes to mute; a muted channel inside the mask comes up to full level; any other
// level stays.
void FollowChannels(std::atomic<int>* row, WORD channels, bool mute) {
  // With channel mask 0x0040 and no mute, channel 6 keeps its level, or goes from mute to 0, and
  // the other channels are muted. Muting overwrites the levels, so a later unmute brings the
  // channels in the mask back at 0 and not at their earlier level.
  for (int j = 0; j < MAX_INPUT_CH; ++j) {
    if (!(channels & (1u << j)) || mute)
      row[j] = LEVEL_CODE_OFF;
    else if (row[j] == LEVEL_CODE_OFF)
      row[j] = 0;
  }
}

}  // namespace

int CNetwork_Wnd::SendMixingMatrix(const WORD* sources, const BYTE* outputs, BOOL mute, const SeqHook& arm) {
  if (!sources || !outputs) return 0;
  // Only the rows of flagged outputs change, but the payload below carries the whole matrix, so
  // the other outputs are sent again with their mirrored levels.
  for (int o = 0; o < kOutputs; ++o)
    if (outputs[o]) FollowChannels(m_nMixLevel[o], ShiftToChannels(sources[o]), mute != 0);
  std::vector<BYTE> p;
  for (int o = 0; o < kOutputs; ++o)
    for (int j = 0; j < kInputChannels; ++j) p.push_back(static_cast<BYTE>(m_nMixLevel[o][j] & 0xFF));
  return QueueCommand(0x28, p, LengthField::LowByteFirst, false, nullptr, arm);
}

int CNetwork_Wnd::SendMixingRow(int output, WORD sources, BOOL mute, BOOL form, const SeqHook& arm) {
  if (!InRange(output, kOutputs)) return 0;
  FollowChannels(m_nMixLevel[output], ShiftToChannels(sources), mute != 0);
  BYTE head = static_cast<BYTE>(output);
  // With form set, the head byte also carries the mute state: output 3 gives 0xC3 when it sounds
  // and 0x83 when muted. Without form it is 0x03 in both cases.
  if (form) head = static_cast<BYTE>(head + 0x80 + (mute ? 0 : 0x40));
  std::vector<BYTE> p{head};
  for (int j = 0; j < kInputChannels; ++j) p.push_back(static_cast<BYTE>(m_nMixLevel[output][j] & 0xFF));
  return QueueCommand(0x35, p, LengthField::BigEndian, false, nullptr, arm);
}

int CNetwork_Wnd::SendMixingLevel(int channel, int output, int index) {
  // Unlike SendInputLevel, this takes a channel number and not an input, so no mapping is done.
  if (!InRange(channel, kInputChannels) || !InRange(output, kOutputs)) return 0;
  const int code = IndexToLevelCode(index);
  m_nMixLevel[output][channel] = code;
  const BYTE p[] = {static_cast<BYTE>(output), static_cast<BYTE>(channel), static_cast<BYTE>(code)};
  return QueueCommand(0x36, p, LengthField::BigEndian, true);
}

void CNetwork_Wnd::LoadMixingTable() {
  for (int o = 1; o <= kOutputs; ++o) {
    CString section, key;
    section.Format(L"Output %d", o);
    for (int j = 1; j <= kInputChannels; ++j) {
      key.Format(L"Src%d", j);
      // Sections and keys count from 1, the mirror from 0: Src1 of "Output 1" fills element
      // [0][0]. SaveMixingTable writes the same names, so the two must change together.
      m_nMixLevel[o - 1][j - 1] = g_INIManager.GetInt(16, section, key, 0);
    }
  }
}

void CNetwork_Wnd::SaveMixingTable() {
  const CString path = g_INIManager.GetFilePath(16);
  if (path.IsEmpty()) return;
  // The file is written anew as a whole: it holds nothing but these sections.
  kprofile::ProfileRewrite file(path);
  for (int o = 1; o <= kOutputs; ++o) {
    CString section, key, value;
    section.Format(L"Output %d", o);
    file.WriteSection(section, L"");
    for (int j = 1; j <= kInputChannels; ++j) {
      key.Format(L"Src%d", j);
      // The levels are atomics, which cannot pass through a variable argument list; load() hands
      // Format a plain int.
      value.Format(L"%d", m_nMixLevel[o - 1][j - 1].load());
      file.WriteString(section, key, value);
    }
  }
  if (!file.Commit()) g_EventLog.LogDebug(kNetwork, L"Mixing table not saved: %s", path);
}

// ---- emergency router, power, presets ---------------------------------------------------------

int CNetwork_Wnd::SendEmRouterAllState(BOOL flag) {
  const std::vector<BYTE> p(20, flag ? 0x00 : 0xFF);
  return QueueCommand(0x2F, p);
}

int CNetwork_Wnd::SendPowerOnOff(BOOL on) {
  // The sense is inverted on the wire: 0 switches on, 1 switches off.
  const BYTE p[] = {static_cast<BYTE>(on ? 0 : 1)};
  return QueueCommand(0x38, p);
}

int CNetwork_Wnd::SendPresetRun(int preset) {
  const BYTE p[] = {static_cast<BYTE>(preset)};
  if (!QueuePresetCommand(0x3D, p)) return 0;
  g_EventLog.LogDebug(kNetwork, L"Preset(%02d) run command!! ", preset);
  return 1;
}

int CNetwork_Wnd::QueuePresetCommand(BYTE command, std::span<const BYTE> payload, LengthField field) {
  auto& gc = g_GrolbalControl;
  // Stays -1 unless the hook runs, so a command refused before that leaves the waiting state
  // untouched.
  int armed = -1;
  auto arm = [&armed](BYTE seq) {
    armed = seq;
    g_GrolbalControl.m_bPresetReady = 0;
    g_GrolbalControl.m_nPresetSeq = seq;
  };
  // The exchange succeeds only while the waiting number is still this command's own. If 0x12 was
  // armed and is still waited for, it goes back to -1 and the ready flag is set; if it has been
  // replaced by 0x13 or already cleared, both stay as they are.
  if (!QueueCommand(command, payload, field, false, nullptr, arm)) {
    // A refused frame takes back only its own arming, as an acknowledgement would: the command
    // armed before may have been acknowledged meanwhile, and must not be waited for again.
    if (armed >= 0 && gc.m_nPresetSeq.compare_exchange_strong(armed, -1)) gc.m_bPresetReady = 1;
    return 0;
  }
  return 1;
}

// ---- requests ---------------------------------------------------------------------------------

int CNetwork_Wnd::SendTableKeyRequest() {
  // A return of 1 means the request was queued, not that the controller answered.
  if (!QueueCommand(0x71, {})) return 0;
  g_EventLog.LogDebug(kNetwork, L"Table Key Send to Request command!!");
  return 1;
}

int CNetwork_Wnd::SendVolumeRequest() {
  if (!QueueCommand(0x72, {})) return 0;
  g_EventLog.LogDebug(kNetwork, L"Volume Send to Request command!!");
  return 1;
}

int CNetwork_Wnd::SendLumoStatusRequest(int unit) {
  const BYTE p[] = {static_cast<BYTE>(unit)};
  return QueueCommand(0x73, p);
}

int CNetwork_Wnd::SendScenarioKeyRequest() {
  if (!QueueCommand(0x76, {})) return 0;
  g_EventLog.LogDebug(kNetwork, L"SCENARIO_KEY Send to Request command!!");
  return 1;
}

int CNetwork_Wnd::SendStateRequest() { return QueueCommand(0x77, {}); }

// ---- source-device keys -----------------------------------------------------------------------

int CNetwork_Wnd::SendSourceKey(BYTE port, BYTE deviceClass, BYTE key) {
  // This goes round QueueCommand because MakeSourceKeyFrame already returns a complete datagram
  // with its length set. The fixed array is copied into a vector, the form the queue's builder
  // returns.
  return QueueNextFrame([&](BYTE seq) {
    const _source_key_frame f = klink::MakeSourceKeyFrame(seq, port, deviceClass, key);
    return std::vector<BYTE>(std::begin(f.bytes), std::end(f.bytes));
  });
}

int CNetwork_Wnd::SendTunerKey(int number, BYTE port) {
  // One call sends one digit, 7 as key 0x17. A preset of two digits takes two calls: 25 goes out
  // as 0x12, then 0x15. The port is not tested here, so the caller must not pass 0xFF.
  if (number < 0 || number > 9) return 0;
  return SendSourceKey(port, 0x0B, static_cast<BYTE>(0x10 + number));
}

int CNetwork_Wnd::SendDrpKey(int value, BYTE port, int model, int buttonId) {
  if (PortMissing(port, "DRP: port is 0xff\n")) return 0;
  BYTE key;
  // Fails only for a number key outside 0 to 9. Model 3 has keys of its own for some buttons: 1040
  // gives 0xF0 there and 0xE6 on other models.
  if (!CdKey(CdColumn::Drp, model, buttonId, value, key)) return 0;
  return SendSourceKey(port, 0x11, key);
}

int CNetwork_Wnd::SendUsbKey(int value, BYTE port, int model, int buttonId) {
  if (PortMissing(port, "USB: port is 0xff\n")) return 0;
  BYTE key;
  if (!CdKey(CdColumn::Usb, model, buttonId, value, key)) return 0;
  return SendSourceKey(port, 0x11, key);
}

int CNetwork_Wnd::SendCdpKey(BYTE port, int model, int buttonId, int value) {
  if (PortMissing(port, "CDP: port is 0xff\n")) return 0;
  // The device class by CD player model; other source types have no CD keys.
  static constexpr BYTE kClass[4] = {0x10, 0x11, 0x13, 0x11};
  // Must come before kClass is indexed below; a model outside 0 to 3 sends nothing.
  if (!InRange(model, 4)) return 0;
  BYTE key;
  if (!CdKey(CdColumn::Cdp, model, buttonId, value, key)) return 0;
  return SendSourceKey(port, kClass[model], key);
}

int CNetwork_Wnd::SendCdpKey0F(BYTE port) {
  if (PortMissing(port, "CDP: port is 0xff\n")) return 0;
  return SendSourceKey(port, 0x11, 0x0F);
}

int CNetwork_Wnd::SendCdpKey1F(BYTE port) {
  if (PortMissing(port, "CDP: port is 0xff\n")) return 0;
  return SendSourceKey(port, 0x11, 0x1F);
}

int CNetwork_Wnd::SendCdpSelect(BYTE port, int number) {
  if (PortMissing(port, "CDP: port is 0xff\n")) return 0;
  // The disc number is added to 0xF0, so 3 goes out as key 0xF3.
  if (number >= 1 && number <= 6) return SendSourceKey(port, 0x11, static_cast<BYTE>(0xF0 + number));
  // Any other number: the key and the command's sum stay 0.
  return QueueNextFrame([&](BYTE seq) {
    _source_key_frame f = klink::MakeSourceKeyFrame(seq, port, 0x11, 0x00);
    // Byte 21 is the command's own sum, which would be 0x12 for key 0x00 (0xFE + 0x03 + 0x11 =
    // 0x112).
    f.bytes[21] = 0;
    unsigned sum = 0;
    // The frame's check byte at 22 covers bytes 9 to 21, so it has to be computed again after byte
    // 21 was cleared.
    for (int i = 9; i <= 21; ++i) sum += f.bytes[i];
    f.bytes[22] = static_cast<BYTE>(sum);
    return std::vector<BYTE>(std::begin(f.bytes), std::end(f.bytes));
  });
}

int CNetwork_Wnd::SendDeckKey(int buttonId, BYTE port) {
  // The keys are digit characters, not numbers. A button not listed below still sends a frame,
  // with key 0x00.
  BYTE key = 0x00;
  switch (buttonId) {
    case 1045: key = '5'; break;
    case 1046: key = '6'; break;
    case 1047: key = '2'; break;
    case 1048: key = '4'; break;
    default: break;
  }
  const BYTE p[] = {port, 0xF2, key};
  // The trailing zero is counted in the length field here, while the source-device keys leave it
  // out.
  return QueueCommand(0x26, p, LengthField::BigEndian, true);
}
