/*
 * Picks out of the source records those that are CD players; a position in the returned list is
 * the player index, its value the source index.
 */
#include "common/panels/CdPlayerList.h"

namespace kdev {

std::vector<int> CdPlayerSources(const std::vector<CdSourceFacts>& sources) {
  std::vector<int> slots;
  for (int i = 0; i < static_cast<int>(sources.size()) && static_cast<int>(slots.size()) < kCdPlayerSlots; ++i) {
    const CdSourceFacts& s = sources[static_cast<std::size_t>(i)];
    if (s.used && s.type >= 0 && s.type < 4 && s.port >= 1 && s.port <= 4) slots.push_back(i);
  }
  return slots;
}

}  // namespace kdev
