/*
 * Simulates link modules on a serial line: collects incoming bytes into frames of 24, checks them,
 * and answers key commands for the devices that have been set up. Bytes go from Feed through
 * OnFrame to AnswerFrames; control lines go to Control, which sets up those devices and can also
 * produce frames. Nothing is written here: both paths return frames for the caller to send, in
 * order. They share the device table, the counters and one running sequence number.
 */
#include "sim/kovmodule/module.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace kovsim {

namespace {

constexpr std::size_t kToolFrame = 24;  // every frame the tool writes

// The byte that makes the sum of the range zero modulo 256: for 0x10 and 0x02 it is 0xEE. It
// serves both for building answers and for checking commands.
std::uint8_t Check(const std::uint8_t* b, std::size_t n) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += b[i];
  return static_cast<std::uint8_t>(0u - sum);
}

std::string Hex(const Bytes& b) {
  std::string s;
  // Room for a space, two digits and the terminating zero.
  char h[4];
  for (std::size_t i = 0; i < b.size(); ++i) {
    std::snprintf(h, sizeof h, i ? " %02X" : "%02X", b[i]);
    s += h;
  }
  return s;
}

// Accepts a whole decimal word within lo to hi. "3x" fails because stoi stops before the end, and
// a word that is no number or overflows throws; out keeps its value in both cases.
bool Int(const std::string& s, int& out, int lo, int hi) {
  try {
    std::size_t used = 0;
    const int v = std::stoi(s, &used, 10);
    if (used != s.size() || v < lo || v > hi) return false;
    out = v;
    return true;
  } catch (...) {
    return false;
  }
}

