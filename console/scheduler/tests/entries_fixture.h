#pragma once
// What the tests of the editor's entry actions share: the scheduler screen's installation with
// every language text these actions show as "T<number>", audio files of known lengths for the
// PC pool and the "MP3 Source" folder, the source devices in use, and the editor's dialogs
// (file lists and Trell picker) driven by the test's own steps.
#include <filesystem>
#include <functional>

#include "console/scheduler/DlgSourceFiles.h"
#include "console/scheduler/TrellForScheduler.h"
#include "console/scheduler/tests/scheduler_fixture.h"
#include "console/shell/BmpButton.h"
#include "platform/audio/tests/fixtures.h"

namespace schedtest {

constexpr int kMp3List = 18, kTunerCfg = 15;

class EntriesTest : public SchedulerTest {
 protected:
  void SetUp() override {
    SchedulerTest::SetUp();
    g_INIManager.SetFilePath(kMp3List, IniPath(CINIManager::GetFileName(kMp3List)));
    g_INIManager.SetFilePath(kTunerCfg, IniPath(CINIManager::GetFileName(kTunerCfg)));
    std::string language = "[ENG]\n";
    for (int n : {9, 55, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 77, 78, 79, 80, 81, 82, 83, 84, 85,
                  116, 117, 142})
      language += std::to_string(n) + "=T" + std::to_string(n) + "\n";
    WriteIni("Language", language);
    g_SystemConfig.m_nPDOnTime = 10;
    for (auto& s : g_SystemConfig.m_Sources) s = _source_info{};
    for (int& count : g_SystemConfig.m_nCdpTrackCount) count = 0;
    std::filesystem::create_directories(dir_.path() / "Scheduler Source");
    std::filesystem::create_directories(dir_.path() / "MP3 Source");
    ui_->OnModal([this](const kui::ModalInfo& info) { return Modal(info); });
  }
  void TearDown() override {
    g_INIManager.SetFilePath(kMp3List, CString());
    g_INIManager.SetFilePath(kTunerCfg, CString());
    SchedulerTest::TearDown();
  }

  static void Source(int n, const wchar_t* name, int type, int port) {
    _source_info& s = g_SystemConfig.m_Sources[n - 1];
    s.bUse = 1;
    s.nType = type;
    s.nPort = port;
    std::wcsncpy(s.szName, name, 19);
  }
  // A WAV file of the length in milliseconds in the folder, as a list record with the path that
  // the file dialogs store ('\' before the name).
  _mp3_list AudioFile(const char* folder, const char* name, int ms) {
    const std::filesystem::path p = dir_.path() / folder / name;
    atest::WriteWav(p, 8000, 1, static_cast<std::size_t>(ms) * 8, 0.1f, 0.1f);
    _mp3_list r{};
    const CString path = envtest::W(dir_.str() + "/" + folder) + L"\\" + envtest::W(name);
    std::wcsncpy(r.szText, path.GetString(), MP3_TEXT_CHARS - 1);
    return r;
  }

  // The editor's form.
  void Name(const wchar_t* name) { Editor().m_pNameEdit->SetWindowText(name); }
  void Times(int sh, int sm, int ss, int eh, int em, int es) {
    CScheduler_Setup_Wnd& f = Editor();
    f.m_StartHour.SetCurSel(sh), f.m_StartMinute.SetCurSel(sm), f.m_StartSecond.SetCurSel(ss);
    f.m_EndHour.SetCurSel(eh), f.m_EndMinute.SetCurSel(em), f.m_EndSecond.SetCurSel(es);
  }
  // A start list chosen as the operator picks it: the end follows.
  void PickStart(CSSCombo& list, int item) {
    list.SetCurSel(item);
    Editor().SendMessage(WM_SSCOMBO_SELECTED, static_cast<WPARAM>(list.m_nTag), item);
  }
  CString EndTime() {
    CScheduler_Setup_Wnd& f = Editor();
    CString t;
    t.Format(L"%02d:%02d:%02d", f.m_EndHour.GetCurSel(), f.m_EndMinute.GetCurSel(), f.m_EndSecond.GetCurSel());
    return t;
  }
  CString SourceText() {
    CString t;
    Editor().m_pSourceEdit->GetWindowText(t);
    return t;
  }
  void ClickKind(int kind) { ClickEditor(Editor().m_rcKind[kind].CenterPoint().x, Editor().m_rcKind[kind].CenterPoint().y); }
  // Every change of the week is saved at once; the save is let finish.
  void Press(int button) {
    ClickButton(button);
    FinishSave();
  }

  // The file dialogs and the picker run `files_` and `picker_`; the other boxes are recorded and
  // answered with answer_.
  int Modal(const kui::ModalInfo& info) {
    if (auto* dlg = dynamic_cast<CDlgSourceListBase*>(info.dialog); dlg && files_) {
      files_(*dlg, info.hwnd);
      return ktest::UiDriver::kLetRun;
    }
    if (auto* dlg = dynamic_cast<CTrellForScheduler*>(info.dialog); dlg && picker_) {
      picker_(*dlg, info.hwnd);
      return ktest::UiDriver::kLetRun;
    }
    return answer_;
  }
  void FileRow(HWND h, CDlgSourceListBase& dlg, int r) { ui_->Click(h, dlg.m_rcRow[r].CenterPoint()); }
  void Confirm(HWND h, CDlgSourceListBase& dlg) { ui_->Click(h, dlg.m_pBtnConfirm->m_rcButton.CenterPoint()); }

  std::function<void(CDlgSourceListBase&, HWND)> files_;
  std::function<void(CTrellForScheduler&, HWND)> picker_;
};

}  // namespace schedtest
