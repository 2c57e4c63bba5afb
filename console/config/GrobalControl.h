#pragma once
// The console's shared run-time state: language, logged-in user, lock, table send flags and the
// flags and sequence numbers by which the link threads and the operation screen coordinate.
// Members are read and written directly. Every flag and counter is atomic, since the link
// threads, the weekly scheduler thread and the user-interface thread share them; the two
// records are written by the user-interface thread only.
#include <atomic>
#include <cstdint>

#include "common/accounts/Accounts.h"
#include "console/config/ModelRecords.h"
#include "platform/sys/sync.h"

// Configuration tables flagged for sending in m_bSendTable (indexes 0..13).
constexpr int SEND_TABLE_COUNT = 14;

class CGrobalControl {
 public:
  using AtomicInt = std::atomic<int>;
  using AtomicByte = std::atomic<std::uint8_t>;

  CGrobalControl();
  virtual ~CGrobalControl();
  CGrobalControl(const CGrobalControl&) = delete;
  CGrobalControl& operator=(const CGrobalControl&) = delete;

  AtomicByte m_bSendTable[SEND_TABLE_COUNT];
  _listmember m_CurrentUser;
  _connect_info m_StopOnAirRequest;
  AtomicInt m_bRemoteServer;
  AtomicInt m_bDebugOutput;
  AtomicInt m_nLinkLampState;
  AtomicInt m_bCtrlKeyDown;
  AtomicInt m_nLastPD;
  AtomicInt m_bPresetReady;
  AtomicInt m_bRMTableDone;
  AtomicInt m_nPresetSeq;
  AtomicInt m_bZoneCmdReady;
  AtomicInt m_nZoneCmdSeq;
  AtomicInt m_bLevelsReceived;
  AtomicInt m_bNormalMacroOn;
  AtomicInt m_bScenarioSendDone;
  AtomicInt m_bScenarioKeysDiffer;
  AtomicInt m_bControlToggle;
  AtomicInt m_bVersionListing;
  AtomicInt m_nScenarioSeq;
  AtomicInt m_nScenarioSending;
  AtomicInt m_bEnglish;
  AtomicInt m_nSchedulerIndex;
  AtomicByte m_nPwTimerEventState;
  AtomicByte m_nExtEventState;
  AtomicInt m_bPDPowerSwitching;
  AtomicInt m_bPDPowerPending;
  AtomicInt m_bPDPowerRepeat;
  AtomicByte m_byPDPowerValue;
  AtomicInt m_bRemoteEqActive;
  AtomicByte m_byDeckState;
  AtomicByte m_bScheduleOnAir;
  AtomicByte m_bUnitPolling;
  AtomicByte m_bMonitorToClients;
  AtomicInt m_nPDPower[MAX_MONITOR_UNIT];
  AtomicByte m_CdpState[6][4];
  AtomicInt m_nMonitorLamp[MONITOR_KINDS];
  AtomicInt m_bLocked;
  AtomicInt m_bLinkOK;
  AtomicInt m_bStartupPending;
  // Taken only by the operation screen.
  CRITICAL_SECTION m_csLock;
};

extern CGrobalControl g_GrolbalControl;
