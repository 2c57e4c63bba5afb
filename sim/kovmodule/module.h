#pragma once
// A Kov link module with the source devices behind its channels, as the setup tool meets it on
// its serial line. The tool sends 24-byte module frames ('[' 00 10 02 module 00 82 seq len len
// 10 02 00 04 check channel 00 data.. check ']'); a device on a serial channel answers every key
// command with its status answer, which the module sends back five bytes a frame (function
// 0x82, length 2 + the bytes it carries, channel, 0, the bytes, check, ']').
//
// Control lines (one reply line each: "ok", "error <why>", or what was asked):
//   device <module 0-3> <channel 0-11> <hex>...   the device's status answer (FE n class ...);
//                                                 "device m c none" removes it
//   answer <module> <channel>                     sends the device's answer now
//   raw <hex>...                                  sends bytes as they stand
//   last <module> <channel>                       the last frame received for it, in hex, or "none"
//   status                                        "frames N bad N answers N"
//   quit
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kovsim {

using Bytes = std::vector<std::uint8_t>;

// The frames a module sends for one device answer: five bytes a frame, the last one shorter.
std::vector<Bytes> AnswerFrames(int module, int channel, const Bytes& answer, std::uint8_t& sequence);

class Module {
 public:
  // Bytes from the line; returns the frames to send back.
  std::vector<Bytes> Feed(const std::uint8_t* data, std::size_t size);

  struct ControlResult {
    std::string reply = "ok";
    std::vector<Bytes> frames;
    bool quit = false;
  };
  ControlResult Control(const std::string& line);

  int Frames() const { return frames_; }
  int Bad() const { return bad_; }

 private:
  std::vector<Bytes> OnFrame(const Bytes& frame);
  Bytes pending_;
  std::map<std::pair<int, int>, Bytes> devices_;
  std::map<std::pair<int, int>, Bytes> last_;
  std::uint8_t sequence_ = 0;
  int frames_ = 0, bad_ = 0, answers_ = 0;
};

}  // namespace kovsim
