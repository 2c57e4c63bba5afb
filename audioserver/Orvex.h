#pragma once
// The audio server's application: one instance (the named mutex "ORVEX"), a hidden frame titled
// "Orvex" with its view COrvexView, which runs the server.
#include "platform/ui/ui.h"

class COrvexApp : public CWinApp {
 public:
  COrvexApp();
  BOOL InitInstance() override;
  int ExitInstance() override;

 private:
  HANDLE m_hMutex = nullptr;
};
