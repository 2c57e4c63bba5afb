// Steps the dispatcher and the link threads call into, whose work belongs to the remote-client
// messages, the controller commands, the configuration tables and the unit polling. Until those
// are in place each step does nothing (IsPresetOff answers "no": the controller's levels stand).
#include "console/link/Network_Wnd.h"

// After each client list of the audio server: user records to new clients, the on-air list.
void CNetwork_Wnd::OnConnectList() {}

// A remote client's request (code '0'), with its client slot.
void CNetwork_Wnd::OnRemoteRequest(const BYTE*, int, int) {}

// Pushes to remote clients started by controller answers.
void CNetwork_Wnd::SendPresetStateToClients(BOOL, int) {}
void CNetwork_Wnd::SendLockToClients() {}

// The levels answer asks whether every device input is muted (no preset running), in which
// case the stored levels replace the controller's.
bool CNetwork_Wnd::IsPresetOff() { return false; }
void CNetwork_Wnd::LoadLevelsFromIni() {}

// On the table keys: send the flagged tables whose key differs from the controller's.
void CNetwork_Wnd::SynchroniseTables() {}

// On the scenario keys: the scenario download, or the keys' notice to the main view.
void CNetwork_Wnd::OnScenarioKeys() {}

// The acknowledgement of a frame: the preset-run check (before the zone broadcast's check), then
// the remote-microphone macro and scenario download checks (after it).
void CNetwork_Wnd::OnAcknowledgePreset(BYTE) {}
void CNetwork_Wnd::OnAcknowledgeTables(BYTE) {}

// A monitored unit's answer (command 0x90 of the controller).
void CNetwork_Wnd::OnDeviceAnswer(const BYTE*, int) {}

// On link loss while units are monitored: every unit not yet reported is reported.
void CNetwork_Wnd::MarkAllUnitsCommError() {}

// The register parser of the unit answers.
int CZRProtocolCtrl::ParseRegisterBlock(const BYTE*, int) { return 0; }
