#pragma once
// '[' device frames for tests, written from the frame's definition: [0] '[' [1] 0 [2-3] address
// [4-5] unit [6] function [7] sequence [8-9] count [10-11] address again [12-13] register
// [14] 0 minus the sum of bytes 2..13, then the count data bytes, 0 minus their sum, ']'.
#include <cstdint>
#include <vector>

namespace kovtest {

using Bytes = std::vector<std::uint8_t>;

inline std::uint8_t Neg(unsigned sum) { return static_cast<std::uint8_t>(0x100 - (sum & 0xFF)); }

inline Bytes DeviceFrame(unsigned address, unsigned unit, std::uint8_t function, unsigned reg, const Bytes& data,
                         std::uint8_t seq = 0, int address2 = -1) {
  const unsigned a2 = address2 < 0 ? address : static_cast<unsigned>(address2);
  const unsigned count = static_cast<unsigned>(data.size());
  Bytes f = {0x5B, 0x00};
  for (unsigned w : {address, unit}) f.insert(f.end(), {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)});
  f.insert(f.end(), {function, seq});
  for (unsigned w : {count, a2, reg}) f.insert(f.end(), {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)});
  unsigned h = 0;
  for (int i = 2; i < 14; ++i) h += f[i];
  f.push_back(Neg(h));
  unsigned d = 0;
  for (std::uint8_t b : data) {
    f.push_back(b);
    d += b;
  }
  f.push_back(Neg(d));
  f.push_back(0x5D);
  return f;
}

// A module frame (device 0x0210, register 0x0400): the channel, 0, then the data bytes. With five
// data bytes it is also the 24-byte key command frame the setup tool writes.
inline Bytes ModuleFrame(int module, int channel, const Bytes& data, std::uint8_t function = 0x82, std::uint8_t seq = 0) {
  Bytes block = {static_cast<std::uint8_t>(channel), 0x00};
  block.insert(block.end(), data.begin(), data.end());
  return DeviceFrame(0x0210, static_cast<unsigned>(module), function, 0x0400, block, seq);
}

}  // namespace kovtest
