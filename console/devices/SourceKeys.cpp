/*
 * Turns ports, player models and track numbers into source key frames and hands them to the link;
 * the senders report success only when the link's call returns 1.
 */
#include "console/devices/SourceKeys.h"

#include "console/link/ControllerTypes.h"
#include "console/link/Network_Wnd.h"

namespace kdev {

// Port 3 gives 0x20.
BYTE PortCode(int port) { return port >= 1 && port <= 4 ? static_cast<BYTE>(0x10 * (port - 1)) : kNoPort; }

BYTE CdClass(int model, int media) {
  // The medium is tested first because it overrides the model.
  if (media == kMediaUsb || media == kMediaDrp) return 0x11;
  switch (model) {
    case kModelK1: return 0x10;
    case kModelK3: return 0x13;
    default: return 0x11;
  }
}

bool QueueSourceKey(CNetwork_Wnd* net, BYTE port, BYTE deviceClass, BYTE key) {
  if (!net) return false;
  return net->QueueNextFrame([&](BYTE seq) {
    const _source_key_frame f = klink::MakeSourceKeyFrame(seq, port, deviceClass, key);
    return std::vector<BYTE>(std::begin(f.bytes), std::end(f.bytes));
  }) == 1;
}

std::vector<int> Numerals(int number) {
  if (number < 10) return {number};
  if (number < 100) return {number / 10, number % 10};
  return {number / 100, number % 100 / 10, number % 10};
}

int SendNumerals(CNetwork_Wnd* net, BYTE port, BYTE deviceClass, int number, bool stopAtLarge) {
  int sent = 0;
  // For 1234 the numerals are 12, 3 and 4: normally 3 and 4 are sent, with stopAtLarge nothing. A
  // negative number yields one numeral that is dropped.
  for (int n : Numerals(number)) {
    if (n < 0 || n > 9) {
      if (stopAtLarge) break;
      continue;
    }
    sent += QueueSourceKey(net, port, deviceClass, static_cast<BYTE>(0x10 + n)) ? 1 : 0;
  }
  return sent;
}

bool SendCdCommand(CNetwork_Wnd* net, BYTE port, int model, int media, int command, int value) {
  if (!net) return false;
  // The DRP and USB senders take the value first, the CD sender last.
  if (media == kMediaDrp) return net->SendDrpKey(value, port, model, command) == 1;
  if (media == kMediaUsb) return net->SendUsbKey(value, port, model, command) == 1;
  return net->SendCdpKey(port, model, command, value) == 1;
}

}  // namespace kdev
