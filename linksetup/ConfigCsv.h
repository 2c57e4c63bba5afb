#pragma once
// Config.csv, the setup tool's memory between runs: 8-bit text, lines ended by CR LF, fields
// separated by commas.
//
//   0      Kov,<module shown 0..3>
//   1      Kov,Ch1,Ch2,...,Ch12,                (header, never read)
//   2..5   Kov1,<kind name>, x12                 (module 1..4, each name followed by a comma)
//   6      ComPort,<port>,BaudRate,<baud>
//   7..16  <user device name>,<n 1..10>[,<byte as %02x>]...   (no comma after the last byte;
//          a command without bytes ends with the comma after n)
//
// Reading is defensive: whatever a line does not give (a missing file or line, a short line, a
// bad number, an unknown kind name) keeps its default, and nothing else is lost; fields past
// the ones a line has are ignored.
#include <string>
#include <string_view>
#include <vector>

#include "linksetup/KovFrame.h"
#include "platform/base/CString.h"

namespace kov {

struct ModuleConfig {
  int module = 0;  // the module shown
  BYTE kinds[kModules][kChannels];
  std::string port;  // "COM3"; empty until set
  int baud = 0;
  std::string userDevice;
  std::vector<BYTE> userCmd[10];
  ModuleConfig();
};

// Kind names: "NONE", "TUNER", "CD-K1", "CD-K2", "CD-K3", "CD-K4", "DECK", "USER1"; an empty
// name for any other code. KindCode compares case-sensitively; 6 (none) for any other name.
const char* KindName(int code);
int KindCode(std::string_view name);

// The file's text from the configuration, and back (into `config`, which holds the defaults).
std::string FormatConfigCsv(const ModuleConfig& config);
void ParseConfigCsv(std::string_view text, ModuleConfig& config);

// The file: read when it exists (false when it cannot be read: config left as it was); written
// under a temporary name and renamed over the old one (false when that failed).
bool ReadConfigFile(const CString& path, ModuleConfig& config);
bool WriteConfigFile(const CString& path, const ModuleConfig& config);

}  // namespace kov
