#pragma once
// The CD players of the device control page and their slots. The console's CD panel and the
// remote client's CD panel both number their players by this one list: a player index that a
// client's key request or the console's status words carry means the same player at both ends.
#include <vector>

namespace kdev {

constexpr int kCdPlayerSlots = 6;

// What a source record tells about a CD player, as both programs hold it: configured, its Port
// (1..4 a port of the controller, anything else none) and its Type (0..3 a CD player model).
struct CdSourceFacts {
  bool used;
  int port;
  int type;
};

// The indexes of the sources that are CD players, one per slot in source order: configured, a
// CD model and a port. At most kCdPlayerSlots.
std::vector<int> CdPlayerSources(const std::vector<CdSourceFacts>& sources);

}  // namespace kdev
