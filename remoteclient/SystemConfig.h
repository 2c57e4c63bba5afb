#pragma once
// The remote client's mirror of the console's configuration (g_SystemConfig) and its run-time
// state (g_SystemControl). The client keeps no configuration files: the session values come from
// the log-in, everything else from the console's download and state frames. The receive thread
// stores what it takes under g_csGrid or g_csReceived (below), or hands the values over in its
// messages; the user-interface thread reads what the receiver stores under the same lock.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/codepage.h"
#include "platform/base/types.h"

constexpr int ROLE_ADMIN = 0;
constexpr int ROLE_MANAGER = 1;
constexpr int ROLE_USER = 2;
constexpr int ROLE_GUEST = 3;
constexpr int kClientZones = 160;
constexpr int kClientGroups = 32;

#pragma pack(push, 1)
struct _client_zone {
  BYTE m_Table[2];   // the zone's first two bytes of m_ZoneTable
  BYTE m_nOutput;    // its third byte
  BYTE m_Reserved;
  BYTE m_bPermitted;
  WORD m_wSources;
  BYTE m_bState[10];
  BYTE m_bEvent[10];
  BYTE m_bSelected;
  char16_t m_szName[32];
};
#pragma pack(pop)

struct _client_group {
  char16_t m_szName[32];
  std::vector<int> m_Zones;
};

struct _client_brak {
  BYTE m_bActive;
  int m_nOutput1;  // 250 = none
  int m_nOutput2;
  WORD m_wSources;
  char16_t m_szName[32];
  int m_nMode;
};

// One source exactly as the console sends it (60 bytes).
#pragma pack(push, 1)
struct _client_source {
  BYTE m_bPermitted;
  BYTE m_bUsed;
  BYTE m_Pad[2];
  int m_nValue;  // the console's Port of the source
  int m_nType;  // 7 is the PC source
  BYTE m_nOrder[8];
  char16_t m_szName[20];
};
#pragma pack(pop)
static_assert(sizeof(_client_source) == 60);

struct _client_output {
  BYTE m_bInUse;
  WORD m_wState;
  WORD m_wUnused;
  BYTE m_bEvent[10];
  BYTE m_bOverride;
  BYTE m_bSpare;
  std::vector<int> m_Zones;
};

struct _client_preset {
  WORD m_wSources;
  BYTE m_bZone[kClientZones];
  char16_t m_szName[32];
  BYTE m_OutputLevel[8];
  BYTE m_InputLevel[16];
  BYTE m_Unfilled[128];
  BYTE m_OutputEQ[56];
  WORD m_wOutputState[8];
};

class CSystemConfig {
 public:
  CSystemConfig();
  virtual ~CSystemConfig();
  CSystemConfig(const CSystemConfig&) = delete;
  CSystemConfig& operator=(const CSystemConfig&) = delete;

  CString m_strServerIP;
  int m_nServerPort;
  CString m_strUserID;
  CString m_strPassword;
  CString m_strLanguageFile;  // full path of Language.ini
  BYTE m_bCtrlKey;
  BYTE m_bOutputInfoFlag;
  int m_nZoneCount;
  int m_nGroupCount;
  BYTE m_bZoneUpdatePending;
  // The session's values: the link's receiver sets them from the user record while the
  // interface thread reads them.
  std::atomic<int> m_nUnitNumber;  // slot at the console's audio server, 1..6; 0 without a session
  int m_nLanguage;    // 0 Korean, 1 English
  BYTE m_OutputLevel[8];
  BYTE m_InputLevel[16];
  BYTE m_OutputEQ[8][7];
  BYTE m_PCListNames[520];
  BYTE m_nPCListIndex;
  BYTE m_bRemoteLock;  // a zone request may be sent
  std::atomic<int> m_nPDCount, m_nPBCount, m_nSCCount, m_nAFDCount;  // set by the download, read by the monitors
  int m_nSCChannelCount[12];
  int m_nPCSourceIndex;
  HWND m_hWndMonPD, m_hWndMonPB, m_hWndMonSC, m_hWndMonAFD;
  std::atomic<int> m_nRole;
  std::atomic<int> m_nUserOutput;
  std::atomic<int> m_nUserSource;
  std::atomic<int> m_nUserNumber;
  WORD m_wSourceBits;  // the interface thread's: the view keeps what the receiver's message carries
  WORD m_nSourceMacro[4];
  BYTE m_PairFlags[4][2];
  _client_zone m_Zones[kClientZones];
  _client_brak m_Brak[4];
  BYTE m_ZoneTable[kClientZones][4];
  _client_group m_Groups[kClientGroups];
  _client_source m_Sources[16];
  _client_output m_Outputs[8];
  _client_preset m_Presets[12];
  int m_nTunerValue;
  BYTE m_bTunerFlag;
  BYTE m_TunerText1[20];
  BYTE m_TunerText2[64];
  BYTE m_PDTable[20][40];
  BYTE m_PBTable[20][40];
  BYTE m_SCBlocks[12][576];
  BYTE m_AFDBlocks[20][360];
};

