/*
 * Holds the client's two global state objects and the two locks that guard them, and gives the
 * fields their values for the time before the console has sent anything. The constructors fill
 * tables by memset where the type is plain bytes, and field by field where a record holds a vector
 * or an atomic.
 */
#include "remoteclient/SystemConfig.h"

#include <cstring>
#include <string>

#include "platform/fs/fs.h"

// Within this file the objects are built in this order, but the order against globals of other
// files is not fixed, so no other global's constructor may rely on them.
CSystemConfig g_SystemConfig;
CSystemControl g_SystemControl;
std::recursive_mutex g_csGrid;
std::mutex g_csReceived;

namespace {

// "<prefix> n" into a UTF-16 name field.
template <std::size_t N>
void NumberedName(char16_t (&field)[N], const char* prefix, int n) {
  // Clears the whole field, then copies at most N - 1 characters, so a terminator always remains.
  // "Zone 160" takes 8 of the 32 characters and the other 24 stay zero.
  const std::string text = std::string(prefix) + " " + std::to_string(n);
  std::memset(field, 0, sizeof field);
  for (std::size_t i = 0; i < text.size() && i + 1 < N; ++i) field[i] = static_cast<char16_t>(text[i]);
}

}  // namespace

CSystemConfig::CSystemConfig()
    : m_nServerPort(0),
      m_bCtrlKey(0),
      m_bOutputInfoFlag(1),
      m_nZoneCount(0),
      m_nGroupCount(0),
      m_bZoneUpdatePending(0),
      m_nUnitNumber(0),
      m_nLanguage(0),
      m_nPCListIndex(0),
      m_bRemoteLock(1),
      m_nPDCount(0),
      m_nPBCount(0),
      m_nSCCount(0),
      m_nAFDCount(0),
      m_nPCSourceIndex(-1),
      m_hWndMonPD(nullptr),
      m_hWndMonPB(nullptr),
      m_hWndMonSC(nullptr),
      m_hWndMonAFD(nullptr),
      m_nRole(ROLE_GUEST),
      m_nUserOutput(0),
      m_nUserSource(0),
      m_nUserNumber(0),
      m_wSourceBits(0),
      m_nTunerValue(0),
      m_bTunerFlag(0) {
  std::memset(m_OutputLevel, 0, sizeof m_OutputLevel);
  std::memset(m_InputLevel, 0, sizeof m_InputLevel);
  // memset sets each byte, which suits this BYTE table: all 56 entries become 12.
  std::memset(m_OutputEQ, 12, sizeof m_OutputEQ);
  std::memset(m_PCListNames, 0, sizeof m_PCListNames);
  // These are ints, so a memset with 24 would give 0x18181818 in each; hence the loop.
  for (int& n : m_nSCChannelCount) n = 24;
  std::memset(m_nSourceMacro, 0, sizeof m_nSourceMacro);
  for (auto& pair : m_PairFlags) {
    pair[0] = 0;
    pair[1] = 1;
  }
  for (int z = 0; z < kClientZones; ++z) {
    _client_zone& zone = m_Zones[z];
    // Possible because the record is plain data. Groups and outputs hold a std::vector, which a
    // memset would corrupt, so a new field there needs its own line.
    std::memset(&zone, 0, sizeof zone);
    zone.m_Table[0] = 255;
    zone.m_Table[1] = 0;
    zone.m_nOutput = 255;
    zone.m_Reserved = 255;
    zone.m_bPermitted = 1;
    NumberedName(zone.m_szName, "Zone", z + 1);
    // The first three bytes repeat the zone's m_Table and m_nOutput set above; the two places must
    // start out equal.
    m_ZoneTable[z][0] = 255;
    m_ZoneTable[z][1] = 0;
    m_ZoneTable[z][2] = 255;
    m_ZoneTable[z][3] = 255;
  }
  for (int b = 0; b < 4; ++b) {
    _client_brak& brak = m_Brak[b];
    brak.m_bActive = 0;
    brak.m_nOutput1 = brak.m_nOutput2 = 250;
    brak.m_wSources = 0;
    NumberedName(brak.m_szName, "Brak", b + 1);
    brak.m_nMode = 0;
  }
  for (_client_group& g : m_Groups) std::memset(g.m_szName, 0, sizeof g.m_szName);
  for (_client_source& s : m_Sources) {
    std::memset(&s, 0, sizeof s);
    std::memset(s.m_nOrder, 1, sizeof s.m_nOrder);
  }
  for (_client_output& o : m_Outputs) {
    o.m_bInUse = 0;
    o.m_wState = 0;
    o.m_wUnused = 16;
    std::memset(o.m_bEvent, 0, sizeof o.m_bEvent);
    o.m_bEvent[9] = 1;
    o.m_bOverride = 0;
    o.m_bSpare = 0;
  }
  for (_client_preset& p : m_Presets) std::memset(&p, 0, sizeof p);
  std::memset(m_TunerText1, 0, sizeof m_TunerText1);
  std::memset(m_TunerText2, 0, sizeof m_TunerText2);
  std::memset(m_PDTable, 0, sizeof m_PDTable);
  std::memset(m_PBTable, 0, sizeof m_PBTable);
  std::memset(m_SCBlocks, 0, sizeof m_SCBlocks);
  std::memset(m_AFDBlocks, 0, sizeof m_AFDBlocks);
}

CSystemConfig::~CSystemConfig() = default;

CSystemControl::CSystemControl()
    : m_bAudioLinkOK(1), m_bUnused(1), m_nLinkLamp(0), m_bSystemLock(0), m_bPowerOn(1), m_bPDAlert(0), m_nDeckState(0) {
  std::memset(m_CDPStatus, 0, sizeof m_CDPStatus);
  // The alerts are atomics and are therefore assigned one by one instead of by memset.
  for (auto& alert : m_nUnitAlert) alert = 0;
  std::memset(m_PDStatus, 0, sizeof m_PDStatus);
  std::memset(m_PBStatus, 0, sizeof m_PBStatus);
  std::memset(m_SCStatus, 0, sizeof m_SCStatus);
  std::memset(m_AFDStatus, 0, sizeof m_AFDStatus);
}

CSystemControl::~CSystemControl() = default;

CString kclient::CurrentFolder() {
  // Zeroed first, so the text is terminated even if the call writes nothing.
  wchar_t cwd[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, cwd);
  return CString(cwd);
}