// Appends as it goes, so after a failure out may hold the words before the bad one; callers drop
// it then.
bool HexBytes(const std::vector<std::string>& w, std::size_t from, Bytes& out) {
  for (std::size_t i = from; i < w.size(); ++i) {
    try {
      std::size_t used = 0;
      const int v = std::stoi(w[i], &used, 16);
      if (used != w[i].size() || w[i].size() > 2 || v < 0) return false;
      out.push_back(static_cast<std::uint8_t>(v));
    } catch (...) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Cuts the answer into pieces of up to five bytes, each in a frame of its own with the next
// sequence number, which wraps from 255 to 0. Seven bytes give two frames with 5 and 2 data bytes,
// counts 7 and 4, and sizes 24 and 21. An empty answer gives no frame.
std::vector<Bytes> AnswerFrames(int module, int channel, const Bytes& answer, std::uint8_t& sequence) {
  std::vector<Bytes> frames;
  for (std::size_t at = 0; at < answer.size(); at += 5) {
    const std::size_t n = std::min<std::size_t>(5, answer.size() - at);
    // The count includes the channel byte and the zero after it, the same bytes the second check
    // covers.
    const unsigned count = static_cast<unsigned>(2 + n);
    Bytes f = {'[',  0x00, 0x10, 0x02, static_cast<std::uint8_t>(module), 0x00, 0x82, sequence++,
               static_cast<std::uint8_t>(count), 0x00, 0x10, 0x02, 0x00, 0x04};
    f.push_back(Check(f.data() + 2, 12));
    f.push_back(static_cast<std::uint8_t>(channel));
    f.push_back(0x00);
    f.insert(f.end(), answer.begin() + static_cast<std::ptrdiff_t>(at), answer.begin() + static_cast<std::ptrdiff_t>(at + n));
    f.push_back(Check(f.data() + 15, count));
    f.push_back(']');
    frames.push_back(f);
  }
  return frames;
}

std::vector<Bytes> Module::Feed(const std::uint8_t* data, std::size_t size) {
  std::vector<Bytes> out;
  for (std::size_t i = 0; i < size; ++i) {
    // Outside a frame everything up to a '[' is dropped; inside one a '[' is ordinary data. A
    // partial frame stays in pending_ for the next call.
    if (pending_.empty() && data[i] != '[') continue;
    pending_.push_back(data[i]);
    if (pending_.size() < kToolFrame) continue;
    std::vector<Bytes> replies = OnFrame(pending_);
    out.insert(out.end(), replies.begin(), replies.end());
    pending_.clear();
  }
  return out;
}

std::vector<Bytes> Module::OnFrame(const Bytes& f) {
  const int count = f[8] | (f[9] << 8);
  // Length 7: a key command's five bytes; a user command: its n bytes (1..5) alone. Length 4 is
  // also a key command on a Trell channel, with its check and ']' at 19 and 20.
  const std::size_t dataBytes = count == 7 ? 5 : static_cast<std::size_t>(count);
  const bool headerOk = f[2] == 0x10 && f[3] == 0x02 && f[6] == 0x82 && f[14] == Check(f.data() + 2, 12);
  const bool shortForm = count == 4 && f[19] == Check(f.data() + 15, 4) && f[20] == ']';
  // The check stays at 22 however few data bytes there are: a count of 2 sums bytes 15 to 18, a
  // count of 7 sums 15 to 21. The range test comes first, so a large count never reaches the sum.
  const bool fullForm = dataBytes >= 1 && dataBytes <= 5 && f[22] == Check(f.data() + 15, 2 + dataBytes) && f[23] == ']';
  if (!headerOk || !(shortForm || fullForm)) {
    ++bad_;
    return {};
  }
  ++frames_;
  const int module = f[4], channel = f[15];
  // Kept before the device lookup, so "last" also shows commands that get no answer.
  last_[{module, channel}] = f;
  auto device = devices_.find({module, channel});
  // A device on a serial channel answers a key command (DVID FE, DATA 03) with its status.
  if (device == devices_.end() || channel > 5 || count != 7 || f[17] != 0xFE) return {};
  ++answers_;
  return AnswerFrames(module, channel, device->second, sequence_);
}

Module::ControlResult Module::Control(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  ControlResult r;
  auto bad = [&](const char* why) {
    r.reply = std::string("error ") + why;
    r.frames.clear();
    return r;
  };
  int m = 0, c = 0;
  // Worked out before the command is known; commands without a module and channel ignore it.
  const bool where = w.size() >= 3 && Int(w[1], m, 0, 3) && Int(w[2], c, 0, 11);
  if (w.empty()) return bad("empty line");
  if (w[0] == "device") {
    Bytes answer;
    if (!where || w.size() < 4) return bad("usage: device <module 0-3> <channel 0-11> <hex>...|none");
    if (w.size() == 4 && w[3] == "none") {
      devices_.erase({m, c});
    } else {
      if (!HexBytes(w, 3, answer)) return bad("usage: device <module 0-3> <channel 0-11> <hex>...|none");
      devices_[{m, c}] = answer;
    }
  } else if (w[0] == "answer") {
    // A failed parse can leave m and c at 0, which may match a device, so the result counts only
    // together with where.
    auto device = devices_.find({m, c});
    if (!where || w.size() != 3 || device == devices_.end()) return bad("usage: answer <module> <channel> (a device)");
    // Counts one per answer, however many frames it takes, as OnFrame does.
    ++answers_;
    r.frames = AnswerFrames(m, c, device->second, sequence_);
  } else if (w[0] == "raw") {
    Bytes bytes;
    if (w.size() < 2 || !HexBytes(w, 1, bytes)) return bad("usage: raw <hex>...");
    // Goes out as given, with no check added and no sequence number used.
    r.frames.push_back(bytes);
  } else if (w[0] == "last") {
    if (!where || w.size() != 3) return bad("usage: last <module> <channel>");
    auto f = last_.find({m, c});
    r.reply = f == last_.end() ? "none" : Hex(f->second);
  } else if (w[0] == "status") {
    r.reply = "frames " + std::to_string(frames_) + " bad " + std::to_string(bad_) + " answers " + std::to_string(answers_);
  } else if (w[0] == "quit") {
    r.quit = true;
  } else {
    return bad("unknown command");
  }
  return r;
}

}  // namespace kovsim