class CSystemControl {
 public:
  CSystemControl();
  virtual ~CSystemControl();
  CSystemControl(const CSystemControl&) = delete;
  CSystemControl& operator=(const CSystemControl&) = delete;

  // Set by the link's receiver from the console's frames, read by the interface thread.
  std::atomic<int> m_bAudioLinkOK;
  BYTE m_bUnused;
  BYTE m_nLinkLamp;
  std::atomic<BYTE> m_bSystemLock;
  std::atomic<BYTE> m_bPowerOn;
  BYTE m_bPDAlert;
  DWORD m_CDPStatus[6];
  std::atomic<BYTE> m_nDeckState;
  std::atomic<int> m_nUnitAlert[4];
  BYTE m_PDStatus[20][8];
  BYTE m_PBStatus[20][7];
  BYTE m_SCStatus[12][12];
  BYTE m_AFDStatus[20][11];
};

// A UTF-16 name field of the mirror as text: up to its first zero, at most the whole field (a
// name that fills its field has no terminator).
template <std::size_t N>
CString FieldText(const char16_t (&field)[N]) {
  std::size_t chars = 0;
  while (chars < N && field[chars] != 0) ++chars;
  return CString(kbase::Utf16LeToWide(reinterpret_cast<const std::uint8_t*>(field), 2 * chars).c_str());
}

// The same for a UTF-16LE text kept as bytes (the tuner's texts, the PC player's title).
template <std::size_t N>
CString FieldText(const BYTE (&field)[N]) {
  std::size_t chars = 0;
  while (chars < N / 2 && (field[2 * chars] | field[2 * chars + 1]) != 0) ++chars;
  return CString(kbase::Utf16LeToWide(field, 2 * chars).c_str());
}

namespace kclient {
// The program folder: the current folder (at most 260 characters), as every path is built from.
CString CurrentFolder();
}  // namespace kclient

extern CSystemConfig g_SystemConfig;
extern CSystemControl g_SystemControl;

// Guards what the receive thread stores in the mirror (the download and the console's zone,
// output, Brak and level states), the grid's drawing thread and the user-interface thread share:
// the zone, group, output, Brak, source and preset records, the zone table and count, the level
// and EQ tables, the unit tables and counts, m_bRemoteLock and m_bZoneUpdatePending. Readers on
// the interface thread take it too (or copy out under it). Never held across a message box or a
// cross-thread send.
extern std::recursive_mutex g_csGrid;
// A copy of a record or table of the mirror, taken under g_csGrid.
template <class T>
T GridCopy(const T& record) {
  std::lock_guard lk(g_csGrid);
  return record;
}
template <class T, std::size_t N>
std::array<T, N> GridCopy(const T (&table)[N]) {
  std::lock_guard lk(g_csGrid);
  std::array<T, N> out;
  std::copy(std::begin(table), std::end(table), out.begin());
  return out;
}

// Guards what the link's receiver stores for the panels and monitors to read on the
// user-interface thread: the unit status tables, the tuner value, flag and texts, and the PC
// player's list index and title. Readers copy out under it (ReceivedCopy).
extern std::mutex g_csReceived;
template <std::size_t N>
std::array<BYTE, N> ReceivedCopy(const BYTE (&record)[N]) {
  std::lock_guard lk(g_csReceived);
  std::array<BYTE, N> out;
  std::copy(std::begin(record), std::end(record), out.begin());
  return out;
}
