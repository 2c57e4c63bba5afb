/*
 * Converts the saved operating state between the Image struct and its fixed byte layout,
 * independent of struct padding and of the machine's byte order. Decode checks no ranges, so
 * CheckSchedulePosition has to run on the result before the schedule position is used as an index.
 */
#include "console/shell/LastState.h"

#include <algorithm>
#include <cstring>

#include "console/config/ScheduleFireRecords.h"

namespace klast {

namespace {

void PutLe32(std::uint8_t* p, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::int32_t GetLe32(const std::uint8_t* p) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return static_cast<std::int32_t>(u);
}

}  // namespace

std::array<std::uint8_t, kFileSize> Encode(const Image& image) {
  std::array<std::uint8_t, kFileSize> b{};
  PutLe32(&b[kWeekAt], image.nWeek);
  PutLe32(&b[kListAt], image.nListInWeek);
  std::memcpy(&b[kFlagsAt], image.flags, sizeof image.flags);
  // Unit 9 fills bytes 227 to 229, just below the CD player block at 230.
  for (int u = 0; u < kLumoUnits; ++u) {
    std::uint8_t* p = &b[kLumoAt + 3 * static_cast<std::size_t>(u)];
    p[0] = image.lumo[u].byUnit;
    p[1] = static_cast<std::uint8_t>(image.lumo[u].wInput & 0xFF);
    p[2] = static_cast<std::uint8_t>(image.lumo[u].wInput >> 8);
  }
  std::memcpy(&b[kCdpAt], image.cdp, kCdpBlockSize);
  PutLe32(&b[kLastPdAt], image.nLastPD);
  return b;
}

void Decode(const std::uint8_t* bytes, std::size_t n, Image& image) {
  // Starting from the image's own bytes keeps whatever the input does not reach. With n = 6 and a
  // list index of -1, input bytes 01 00 at offset 4 give 0xFFFF0001, a negative index that
  // CheckSchedulePosition turns into "none".
  std::array<std::uint8_t, kFileSize> b = Encode(image);
  if (bytes) std::memcpy(b.data(), bytes, std::min(n, kFileSize));
  image.nWeek = GetLe32(&b[kWeekAt]);
  image.nListInWeek = GetLe32(&b[kListAt]);
  std::memcpy(image.flags, &b[kFlagsAt], sizeof image.flags);
  for (int u = 0; u < kLumoUnits; ++u) {
    const std::uint8_t* p = &b[kLumoAt + 3 * static_cast<std::size_t>(u)];
    image.lumo[u].byUnit = p[0];
    image.lumo[u].wInput = static_cast<WORD>(p[1] | (p[2] << 8));
  }
  std::memcpy(image.cdp, &b[kCdpAt], kCdpBlockSize);
  image.nLastPD = GetLe32(&b[kLastPdAt]);
}

void CheckSchedulePosition(Image& image) {
  // Both halves must be -1 together; a half-set pair such as (2, -1) is reset as well.
  const bool none = image.nWeek == -1 && image.nListInWeek == -1;
  const bool entry = image.nWeek >= 0 && image.nWeek < WEEK_DAYS && image.nListInWeek >= 0 &&
                     image.nListInWeek < MAX_SCHEDULE_ENTRY;
  if (!none && !entry) {
    image.nWeek = -1;
    image.nListInWeek = -1;
  }
}

}  // namespace klast
