/*
 * Sends debug text on a best-effort basis: a bad port, or a failed open or bind, drops it without
 * a report.
 */
#include "console/link/Network_Debugger.h"

#include "console/config/GrobalControl.h"
#include "platform/base/codepage.h"
#include "platform/net/net.h"
#include "platform/net/socket.h"

CNetwork_Debugger g_NetDebugger;

bool CNetwork_Debugger::IsOn() { return g_GrolbalControl.m_bDebugOutput != 0; }

void CNetwork_Debugger::SendText(int port, const std::wstring& text) {
  // Unchecked, 65536 would wrap to port 0 in the 16-bit cast below.
  if (port <= 0 || port > 0xFFFF) return;
  std::string narrow = kbase::WideToNarrow(text);
  if (narrow.size() > static_cast<std::size_t>(kMaxText)) narrow.resize(kMaxText);
  knet::UdpSocket s;
  if (!s.Open() || !s.BindLocalLink(0)) return;
  // With the terminating zero, a full text of 1023 makes 1024 bytes.
  s.SendTo(narrow.c_str(), narrow.size() + 1, knet::LoopbackAddress(), static_cast<std::uint16_t>(port));
  s.Close();
}
