#pragma once
// The installation model: every table of the installation, loaded from and saved to the
// configuration files.
#include "platform/base/CString.h"

class CSystemConfig {
 public:
  // Converts the "ZONE" comma lists of the schedule entries kept in Scheduler_Cfg to zone
  // bitmap texts, once: "Version" of section "Schedule" becomes 1 first.
  void MigrateSchedulerZones();

  // The model's tables and their loaders and writers follow here.
};
