// The mixing dialog of the group panel: the levels of the sources on air on the output that
// feeds the selected zones.
#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/SystemConfig.h"
#include "common/panels/VolumeSteps.h"
#include "console/link/Network_Wnd.h"
#include "console/operation/Dlg_Volume.h"
#include "console/operation/Manager_Group_Wnd.h"

namespace {

constexpr int kTextMixingOnBrak = 45, kTextMixedOutputs = 46, kTextMixingRemoteMic = 110;
// Remote microphone r has event kind 5 + r on an output and state bit 0x1000 << r, so the third
// one is kind 7 and bit 0x4000.
constexpr int kFirstRemoteMicKind = 5;
constexpr WORD kRemoteMicBit = 0x1000;

}  // namespace

// Finds the one output shared by all selected zones, lists its active sources in the dialog and
// saves the mixing table after OK.
void CManager_Group_Wnd::OnMixingVolume() {
  if (m_nZonePage == kBrakPage) {
    MessageBox2(kTextMixingOnBrak, -1, 11);
    return;
  }
  CSystemConfig& sc = g_SystemConfig;
  // The first selected zone sets the output and each later one must match it. With nothing
  // selected it stays -1 and the method ends without a message.
  int o = -1;
  for (int z = 0; z < sc.m_nZoneCount && z < MAX_ZONE; ++z) {
    const _zone_info& zone = sc.m_Zones[z];
    if (!zone.bSelected) continue;
    if (o >= 0 && zone.nOut != o) {
      MessageBox2(kTextMixedOutputs, -1, 11);
      return;
    }
    o = zone.nOut;
  }
  if (o < 0 || o >= MAX_OUTPUT) return;
  _output_channel& out = sc.m_OutputChannels[o];
  for (int r = 0; r < MAX_RM; ++r) {
    if (!out.bKind[kFirstRemoteMicKind + r]) continue;
    MessageBox2(kTextMixingRemoteMic, -1, 11);
    return;
  }
  CDlg_Volume dlg(this);
  dlg.m_nOutput = o;
  dlg.m_hWndTarget = m_hWnd;
  // Both loops share e, so the microphones follow the devices without gaps and the total stays
  // within kEntries.
  int e = 0;
  for (int k = 0; k < MAX_DEVICE_SOURCE && e < CDlg_Volume::kEntries; ++k) {
    if (!sc.m_Sources[k].bUse || !(out.wState & (1u << k))) continue;
    dlg.m_strLabel[e] = sc.m_Sources[k].szName;
    dlg.m_nLevel[e] = m_pNetwork ? LevelCodeToIndex(m_pNetwork->m_nMixLevel[o][k + 6]) : 0;
    // Device slot 0 is mixing channel 6, while microphone 0 below is channel 2.
    dlg.m_nChannel[e] = k + 6;
    ++e;
  }
  for (int r = 0; r < MAX_RM && e < CDlg_Volume::kEntries; ++r) {
    // A microphone is listed only if its bit is on and its routing value is 0.
    if (!(out.wState & (kRemoteMicBit << r)) || sc.m_RMRouting[r][1] != 0) continue;
    // A muted microphone channel opens at full level.
    if (m_pNetwork && m_pNetwork->m_nMixLevel[o][r + 2] == LEVEL_CODE_OFF) m_pNetwork->m_nMixLevel[o][r + 2] = 0;
    dlg.m_strLabel[e].Format(L"RM %d", r + 1);
    dlg.m_nLevel[e] = m_pNetwork ? LevelCodeToIndex(m_pNetwork->m_nMixLevel[o][r + 2]) : 0;
    dlg.m_nChannel[e] = r + 2;
    ++e;
  }
  // Any result but OK leaves before the table is saved.
  if (dlg.DoModal() != IDOK) return;
  if (m_pNetwork) m_pNetwork->SaveMixingTable();
  g_EventLog.LogDebug(L" System : ", L"Source Control : %d", static_cast<int>(out.wState));
}
