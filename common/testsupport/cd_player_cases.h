#pragma once
// Source tables and the CD players they make, slot by slot: the console's CD panel and the remote
// client's CD panel are each tested against these same cases, so that their player indexes agree.
#include <vector>

#include "common/panels/CdPlayerList.h"

namespace cdpcases {

struct Case {
  const char* name;
  std::vector<kdev::CdSourceFacts> sources;  // sources 0..9
  std::vector<int> players;                  // the source of each slot
};

inline std::vector<Case> Cases() {
  return {
      {"a CD source without a port, one of Type -1 or 4, one unused, one on Port 5",
       {{true, 1, 0}, {true, 0, 1}, {true, 2, -1}, {true, 3, 4}, {false, 1, 0}, {true, 4, 3}, {true, 2, 2},
        {true, 5, 1}, {true, 1, 1}, {true, 3, 0}},
       {0, 5, 6, 8, 9}},
      {"seven CD players: six slots",
       {{true, 1, 0}, {true, 2, 1}, {true, 3, 2}, {true, 4, 3}, {true, 1, 1}, {true, 2, 2}, {true, 3, 3},
        {false, 0, 0}, {false, 0, 0}, {false, 0, 0}},
       {0, 1, 2, 3, 4, 5}},
      {"none", std::vector<kdev::CdSourceFacts>(10, kdev::CdSourceFacts{true, 0, 7}), {}},
  };
}

}  // namespace cdpcases
