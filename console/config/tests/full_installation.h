#pragma once
// A complete installation: 160 zones on ten Lumo units with Korean names, 32 groups, 12 presets,
// four remote microphones of 48 macros each, every monitored unit, ten sources and four Brak
// units. Shared by the model tests and the load benchmark.
#include "console/config/SystemConfig.h"

namespace kmodeltest {

// Fills the stored tables of the model (g_INIManager's paths are not touched).
void FillFullInstallation(CSystemConfig& model);

// Writes the model to the files of g_INIManager: the tables with writers through them, the
// sources, the remote-microphone flags and the Brak sections in their file formats.
void WriteFullInstallation(CSystemConfig& model);

}  // namespace kmodeltest
