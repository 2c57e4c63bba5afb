// Fire scenarios (Scenario_Cfg): 160 sensor scenarios, record n belonging to fire sensor n + 1,
// and the extra scenario "SCENARIO EX".
#include <vector>

#include "console/config/INIManager.h"
#include "console/config/ListFlags.h"
#include "console/config/ModelFileText.h"
#include "console/config/SystemConfig.h"

using kmodel::CopyCut;
using kmodel::Decimal;
using kmodel::JoinDecimal;
using kmodel::ReadInt;
using kmodel::ReadListFlags;
using kmodel::ReadString;

namespace {

constexpr int kScenarioCfg = 13;
// SCENARIO_EXTRA serves as both a count and an index: records 0 to SCENARIO_EXTRA - 1 belong to
// the sensors, and the extra scenario sits in the slot right after them.
constexpr int kSensorScenarios = SCENARIO_EXTRA;

// Names the section WriteSteps writes a step to. It must stay equal to StepPrefix(n) followed by
// k, because loading and the removal of leftover steps find the sections by that prefix.
CString StepSection(int n, int k) {
  CString section;
  if (n == SCENARIO_EXTRA) section.Format(L"SCEN ex STEP %d", k);
  else section.Format(L"SCEN %d STEP %d", n, k);
  return section;
}

// The scenario number and the text after it are both part of the prefix, so "SCEN 1 STEP " does
// not match the sections of scenario 12.
CString StepPrefix(int n) {
  CString prefix;
  if (n == SCENARIO_EXTRA) prefix = L"SCEN ex STEP ";
  else prefix.Format(L"SCEN %d STEP ", n);
  return prefix;
}

// The steps are the step sections the file holds, in the order of their numbers, whatever "Step"
// of the scenario's section says (a count that disagrees is logged, and the next save writes the
// right one); a record holds at most 32.
void ReadSteps(const CString& path, int n, const CString& scenarioSection, int zoneLimit, _scenario_info& scenario,
               kmodel::DroppedNumbers& dropped) {
  const std::vector<long long> numbers =
      kmodel::ReadCountedSections(scenarioSection, L"Step", StepPrefix(n), 0, MAX_SCENARIO_STEP, path);
  scenario.byStepCnt = static_cast<BYTE>(numbers.size());
  // Steps are packed without gaps: sections numbered 0, 2 and 5 fill Steps[0], Steps[1] and
  // Steps[2]. The next save writes them as 0, 1 and 2 and removes section 5.
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    CString section;
    section.Format(L"%s%d", StepPrefix(n).GetString(), numbers[k]);
    _scenario_step& step = scenario.Steps[k];
    step.wDuration = static_cast<WORD>(ReadInt(section, L"Duration", 0, path));
    step.byTrack = static_cast<BYTE>(ReadInt(section, L"Track", 0, path));
    const CString list = ReadString(section, L"ZONE", L"", path);
    const int count = kmodel::CountedListSize(list, section, L"Zone_cnt", path);
    // Zone numbers count from 0 in this file, as WriteSteps writes them. Numbers that cannot be
    // taken are gathered in dropped, which all scenarios of one load share.
    ReadListFlags(list, count, 0, zoneLimit, step.bZone, MAX_ZONE, CString(L"Scenario_Cfg [") + section + L"] ZONE",
                  &dropped);
  }
}

