#pragma once
// The command codes of a run of controller frames as one line ("8A 61 0D"), so that a test
// states the expected answers in one comparison.
#include <cstdio>
#include <string>
#include <vector>

#include "sim/controller/frames.h"

namespace zornsimtest {

inline std::string Codes(const std::vector<zornsim::CtrlFrame>& fs) {
  std::string s;
  for (const auto& f : fs) {
    char b[8];
    std::snprintf(b, sizeof b, "%s%02X", s.empty() ? "" : " ", f.code);
    s += b;
  }
  return s;
}

}  // namespace zornsimtest
