#pragma once
// What the preset editor's and the emergency router's tests share beyond the settings screen's
// fixture: their configuration files, the language texts they show, groups and Lumo units of the
// model, and the controller frames the link queued, whole.
#include <string>
#include <vector>

#include "console/settings/tests/settings_fixture.h"

namespace settest {

constexpr int kPresetCfg = 7, kScenarioCfg = 13;

class EditorsTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    for (int id : {kPresetCfg, kScenarioCfg}) g_INIManager.SetFilePath(id, IniPath(CINIManager::GetFileName(id)));
    std::string language = "[ENG]\n";
    for (int n : {7, 8, 9, 12, 13, 14, 15, 22, 23, 24, 58, 143})
      language += std::to_string(n) + "=T" + std::to_string(n) + "\n";
    WriteIni("Language", language);
    auto& sc = g_SystemConfig;
    for (auto& group : sc.m_Groups) {
      group.bUse = 0;
      group.szName[0] = 0;
      group.arZones.RemoveAll();
    }
    SetGroup(0, L"Halls", {0, 1});
    SetGroup(1, L"Yard", {2});
    for (auto& used : sc.m_bLumoUsed) used = 0;
    auto& gc = g_GrolbalControl;
    gc.m_nLinkLampState = 1;
    gc.m_bScenarioSendDone = 0;
  }
  void TearDown() override {
    for (int id : {kPresetCfg, kScenarioCfg}) g_INIManager.SetFilePath(id, CString());
    g_GrolbalControl.m_nLinkLampState = 0;
    SettingsTest::TearDown();
  }

  static void SetGroup(int g, const wchar_t* name, std::initializer_list<int> zones) {
    _group_info& group = g_SystemConfig.m_Groups[g];
    group.bUse = 1;
    std::wcsncpy(group.szName, name, 32);
    for (int z : zones) group.arZones.Add(z);
  }

  // The controller frames queued since the last call, each from its command byte on.
  std::vector<Bytes> Frames() {
    std::vector<Bytes> out;
    Bytes buf(CQue::kMaxLength);
    int length = 0;
    BYTE type = 0;
    while (net_->m_pQueue && net_->m_pQueue->Pop(buf.data(), static_cast<int>(buf.size()), length, type))
      out.emplace_back(buf.begin() + 14, buf.begin() + length);
    return out;
  }
};

}  // namespace settest