// Writes the steps under consecutive numbers from 0. The leftover sections are looked up in the
// file at path, while their removal goes into the pending rewrite, so it takes effect with the
// caller's Commit.
void WriteSteps(kprofile::ProfileRewrite& file, const CString& path, int n, int zoneLimit,
                const _scenario_info& scenario) {
  // The count is bounded here because it indexes Steps, which has room for MAX_SCENARIO_STEP
  // entries.
  const int steps = scenario.byStepCnt < MAX_SCENARIO_STEP ? scenario.byStepCnt : MAX_SCENARIO_STEP;
  for (int k = 0; k < steps; ++k) {
    const CString section = StepSection(n, k);
    const _scenario_step& step = scenario.Steps[k];
    file.WriteString(section, L"Duration", Decimal(step.wDuration));
    file.WriteString(section, L"Track", Decimal(step.byTrack));
    std::vector<int> zones;
    // Flags at or above zoneLimit are not written. Zone_cnt is taken from the collected list, so
    // the two agree: flags 0 and 4 give a count of 2.
    for (int z = 0; z < zoneLimit; ++z) {
      if (step.bZone[z]) zones.push_back(z);
    }
    file.WriteString(section, L"Zone_cnt", Decimal(static_cast<long long>(zones.size())));
    file.WriteString(section, L"ZONE", JoinDecimal(zones));
  }
  // Step sections past the count, whatever their number, would read as steps again: they go.
  for (long long k : kprofile::ReadNumberedSections(StepPrefix(n), steps, path, static_cast<std::size_t>(-1)))
    file.WriteString(StepPrefix(n) + Decimal(k), nullptr, nullptr);
}

}  // namespace

// Needs LoadZones to have run, since the scenario number is derived from the units it marks as
// used and from its zone count.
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
  // The stored number holds only if it matches the units: with 3 units in use, a stored 40 becomes
  // 48. With no unit in use the result is 0, and the zone count is taken instead.
  if (unitsInUse * MAX_LUMO_OUTPUT != m_nScenarioNumber) m_nScenarioNumber = unitsInUse * MAX_LUMO_OUTPUT;
  if (m_nScenarioNumber == 0) m_nScenarioNumber = m_nZoneCount;
  m_bScenarioUse = ReadInt(L"SCENARIO", L"Use", 0, path) != 0 ? 1 : 0;
  m_bScenarioBypass = ReadInt(L"SCENARIO", L"Bypass", 0, path) != 0 ? 1 : 0;

  for (int n = 0; n < kSensorScenarios; ++n) {
    CString section;
    section.Format(L"SCENARIO %d", n);
    _scenario_info& scenario = m_ScenarioTable[n];
    scenario.bUse = ReadInt(section, L"Use", 0, path) != 0 ? 1 : 0;
    CString name = ReadString(section, L"Name", L"", path);
    // Covers a missing name as well as an empty one. Record 0 becomes "Sensor 1", and the next
    // save stores that text as its name.
    if (name.IsEmpty()) name.Format(L"Sensor %d", n + 1);
    CopyCut(scenario.szName, name);
    ReadSteps(path, n, section, zoneLimit, scenario, dropped);
  }

  // The extra scenario has no "Use" key, neither here nor in SaveScenarios.
  _scenario_info& extra = m_ScenarioTable[SCENARIO_EXTRA];
  CopyCut(extra.szName, ReadString(L"SCENARIO EX", L"Name", L"sensor ex", path));
  ReadSteps(path, SCENARIO_EXTRA, L"SCENARIO EX", zoneLimit, extra, dropped);
  // Noted once, after the extra scenario, so that the drops of every scenario are reported
  // together.
  kmodel::NoteDropped(dropped, kScenarioCfg, m_bZonesDropped);
}

// With anew set, the file is built from the model alone; otherwise sections this method does not
// touch are kept. Returns false when there is no path or the commit fails, and only the latter is
// logged.
bool CSystemConfig::SaveScenarios(bool anew) {
  const CString path = g_INIManager.GetFilePath(kScenarioCfg);
  if (path.IsEmpty()) return false;
  const int zoneLimit = ZoneLimit();
  // Over the file as it stands; the step sections past each scenario's steps go (WriteSteps).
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
    WriteSteps(file, path, n, zoneLimit, scenario);
  }
  const _scenario_info& extra = m_ScenarioTable[SCENARIO_EXTRA];
  file.WriteSection(L"SCENARIO EX", L"");
  file.WriteString(L"SCENARIO EX", L"Name", L"sensor ex");
  file.WriteString(L"SCENARIO EX", L"Step", Decimal(extra.byStepCnt));
  WriteSteps(file, path, SCENARIO_EXTRA, zoneLimit, extra);
  if (file.Commit()) return true;
  g_EventLog.LogDebug(L" System : ", L"Scenario_Cfg could not be written");
  return false;
}
