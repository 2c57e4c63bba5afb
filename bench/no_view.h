// The main view's part as the operation screen's benchmarks need it: a top bar that draws nothing.
#pragma once

#include "console/operation/ManagerWnd.h"

namespace kbench {

class NoView : public CManagerHost {
 public:
  void DrawLinkLamp(int) override {}
  void DrawVersionText(CDC*) override {}
  void DrawSystemName(CDC*) override {}
};

}  // namespace kbench
