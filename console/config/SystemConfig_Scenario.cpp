// Fire scenarios (Scenario_Cfg): 160 sensor scenarios, record n belonging to fire sensor n + 1,
// and the extra scenario "SCENARIO EX".
#include <vector>

#include "console/config/INIManager.h"
#include "console/config/ListFlags.h"
#include "console/config/SystemConfig.h"

using kmodel::CopyCut;
using kmodel::Decimal;
using kmodel::JoinDecimal;
using kmodel::ReadInt;
using kmodel::ReadListFlags;
using kmodel::ReadString;

namespace {

constexpr int kScenarioCfg = 13;
constexpr int kSensorScenarios = SCENARIO_EXTRA;

CString StepSection(int n, int k) {
  CString section;
  if (n == SCENARIO_EXTRA) section.Format(L"SCEN ex STEP %d", k);
  else section.Format(L"SCEN %d STEP %d", n, k);
  return section;
}

// The step count as stored: kept in 8 bits, then at most the 32 steps a record holds.
BYTE StepCount(const CString& path, const CString& section) {
  const BYTE steps = static_cast<BYTE>(ReadInt(section, L"Step", 0, path));
  if (steps <= MAX_SCENARIO_STEP) return steps;
  g_EventLog.LogDebug(L" System : ", L"Scenario_Cfg [%s]: Step %d, the first %d steps read", section, steps,
                      MAX_SCENARIO_STEP);
  return MAX_SCENARIO_STEP;
}

void ReadSteps(const CString& path, int n, int zoneLimit, _scenario_info& scenario, kmodel::DroppedNumbers& dropped) {
  for (int k = 0; k < scenario.byStepCnt; ++k) {
    const CString section = StepSection(n, k);
    _scenario_step& step = scenario.Steps[k];
    step.wDuration = static_cast<WORD>(ReadInt(section, L"Duration", 0, path));
    step.byTrack = static_cast<BYTE>(ReadInt(section, L"Track", 0, path));
    const int count = ReadInt(section, L"Zone_cnt", 0, path);
    ReadListFlags(ReadString(section, L"ZONE", L"", path), count, 0, zoneLimit, step.bZone, MAX_ZONE,
                  CString(L"Scenario_Cfg [") + section + L"] ZONE", &dropped);
  }
}

void WriteSteps(kprofile::ProfileRewrite& file, int n, int zoneLimit, const _scenario_info& scenario) {
  const int steps = scenario.byStepCnt < MAX_SCENARIO_STEP ? scenario.byStepCnt : MAX_SCENARIO_STEP;
  for (int k = 0; k < steps; ++k) {
    const CString section = StepSection(n, k);
    const _scenario_step& step = scenario.Steps[k];
    file.WriteString(section, L"Duration", Decimal(step.wDuration));
    file.WriteString(section, L"Track", Decimal(step.byTrack));
    std::vector<int> zones;
    for (int z = 0; z < zoneLimit; ++z) {
      if (step.bZone[z]) zones.push_back(z);
    }
    file.WriteString(section, L"Zone_cnt", Decimal(static_cast<long long>(zones.size())));
    file.WriteString(section, L"ZONE", JoinDecimal(zones));
  }
}

}  // namespace

void CSystemConfig::LoadScenarios() {
  const CString path = g_INIManager.GetFilePath(kScenarioCfg);
  const int zoneLimit = ZoneLimit();
  kmodel::DroppedNumbers dropped;

  // The scenario count follows the Lumo units in use: 16 for each.
  m_nScenarioNumber = ReadInt(L"SCENARIO", L"Number", 0, path);
  int unitsInUse = 0;
  for (int u = 0; u < MAX_LUMO; ++u) {
    if (m_bLumoUsed[u]) ++unitsInUse;
  }
  if (unitsInUse * MAX_LUMO_OUTPUT != m_nScenarioNumber) m_nScenarioNumber = unitsInUse * MAX_LUMO_OUTPUT;
  if (m_nScenarioNumber == 0) m_nScenarioNumber = m_nZoneCount;
  m_bScenarioUse = ReadInt(L"SCENARIO", L"Use", 0, path) != 0 ? 1 : 0;
  m_bScenarioBypass = ReadInt(L"SCENARIO", L"Bypass", 0, path) != 0 ? 1 : 0;

  for (int n = 0; n < kSensorScenarios; ++n) {
    CString section;
    section.Format(L"SCENARIO %d", n);
    _scenario_info& scenario = m_ScenarioTable[n];
    scenario.byStepCnt = StepCount(path, section);
    scenario.bUse = ReadInt(section, L"Use", 0, path) != 0 ? 1 : 0;
    CString name = ReadString(section, L"Name", L"", path);
    if (name.IsEmpty()) name.Format(L"Sensor %d", n + 1);
    CopyCut(scenario.szName, name);
    ReadSteps(path, n, zoneLimit, scenario, dropped);
  }

  _scenario_info& extra = m_ScenarioTable[SCENARIO_EXTRA];
  extra.byStepCnt = StepCount(path, L"SCENARIO EX");
  CopyCut(extra.szName, ReadString(L"SCENARIO EX", L"Name", L"sensor ex", path));
  ReadSteps(path, SCENARIO_EXTRA, zoneLimit, extra, dropped);
  kmodel::NoteDropped(dropped, kScenarioCfg, m_bZonesDropped);
}

bool CSystemConfig::SaveScenarios(bool anew) {
  const CString path = g_INIManager.GetFilePath(kScenarioCfg);
  if (path.IsEmpty()) return false;
  const int zoneLimit = ZoneLimit();
  // Over the file as it stands, sections of steps beyond a scenario's count stay.
  kprofile::ProfileRewrite file(path, anew ? kprofile::ProfileRewrite::Start::Empty
                                           : kprofile::ProfileRewrite::Start::Existing);
  file.WriteSection(L"SCENARIO", L"");
  file.WriteString(L"SCENARIO", L"Number", Decimal(m_nScenarioNumber));
  file.WriteString(L"SCENARIO", L"Use", Decimal(static_cast<BYTE>(m_bScenarioUse)));
  file.WriteString(L"SCENARIO", L"Bypass", Decimal(static_cast<BYTE>(m_bScenarioBypass)));
  for (int n = 0; n < kSensorScenarios; ++n) {
    const _scenario_info& scenario = m_ScenarioTable[n];
    CString section;
    section.Format(L"SCENARIO %d", n);
    file.WriteSection(section, L"");
    file.WriteString(section, L"Name", scenario.szName);
    file.WriteString(section, L"Step", Decimal(scenario.byStepCnt));
    file.WriteString(section, L"Use", Decimal(scenario.bUse));
    WriteSteps(file, n, zoneLimit, scenario);
  }
  const _scenario_info& extra = m_ScenarioTable[SCENARIO_EXTRA];
  file.WriteSection(L"SCENARIO EX", L"");
  file.WriteString(L"SCENARIO EX", L"Name", L"sensor ex");
  file.WriteString(L"SCENARIO EX", L"Step", Decimal(extra.byStepCnt));
  WriteSteps(file, SCENARIO_EXTRA, zoneLimit, extra);
  if (file.Commit()) return true;
  g_EventLog.LogDebug(L" System : ", L"Scenario_Cfg could not be written");
  return false;
}
