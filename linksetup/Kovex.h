#pragma once
// Kovex, the link module setup tool: the application runs its one dialog modally and ends.
#include "platform/ui/app.h"

class CKovexApp : public CWinAppEx {
 public:
  CKovexApp();
  BOOL InitInstance() override;
};
