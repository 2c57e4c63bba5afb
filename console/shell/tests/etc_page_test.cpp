// The system settings page: loading into the page and into g_SystemConfig, the marks, a save
// that writes only the page's keys of section "ETC", the PD limit, and a chime chosen in the
// open-file dialog that takes effect only on save.
#include <filesystem>

#include "console/shell/Environmont_etc_Wnd.h"
#include "console/shell/tests/environment_fixture.h"

namespace envtest {
namespace {

// Runs the settings page against an INI file in a temporary program folder and compares three
// places: the page's controls, g_SystemConfig and the file on disk. A test writes System_Cfg first
// and then calls Open, which creates the page, loads it and shows its controls; values set in
// g_SystemConfig beforehand show what loading overwrites. Changes are made by typing into the
// edits and by clicking fixed client coordinates of the page, with (330, 540) as the save button.
// Edits reach the file and the shared settings only through that button.
class EtcPage : public EnvTest {
 protected:
  void Open() {
    ASSERT_TRUE(page_.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(190, 0, 1280, 981), &host_,
                             CEnvironmont_etc_Wnd::kControlId));
    page_.Init();
    page_.m_bPageVisible = 1;
    page_.ShowControls(TRUE);
    ui_->Pump();
  }
  static CString Text(CWnd* wnd) {
    CString text;
    wnd->GetWindowText(text);
    return text;
  }
  // The fixture makes the temporary folder the program folder, so default chime paths start with
  // it.
  CString App(const wchar_t* name) { return W(dir_.str()) + L"\\" + name; }

