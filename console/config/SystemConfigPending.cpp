// Load steps of the tables that are not part of the model yet: the weekly schedule, the fire
// scenarios, the play lists, the EP MIC/TIMER/CIVIL selections, the fire inputs and the normal
// macros. LoadAll already calls each at its place; each does nothing until its table exists,
// and moves to the file of its table then.
#include "console/config/SystemConfig.h"

void CSystemConfig::LoadScheduler() {}
void CSystemConfig::LoadScenarios() {}
void CSystemConfig::LoadPCScheduler() {}
void CSystemConfig::SaveMp3List() {}
void CSystemConfig::LoadEPMicGroup() {}
void CSystemConfig::LoadCivilGroup() {}
void CSystemConfig::LoadTimerGroup() {}
void CSystemConfig::LoadFireInputs() {}
void CSystemConfig::LoadNormalMacros() {}
void CSystemConfig::CompactSchMp3Lists() {}
