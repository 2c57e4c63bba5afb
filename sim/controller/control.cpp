/*
 * Turns one text line into calls on the Controller and a ControlResult. The line is split at white
 * space, the first word picks the branch, and branches with arguments check word count, numbers
 * and ranges before the controller's state is touched, so a refused line changes nothing. Frames
 * to send, a new keep-alive period and the wish to quit are only handed back; acting on them is
 * left to the caller.
 */
#include "sim/controller/control.h"

#include <cstdio>
#include <sstream>

namespace zornsim {

namespace {

// The whole word has to be a number within plus or minus 1000000: "12x" fails because stol stops
// after two of its three characters. stol throws when there are no digits or the value overflows a
// long, and the catch turns that into false as well. On failure out keeps its old value.
bool Int(const std::string& s, int& out, int base = 10) {
  if (s.empty()) return false;
  try {
    std::size_t used = 0;
    long v = std::stol(s, &used, base);
    if (used != s.size() || v < -1000000 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
  } catch (...) {
    return false;
  }
}

// A word other than the two given fails and leaves on as it was. The unit command passes fault and
// ok in place of the defaults.
bool OnOff(const std::string& s, bool& on, const char* yes = "on", const char* no = "off") {
  if (s != yes && s != no) return false;
  on = s == yes;
  return true;
}

}  // namespace

ControlResult RunControlLine(Controller& c, const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  ControlResult r;
  r.reply = "ok";
  // Drops frames along with setting the reply, so an error result carries nothing to send.
  auto bad = [&](const char* why) {
    r.reply = std::string("error ") + why;
    r.frames.clear();
    return r;
  };
  if (w.empty()) return bad("empty line");
  const std::string& cmd = w[0];
  int a = 0, b = 0;
  bool on = false;
  UnitKind kind;
  if (cmd == "fire") {
    if (w.size() != 4 || !Int(w[1], a) || !Int(w[2], b) || !OnOff(w[3], on) || a < 0 || a > 9 || b < 0 || b > 15)
      return bad("usage: fire <unit 0-9> <input 0-15> on|off");
    r.frames = c.FireInput(a, b, on);
  } else if (cmd == "epmic") {
    if (w.size() != 2 || !OnOff(w[1], on)) return bad("usage: epmic on|off");
    r.frames = c.EpMic(on);
  } else if (cmd == "rm") {
    if (w.size() != 4 || !Int(w[1], a) || !Int(w[2], b) || !OnOff(w[3], on) || a < 0 || a > 3 || b < 0 || b > 47)
      return bad("usage: rm <rm 0-3> <macro 0-47> on|off");
    r.frames = c.RmMacro(a, b, on);
  } else if (cmd == "unit") {
    bool fault = false;
    // The order counts: kind and a are filled by the earlier tests before SetUnitFault reads them,
    // and SetUnitFault itself checks the number against the units of that kind.
    if (w.size() != 4 || !KindOfName(w[1], kind) || !Int(w[2], a) || !OnOff(w[3], fault, "fault", "ok") ||
        !c.SetUnitFault(kind, a, fault))
      return bad("usage: unit <pd|pb|sc|afd> <n> fault|ok");
  } else if (cmd == "reg") {
    Bytes bytes;
    bool ok = w.size() >= 5 && KindOfName(w[1], kind) && Int(w[2], a) && Int(w[3], b) && b >= 0;
    for (std::size_t i = 4; ok && i < w.size(); ++i) {
      int v = 0;
      // At most two characters keep a value within ff; "-1" also has two and parses, so the sign
      // is tested too. A bad word ends the loop, and the byte pushed for it goes unused because ok
      // is false.
      ok = w[i].size() <= 2 && Int(w[i], v, 16) && v >= 0;
      bytes.push_back(static_cast<std::uint8_t>(v));
    }
    if (!ok || !c.SetRegisters(kind, a, static_cast<std::size_t>(b), bytes))
      return bad("usage: reg <pd|pb|sc|afd> <n> <offset> <hex byte>...");
  } else if (cmd == "read") {
    const auto& units = c.model().units;
    int count = 0;
    // kind has to be known before units is indexed with it, and a before it picks the unit below.
    if (w.size() != 5 || !KindOfName(w[1], kind) || !Int(w[2], a) || !Int(w[3], b) || !Int(w[4], count) ||
        a < 1 || a > static_cast<int>(units[static_cast<int>(kind)].size()) || b < 0 || count < 1)
      return bad("usage: read <pd|pb|sc|afd> <n> <offset> <count>");
    const Bytes& status = units[static_cast<int>(kind)][static_cast<std::size_t>(a - 1)].status;
    // b and count are not negative here, so the casts keep their values; a read may end exactly at
    // the last register.
    if (static_cast<std::size_t>(b) + static_cast<std::size_t>(count) > status.size())
      return bad("read past the status registers");
    // A space, two hex digits and the closing zero fill the four characters exactly.
    char hex[4];
    for (int i = 0; i < count; ++i) {
      std::snprintf(hex, sizeof hex, " %02x", status[static_cast<std::size_t>(b + i)]);
      r.reply += hex;
    }
  } else if (cmd == "lumo") {
    if (w.size() != 3 || !Int(w[1], a) || !OnOff(w[2], on) || !c.SetLumoConnected(a, on))
      return bad("usage: lumo <unit 0-9> on|off");
  } else if (cmd == "source") {
    const char* usage = "usage: source <port 1-4> [cd <model 1-4> <tracks> | tuner | deck | none]";
    if (w.size() < 2 || !Int(w[1], a) || a < 1 || a > 4) return bad(usage);
    if (w.size() == 2) {
      const SourceDevice& d = c.model().devices[static_cast<std::size_t>(a - 1)];
      char buf[160];
      switch (d.kind) {
        case DeviceKind::CdPlayer:
          std::snprintf(buf, sizeof buf, "ok cd state=%d track=%d count=%d media=%d repeat=%d keys=%zu", d.state,
                        d.track, d.count, d.media, d.repeat, d.keys);
          break;
        case DeviceKind::Tuner: std::snprintf(buf, sizeof buf, "ok tuner preset=%d keys=%zu", d.preset, d.keys); break;
        case DeviceKind::Deck:
          std::snprintf(buf, sizeof buf, "ok deck key=%c keys=%zu", d.deckKey ? d.deckKey : '-', d.keys);
          break;
        default: std::snprintf(buf, sizeof buf, "ok none"); break;
      }
      r.reply = buf;
    } else if (w[2] == "cd") {
      int tracks = 0;
      // Models count from 1 on the line and from 0 in the controller, hence b - 1. The limit on
      // tracks is checked by SetDevice.
      if (w.size() != 5 || !Int(w[3], b) || !Int(w[4], tracks) || b < 1 || b > 4 ||
          !c.SetDevice(a, DeviceKind::CdPlayer, b - 1, tracks))
        return bad(usage);
    } else if (w.size() == 3 && (w[2] == "tuner" || w[2] == "deck" || w[2] == "none")) {
      c.SetDevice(a, w[2] == "tuner" ? DeviceKind::Tuner : (w[2] == "deck" ? DeviceKind::Deck : DeviceKind::None));
    } else {
      return bad(usage);
    }
  } else if (cmd == "cd") {
    int track = 0, count = 0, media = 0;
    // devices is indexed last, once a is known to be 1 to 4. The limits of SetCdState are tested
    // here as well because its empty result looks the same for a refusal and for a silent
    // controller.
    const bool ok = w.size() == 6 && Int(w[1], a) && Int(w[2], b) && Int(w[3], track) && Int(w[4], count) &&
                    Int(w[5], media) && a >= 1 && a <= 4 && b >= 0 && b <= 2 && track >= 0 && track <= count &&
                    count <= 999 && (media == 0 || media == 6 || media == 7) &&
                    c.model().devices[static_cast<std::size_t>(a - 1)].kind == DeviceKind::CdPlayer;
    if (!ok) return bad("usage: cd <port 1-4 with a CD player> <state 0-2> <track> <count> <media 0|6|7>");
    r.frames = c.SetCdState(a, b, track, count, media);
  } else if (cmd == "silence") {
    if (w.size() != 2 || !OnOff(w[1], on)) return bad("usage: silence on|off");
    c.SetSilent(on);
  } else if (cmd == "alive") {
    if (w.size() != 2 || !Int(w[1], a) || a < 0) return bad("usage: alive <ms>");
    r.aliveMs = a;
  } else if (cmd == "status") {
    if (w.size() != 1) return bad("usage: status");
    r.reply = c.StatusLine();
  } else if (cmd == "taken") {
    if (w.size() != 2 || !Int(w[1], a, 16) || a < 0 || a > 0xFF) return bad("usage: taken <code hex>");
    r.reply = "taken";
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const CtrlFrame& f : c.taken()) {
      if (f.code != a) continue;
      r.reply += ' ';
      if (f.payload.empty()) r.reply += '-';
      for (std::uint8_t byte : f.payload) {
        r.reply += kHex[byte >> 4];
        r.reply += kHex[byte & 0xF];
      }
    }
  } else if (cmd == "quit") {
    r.quit = true;
  } else {
    return bad("unknown command");
  }
  return r;
}

}  // namespace zornsim
