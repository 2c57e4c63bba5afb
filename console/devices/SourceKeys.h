#pragma once
// The source-device key frames that the control page and its CD player panel build themselves
// (the link's send functions cover the single keys of a command): a key queued to a port with a
// device class, a track number as numeral keys, and the device class and command keys of a CD
// player by its model and medium.
#include <vector>

#include "platform/base/types.h"

class CNetwork_Wnd;

namespace kdev {

// CD player models (the source Type) and media kinds.
constexpr int kModelK1 = 0, kModelK2 = 1, kModelK3 = 2, kModelK4 = 3;
constexpr int kMediaCd = 0, kMediaUsb = 6, kMediaDrp = 7;
constexpr BYTE kNoPort = 0xFF;

// Port code of a source's Port 1..4; kNoPort for any other.
BYTE PortCode(int port);
// The device class of a CD player's keys: 0x11 on USB and DRP, else by model (0x10, 0x11,
// 0x13, 0x11).
BYTE CdClass(int model, int media);
// One key frame queued with the link's sequence byte, which moves on when the frame was queued.
bool QueueSourceKey(CNetwork_Wnd* net, BYTE port, BYTE deviceClass, BYTE key);
// The numerals of a track number, most significant first: one below 10, two below 100, three
// otherwise (the first of them above 9 from 1000 on).
std::vector<int> Numerals(int number);
// The numerals as keys 0x10 + numeral, without pauses. A numeral above 9 is not sent; with
// stopAtLarge it also ends the sending. Returns how many keys went out.
int SendNumerals(CNetwork_Wnd* net, BYTE port, BYTE deviceClass, int number, bool stopAtLarge = false);
// A CD player command key (ids 1037..1043, 1087) through the link's DRP, USB or CD sender by the
// medium.
bool SendCdCommand(CNetwork_Wnd* net, BYTE port, int model, int media, int command, int value = 0);

}  // namespace kdev
