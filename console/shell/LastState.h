#pragma once
// Last.cfg: the console's saved operating state, 306 bytes of fixed fields without header,
// integers 32-bit little-endian:
//   0   4   day of the schedule entry the PC scheduler plays (0 = Sunday .. 6), -1 none
//   4   4   index of that entry within its day, -1 none
//   8   192 remote-microphone event flags, byte 48 r + m for microphone r and macro m
//   200 30  Lumo contact inputs, unit u at 200 + 3 u: the unit's number, 16-bit input mask
//   230 72  CD player panel: six player values, six device kind codes, six states
//   302 4   power (PD) state
#include <array>
#include <cstddef>
#include <cstdint>

#include "console/link/Network_Wnd.h"

namespace klast {

constexpr int kRemoteMics = 4;
constexpr int kMacros = 48;
constexpr int kLumoUnits = 10;
constexpr std::size_t kFileSize = 306;
constexpr std::size_t kCdpBlockSize = 72;

constexpr std::size_t kWeekAt = 0, kListAt = 4, kFlagsAt = 8, kLumoAt = 200, kCdpAt = 230, kLastPdAt = 302;

struct Image {
  std::int32_t nWeek = -1;
  std::int32_t nListInWeek = -1;
  std::uint8_t flags[kRemoteMics][kMacros] = {};
  _lumo_input lumo[kLumoUnits] = {};
  std::uint8_t cdp[kCdpBlockSize] = {};
  std::int32_t nLastPD = 0;
};

std::array<std::uint8_t, kFileSize> Encode(const Image& image);
// Takes the first n bytes (at most 306) over the image's fields: a field that the bytes cover
// only in part is filled as far as they go, the fields after them keep their values.
void Decode(const std::uint8_t* bytes, std::size_t n, Image& image);
// A schedule position that names no entry of the week table becomes "none" (-1, -1).
void CheckSchedulePosition(Image& image);

}  // namespace klast
