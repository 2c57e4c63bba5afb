/*
 * Gives the shared flags, counters and records their start values and ties the critical section's
 * life to the object's. Scalars are set in the initializer list, arrays in the constructor body.
 * The object starts with m_bLocked and m_bStartupPending at 1, and with m_nPresetSeq and
 * m_nZoneCmdSeq at -1.
 */
#include "console/config/GrobalControl.h"

CGrobalControl::CGrobalControl()
    : m_CurrentUser{},
      m_StopOnAirRequest{},
      m_bRemoteServer(1),
      m_bDebugOutput(0),
      m_nLinkLampState(0),
      m_bCtrlKeyDown(0),
      m_nLastPD(0),
      m_bPresetReady(1),
      m_bRMTableDone(1),
      m_nPresetSeq(-1),
      m_bZoneCmdReady(1),
      m_nZoneCmdSeq(-1),
      m_bLevelsReceived(0),
      m_bNormalMacroOn(0),
      m_bScenarioSendDone(0),
      m_bScenarioKeysDiffer(0),
      m_bControlToggle(0),
      m_bVersionListing(0),
      m_nScenarioSeq(0),
      m_nScenarioSending(-1),
      m_bEnglish(0),
      m_nSchedulerIndex(0),
      m_nPwTimerEventState(0),
      m_nExtEventState(0),
      m_bPDPowerSwitching(0),
      m_bPDPowerPending(0),
      m_bPDPowerRepeat(0),
      m_byPDPowerValue(1),
      m_bRemoteEqActive(0),
      m_byDeckState(0),
      m_bScheduleOnAir(0),
      m_bUnitPolling(0),
      m_bMonitorToClients(0),
      m_bLocked(1),
      m_bLinkOK(0),
      m_bStartupPending(1) {
  // Atomics cannot be copied, so the loops take each element by reference and store into it.
  for (auto& flag : m_bSendTable) flag = 0;
  for (auto& power : m_nPDPower) power = -1;
  for (auto& player : m_CdpState) {
    for (auto& b : player) b = 0;
  }
  // Any value but 2 (fault) will do: every byte 1.
  for (auto& lamp : m_nMonitorLamp) lamp = 0x01010101;
  InitializeCriticalSection(&m_csLock);
}

// No thread may still hold the lock or wait for it here.
CGrobalControl::~CGrobalControl() { DeleteCriticalSection(&m_csLock); }