  CEnvironmont_etc_Wnd page_;
};

TEST_F(EtcPage, LoadingFillsThePageAndTheConsoleSettings) {
  WriteIni("System_Cfg",
           "[ETC]\nName=Hall\nPD On Time=7\nOutput_Mixing=2\nDirect Group=1\nDirect All Select=0\nDirect Preset=0\n"
           "START_CHIME=C:\\chimes\\in.mp3\nMESSAGE_SET=0\n");
  // Both flags start at 1, so the zeros checked below can come only from the load.
  g_SystemConfig.m_bOutputMixing = 1;
  g_SystemConfig.m_bDirectPreset = 1;
  Open();
  EXPECT_EQ(Text(page_.m_pNameEdit), L"Hall");
  EXPECT_EQ(Text(page_.m_pPdEdit), L"7");
  EXPECT_EQ(g_SystemConfig.m_bOutputMixing, 0) << "only 1 counts as on";
  EXPECT_EQ(g_SystemConfig.m_bDirectGroup, 1);
  EXPECT_EQ(g_SystemConfig.m_bDirectAllSelect, 0);
  EXPECT_EQ(g_SystemConfig.m_bDirectPreset, 0);
  EXPECT_EQ(g_SystemConfig.m_strStartChime, L"C:\\chimes\\in.mp3");
  // The file has no end chime key, so the default in the program folder is used.
  EXPECT_EQ(g_SystemConfig.m_strEndChime, App(L"endchime.mp3"));
  EXPECT_EQ(g_SystemConfig.m_bMessageSet, 0);
  EXPECT_EQ(Text(page_.m_pStartChimeLabel), L" in.mp3");
  EXPECT_EQ(Text(page_.m_pEndChimeLabel), L" endchime.mp3");
  EXPECT_TRUE(page_.IsModified()) << "Output_Mixing=2 differs from what the page shows";
  // The label is a space plus the part after the last separator, which may be a backslash or a
  // slash; a bare name just gets the space.
  EXPECT_EQ(CEnvironmont_etc_Wnd::ChimeLabel(L"bell.mp3"), L" bell.mp3");
  EXPECT_EQ(CEnvironmont_etc_Wnd::ChimeLabel(L"/opt/keldra/startchime.mp3"), L" startchime.mp3");
}

TEST_F(EtcPage, SaveWritesOnlyThePagesKeys) {
  // Mixes keys the page writes, keys of the same section it must leave alone, and a second
  // section. Several of the page's keys, such as "Direct Group", are missing, and that alone must
  // not make the page count as modified.
  WriteIni("System_Cfg",
           "[ETC]\nName=Hall\nPD On Time=10\nLog delete time=2\nLAST PD=1\nPC_Path=C:\\pc\nDEFAULT PASSWORD=Kestu\n"
           "Order_High=1\nBy Order=1\nLumo FAULT COUNT=9\nMESSAGE_SET=1\n[NETWORK]\nPort=4100\n");
  Open();
  EXPECT_FALSE(page_.IsModified());
  TypeInto(page_.m_pNameEdit, L"Main Hall");
  TypeInto(page_.m_pPdEdit, L"12");
  Click(page_, 230, 236);  // "Direct Group" on
  Click(page_, 230, 274);  // error beep on
  Click(page_, 414, 384);  // save question off
  Click(page_, 414, 194);  // output mixing on
  EXPECT_TRUE(page_.IsModified());
  Click(page_, 330, 540);  // save

  // The confirmation is one box whose text joins two language strings with a line break.
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T26\nT27"});
  EXPECT_TRUE(WasLogged(L"ETC Environmont Save!"));
  const std::pair<const wchar_t*, const wchar_t*> written[] = {
      {L"Name", L"Main Hall"},         {L"PD On Time", L"12"},  {L"Lumo FAULT COUNT", L"3"},
      {L"Lumo FAULT CHECK TIME", L"20"}, {L"By Order", L"1"},   {L"Output_Mixing", L"1"},
      {L"Direct Group", L"1"},         {L"Direct All Select", L"0"}, {L"Direct Preset", L"1"},
      {L"ERROR BEEP", L"1"},           {L"START_CHIME", L"<app>startchime.mp3"}, {L"MESSAGE_SET", L"0"},
      // the keys of the section's other owners
      {L"Log delete time", L"2"},      {L"LAST PD", L"1"},      {L"PC_Path", L"C:\\pc"},
      {L"DEFAULT PASSWORD", L"Kestu"}, {L"Order_High", L"1"},
  };
  // "Lumo FAULT COUNT" was 9 in the file but is written as 3, the value the fixture put in
  // g_SystemConfig. "Direct Preset" was neither in the file nor clicked, yet it is written as 1.
  for (const auto& [key, value] : written) {
    CString expected = value;
    // The temporary folder is known only at run time, so the table marks it with "<app>"; the 5
    // skips that marker before the real folder is put in front.
    if (expected.Find(L"<app>") == 0) expected = App(expected.GetString() + 5);
    EXPECT_EQ(Ini("System_Cfg", L"ETC", key), expected) << kbase::WideToUtf8(key);
  }
  EXPECT_EQ(Ini("System_Cfg", L"NETWORK", L"Port"), L"4100");
  EXPECT_EQ(g_SystemConfig.m_nPDOnTime, 12);
  EXPECT_EQ(g_SystemConfig.m_bErrorBeep, 1);
  EXPECT_EQ(g_SystemConfig.m_bMessageSet, 0);
  EXPECT_EQ(g_SystemConfig.m_bOutputMixing, 1);
  EXPECT_FALSE(page_.IsModified());
}

TEST_F(EtcPage, PdOnTimeAbove28IsRefusedAndAnEmptyOneSavedEmpty) {
  WriteIni("System_Cfg", "[ETC]\nPD On Time=10\n");
  Open();
  // The whole file is kept, so the comparison after the refusal shows that no key was written, not
  // just that the PD value stayed.
  const std::string before = ktest::ReadFile(dir_ / "INI" / "System_Cfg.QXF");
  TypeInto(page_.m_pPdEdit, L"29");
  Click(page_, 330, 540);
  EXPECT_EQ(Boxes(), std::vector<CString>{L"T25"});
  EXPECT_EQ(ktest::ReadFile(dir_ / "INI" / "System_Cfg.QXF"), before);
  EXPECT_EQ(CWnd::GetFocus(), page_.m_pPdEdit);

  // An empty field passes the limit check that stopped 29.
  page_.m_pPdEdit->SetWindowText(L"");
  Click(page_, 330, 540);
  EXPECT_EQ(Ini("System_Cfg", L"ETC", L"PD On Time"), L"");
  EXPECT_EQ(g_SystemConfig.m_nPDOnTime, 0);
}

TEST_F(EtcPage, ChimeChosenInTheFileDialogTakesEffectOnSave) {
  std::filesystem::create_directories(dir_ / "sounds");
  ktest::WriteFile(dir_ / "sounds" / "bell.mp3", "x");
  ktest::WriteFile(dir_ / "sounds" / "gong.wav", "x");
  const CString folder = W((dir_ / "sounds").string());
  // old.mp3 is never created; only its folder matters, as the place where the dialog opens.
  WriteIni("System_Cfg", "[ETC]\nSTART_CHIME=" + (dir_ / "sounds").string() + "\\old.mp3\n");
  Open();
  // A file dialog can change the process's current folder, and relative paths would then resolve
  // elsewhere, so it is compared again afterwards.
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::vector<CString> names;
  // Must be installed before the click that opens the dialog, because it runs while the dialog is
  // up. It notes the listed names, selects bell.mp3 and presses OK itself, so no answer is queued.
  ui_->OnModal([&](const kui::ModalInfo& info) {
    HWND list = ::GetDlgItem(info.hwnd, kui::kFileDlgList);
    for (int i = 0; i < kui::FileDialogItemCount(list); ++i) names.push_back(kui::FileDialogItemText(list, i));
    for (int i = 0; i < kui::FileDialogItemCount(list); ++i)
      if (kui::FileDialogItemText(list, i) == L"bell.mp3")
        ui_->Click(list, kui::FileDialogItemRect(list, i).CenterPoint());
    ui_->Click(::GetDlgItem(info.hwnd, IDOK));
    return ktest::UiDriver::kLetRun;
  });
  Click(page_, 518, 319);  // the start chime's button
  // Removed before the save, whose message box would otherwise be handled as a file dialog.
  ui_->OnModal(nullptr);
  // gong.wav is in the folder too, but the dialog's first filter leaves it out.
  EXPECT_EQ(names, (std::vector<CString>{L"..", L"bell.mp3"})) << "the chime's folder, MP3 files first";
  EXPECT_EQ(page_.m_strStartChime, folder + L"\\bell.mp3");
  EXPECT_EQ(Text(page_.m_pStartChimeLabel), L" bell.mp3");
  EXPECT_EQ(std::filesystem::current_path(), cwd);
  EXPECT_EQ(g_SystemConfig.m_strStartChime, folder + L"\\old.mp3") << "not before the save";
  EXPECT_TRUE(page_.IsModified());
  {
    // The log arrays are shared, so they are read under their lock, which the block releases
    // before the save adds its own entry.
    CSingleLock lock(&g_EventLog.m_Lock, TRUE);
    ASSERT_GT(g_EventLog.m_arDebugText.GetSize(), 0);
    EXPECT_EQ(g_EventLog.m_arDebugText[g_EventLog.m_arDebugText.GetSize() - 1], L"Start Chime changedd.");
  }
  Click(page_, 330, 540);
  EXPECT_EQ(Ini("System_Cfg", L"ETC", L"START_CHIME"), folder + L"\\bell.mp3");
  EXPECT_EQ(g_SystemConfig.m_strStartChime, folder + L"\\bell.mp3");
}

}  // namespace
}  // namespace envtest
