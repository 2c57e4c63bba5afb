#pragma once
// The debug sink: while the debug output switch of g_GrolbalControl is on, a text goes as one
// datagram (with its terminating zero) from a fresh UDP socket to the local-link address at the
// given port (9600 by its callers). Nothing in the system reads these datagrams.
#include <string>

#include "platform/base/format.h"

class CNetwork_Debugger {
 public:
  static constexpr int kMaxText = 1023;  // narrow characters

  CNetwork_Debugger() = default;
  virtual ~CNetwork_Debugger() = default;

  // Formats printf-style (the wide rules), converts to the narrow code page, cuts to 1023
  // characters and sends; does nothing while the switch is off.
  template <class... A>
  static int SendDebugText(int port, const wchar_t* fmt, const A&... args) {
    if (!IsOn()) return 0;
    SendText(port, kbase::FormatW(fmt ? fmt : L"", args...));
    return 0;
  }

 private:
  static bool IsOn();
  static void SendText(int port, const std::wstring& text);
};

extern CNetwork_Debugger g_NetDebugger;
