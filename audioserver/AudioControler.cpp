#include "audioserver/AudioControler.h"

#include "audioserver/OrvexMsg.h"

BOOL CAudioControler::Initialize(COrvexView*) { return FALSE; }
BOOL CAudioControler::PrepareCd() { return FALSE; }
void CAudioControler::ReleaseParts() {}
int CAudioControler::GetFileLength(const CString&) { return 0; }

BOOL CAudioCapture::Start(int, int) { return FALSE; }
void CAudioCapture::Stop() {}

int Start_NetTCPIPSever(int) { return 1; }
int Stop_NetTCPIPSever() { return 1; }
void RemoveClientById(const std::string&) {}

void GUIINFO_ClientStart(HWND view, const std::string&, const std::string&, const std::string&, int) {
  constexpr int kCannotConnect = 17;
  ::PostMessage(view, WM_SRV_STATUS_SESSION, kCannotConnect, 0);
}
void StopClientSession() {}
