#pragma once
// Orvex.cfg: four UTF-16LE text lines ended by CR LF, read by position. Line 2 holds the
// operation mode (a token and a number; 0 = client, anything else = server), line 4 the dialog
// flag; lines 1 and 3 are comments. The server writes a server-mode default when the file is
// missing.
#include <string>

#include "platform/base/types.h"

namespace orvex {

struct OrvexCfg {
  BYTE nOperationMode = 1;
  BYTE bDialogFlag = 0;
  bool bWritten = false;  // the file was missing and the default was written
};

// The four default lines.
std::wstring DefaultOrvexCfgText();
// Reads the file at path (native or with backslashes) the way a stream reader scans it: line 1,
// then "%s %d", the rest of line 2 and line 3, then "%s %d" from line 4.
OrvexCfg ReadOrvexCfg(const std::wstring& path);

}  // namespace orvex
