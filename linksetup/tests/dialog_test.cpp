// The main dialog driven as a person would: module and page buttons, the close button, the
// hidden log openers, received module frames, channel kind changes and the traffic log's file.
#include <atomic>
#include <thread>

#include "linksetup/CDHelper.h"
#include "linksetup/Dialog_User_Setup.h"
#include "linksetup/KovexPictures.h"
#include "linksetup/SetupKov.h"
#include "linksetup/tests/kovex_fixture.h"
#include "platform/base/codepage.h"

namespace {

using namespace kovtest;

TEST_F(KovexDialog, StartsFromConfigAndOpensItsPort) {
  Open(Config(2));
  EXPECT_EQ(dlg_->m_nModule, 2);
  EXPECT_EQ(dlg_->m_strPort, CString(L"COM5"));
  EXPECT_EQ(dlg_->m_nBaud, 9600);
  EXPECT_EQ(dlg_->m_strUserDevice, CString(L"Pump"));
  EXPECT_EQ(dlg_->m_UserCmd[0], (Bytes{0x01, 0x02}));
  EXPECT_TRUE(dlg_->m_Comm.IsOpen());
  const CString log = Log();
  EXPECT_NE(log.Find(L"Port Info : 5, 9600, 8, 0, 0\r\n"), -1) << log.GetString();
  EXPECT_NE(log.Find(L"]\tComPort Open is Success \r\n"), -1) << log.GetString();
  EXPECT_EQ(::FindWindow(nullptr, L"Kov"), H());
  EXPECT_EQ(Pixel(150, 48), kLedOn);
  EXPECT_EQ(Pixel(35, 95 + 110), kModuleOn);  // module 3's button is down
  EXPECT_EQ(Pixel(35, 95), kModuleOff);
  // Page A of module 3: only its assigned channels 1..6.
  EXPECT_EQ(VisiblePanels(), (std::vector<int>{200}));
  EXPECT_EQ(VisibleCaptions(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(KovexDialog, APortThatDoesNotOpenIsLoggedAndShownByTheLamp) {
  Open(Config(0, "COM9"));
  EXPECT_FALSE(dlg_->m_Comm.IsOpen());
  EXPECT_NE(Log().Find(L"ComPort Open is Fail "), -1);
  EXPECT_EQ(Pixel(150, 48), kLedOff);
  // Nothing is written to a closed port.
  CKovHelper helper;
  const BYTE cmd[5] = {0xFE, 0x03, 0x10, 0x20, 0x31};
  helper.SendKeyCommand(0, cmd, 1);
  EXPECT_FALSE(dlg_->m_Comm.WriteFrame(helper.GetFrame()));
}

TEST_F(KovexDialog, ModuleAndPageButtonsActOnRelease) {
  Open(Config(0));
  // Pressed on module 3 and let go outside it: nothing changes, the button is drawn up again.
  ui_->Press(At(35, 205));
  EXPECT_EQ(Pixel(35, 205), kModuleOn);
  ui_->Release(At(200, 45));
  EXPECT_EQ(dlg_->m_nModule, 0);
  EXPECT_EQ(Pixel(35, 205), kModuleOff);
  // The module shown: a press does nothing.
  ui_->Press(At(35, 95));
  EXPECT_EQ(dlg_->m_nPressed, -1);
  ui_->Release(At(35, 95));
  // Module 3, then page B: its channels 7..12 that have a device, with captions 7..12.
  ui_->Click(At(35, 205));
  EXPECT_EQ(dlg_->m_nModule, 2);
  EXPECT_EQ(Pixel(35, 205), kModuleOn);
  EXPECT_EQ(Pixel(35, 95), kModuleOff);
  ui_->Click(At(760, 45));
  EXPECT_EQ(dlg_->m_nPage, CKovexDlg::kPageTrell);
  EXPECT_EQ(VisiblePanels(), (std::vector<int>{207, 211}));
  EXPECT_EQ(VisibleCaptions(), (std::vector<int>{7, 8, 9, 10, 11, 12}));
  // Back to page A of module 1.
  ui_->Click(At(700, 45));
  ui_->Click(At(35, 95));
  EXPECT_EQ(VisiblePanels(), (std::vector<int>{1}));
  EXPECT_EQ(VisibleCaptions(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(KovexDialog, OnlyTheCloseButtonSavesConfig) {
  const std::string original = Config(0);
  Open(original);
  ui_->Click(At(35, 150));  // module 2
  // Released outside: neither saved nor closed.
  ui_->Press(At(770, 15));
  EXPECT_EQ(Pixel(770, 15), kCloseDown);
  ui_->Release(At(600, 15));
  EXPECT_EQ(Pixel(770, 15), kCloseUp);
  EXPECT_TRUE(::IsWindowVisible(H()));
  EXPECT_EQ(ktest::ReadFile(dir_ / "Config.csv"), original);
  // The console's close request: closed, the file as it was.
  ::PostMessage(H(), WM_CLOSE, 0, 0);
  ui_->Pump();
  EXPECT_FALSE(::IsWindowVisible(H()));
  EXPECT_EQ(ktest::ReadFile(dir_ / "Config.csv"), original);
  // The close button writes the file, then closes.
  dlg_->ShowWindow(SW_SHOW);
  ui_->Click(At(770, 15));
  EXPECT_FALSE(::IsWindowVisible(H()));
  const std::string saved = ktest::ReadFile(dir_ / "Config.csv");
  EXPECT_EQ(saved.substr(0, 7), "Kov,1\r\n");
  EXPECT_NE(saved.find("Kov3,CD-K3,NONE,NONE,NONE,NONE,NONE,NONE,TUNER,NONE,NONE,NONE,CD-K4,\r\n"), std::string::npos);
  EXPECT_NE(saved.find("ComPort,COM5,BaudRate,9600\r\nPump,1,01,02\r\nPump,2,\r\n"), std::string::npos);
}

TEST_F(KovexDialog, HiddenLogOpeners) {
  Open(Config(0));
  auto rightClicks = [&](int n, CPoint where) {
    for (int i = 0; i < n; ++i) ui_->Click(At(where.x, where.y), VK_RBUTTON);
  };
  const CPoint spot(58, 17);
  rightClicks(5, spot);
  rightClicks(1, CPoint(200, 45));  // elsewhere: the count starts again
  rightClicks(1, spot);
  EXPECT_FALSE(LogShown());
  rightClicks(4, spot);
  ui_->Click(At(200, 45));  // so does any left press
  rightClicks(5, spot);
  EXPECT_FALSE(LogShown());
  rightClicks(1, spot);
  EXPECT_TRUE(LogShown());  // the sixth in a row
  dlg_->m_pLogDlg->ShowWindow(SW_HIDE);
  rightClicks(6, spot);
  EXPECT_TRUE(LogShown());  // the twelfth opens it again
  dlg_->m_pLogDlg->ShowWindow(SW_HIDE);
  // F11.
  dlg_->SetFocus();
  ui_->KeyDown(0x7A);
  EXPECT_TRUE(LogShown());
  ui_->KeyUp(0x7A);
}

TEST_F(KovexDialog, AnAnswerSplitOverFramesIsDecodedOnceComplete) {
  Open(Config(0));
  CCDView* panel = dlg_->m_pPanel[0][1];  // the CD-K1 of module 1, channel 2
  // FE, n = 8, class 0x10, status: play, track 0x123; three bytes more than one frame carries.
  const Bytes answer = {0xFE, 0x08, 0x10, 0x00, 0x01, 0x01, 0x23, 0x00, 0x00, 0x00};
  Deliver(ModuleFrame(0, 1, Bytes(answer.begin(), answer.begin() + 5)));
  EXPECT_EQ(panel->m_nStatusCount, 0);
  Bytes bad = ModuleFrame(0, 1, Bytes(answer.begin() + 5, answer.end()));
  bad[bad.size() - 2] ^= 0xFF;  // wrong data check: adds nothing
  Deliver(bad);
  EXPECT_EQ(dlg_->m_Answer[0 + 4 * 1].size(), 5u);
  Deliver(ModuleFrame(0, 1, Bytes(answer.begin() + 5, answer.end())));
  ASSERT_EQ(panel->m_nStatusCount, 1);
  EXPECT_EQ(panel->m_Status.b[11], 1);
  EXPECT_EQ(panel->m_Status.Word(12), 0x123);
  EXPECT_TRUE(dlg_->m_Answer[4].empty());
  // A channel without a device takes nothing; its frame buffer is emptied.
  Deliver(ModuleFrame(0, 0, Bytes(answer.begin(), answer.begin() + 5)));
  EXPECT_TRUE(dlg_->m_Answer[0].empty());
  EXPECT_TRUE(g_ParsingData.FrameBuffer(0, 0).empty());
  // A frame of another module's unit number in its header does not pass for module 1.
  Bytes other = ModuleFrame(1, 1, Bytes(answer.begin(), answer.begin() + 5));
  g_ParsingData.FrameBuffer(0, 1) = other;
  ::SendMessage(H(), WM_KOV_FRAME, 0, 1);
  EXPECT_TRUE(dlg_->m_Answer[4].empty());
}

// The module keeps sending while the dialog closes: the port (and its watch thread, which hands
// chunks to the receive thread) is closed before the receive thread is stopped.
TEST_F(KovexDialog, ClosingWhileTheModuleSendsStopsThePortBeforeTheReceiver) {
  const Bytes frame = ModuleFrame(0, 1, {0xFE, 0x03, 0x10, 0x00, 0x01});
  for (int round = 0; round < 10; ++round) {
    Open(Config(0));
    ASSERT_TRUE(g_ParsingData.IsRunning());
    std::atomic<bool> stop{false};
    std::thread module([&] {
      while (!stop) pty_.WriteMaster(frame, 50);
    });
    for (int i = 0; i < 20; ++i) ui_->Pump();
    dlg_->DestroyWindow();
    stop = true;
    module.join();
    EXPECT_FALSE(g_ParsingData.IsRunning()) << "round " << round;
    dlg_.reset();
  }
}

TEST_F(KovexDialog, ChannelKindChangesAndTheLogFile) {
  Open(Config(0));
  dlg_->ChangeChannelKind(KOV_KIND_DECK, 0, 3);
  EXPECT_EQ(dlg_->m_Channel[0][3].kind, KOV_KIND_DECK);
  EXPECT_EQ(dlg_->m_pPanel[0][3]->GetDlgCtrlID(), KOV_KIND_DECK);
  EXPECT_EQ(VisiblePanels(), (std::vector<int>{1, 3}));
  const CString line = L"\t채널 정보 변경 : Kov 0 , CH 3 , NONE-> DECK\r\n";
  EXPECT_NE(Log().Find(line), -1) << Log().GetString();
  const int length = Log().GetLength();
  dlg_->ChangeChannelKind(KOV_KIND_DECK, 0, 3);  // unchanged: nothing
  EXPECT_EQ(Log().GetLength(), length);
  // Saved whole, twice: the second text only. Cleared and saved: an empty file.
  dlg_->m_pLogDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LOG_SAVE, BN_CLICKED), 0);
  const std::string first = ktest::ReadFile(dir_ / "Log.txt");
  EXPECT_NE(first.find("ComPort Open is Success "), std::string::npos);
  dlg_->ChangeChannelKind(KOV_KIND_TUNER, 1, 0);
  dlg_->m_pLogDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LOG_SAVE, BN_CLICKED), 0);
  const std::string second = ktest::ReadFile(dir_ / "Log.txt");
  EXPECT_EQ(second.substr(0, first.size()), first);
  EXPECT_GT(second.size(), first.size());
  dlg_->m_pLogDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LOG_CLEAR, BN_CLICKED), 0);
  dlg_->m_pLogDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LOG_SAVE, BN_CLICKED), 0);
  EXPECT_TRUE(fs::exists(dir_ / "Log.txt"));
  EXPECT_EQ(ktest::ReadFile(dir_ / "Log.txt"), "");
  // A log file that cannot be written: nothing is said. A Config.csv that cannot: the operator is
  // told and the log keeps it.
  fs::remove(dir_ / "Log.txt");
  fs::create_directory(dir_ / "Log.txt");
  dlg_->m_pLogDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LOG_SAVE, BN_CLICKED), 0);
  EXPECT_TRUE(fs::is_directory(dir_ / "Log.txt"));
  EXPECT_TRUE(ui_->Shown().empty());
  fs::remove(dir_ / "Config.csv");
  fs::create_directory(dir_ / "Config.csv");
  EXPECT_FALSE(dlg_->WriteConfigCsv());
  ASSERT_EQ(ui_->Shown().size(), 1u);
  EXPECT_NE(ui_->Shown()[0].text.Find(L"Config.csv could not be written"), -1);
  EXPECT_NE(dlg_->m_pLogDlg->GetLogText().Find(L"Config.csv could not be written"), -1);
}

TEST(KovexLog, KeepsItsNewestLinesWithinItsLimit) {
  ktest::UiDriver ui;
  CSecretLogDlg::RegisterTemplate();
  CSecretLogDlg log;
  ASSERT_TRUE(log.Create(IDD_SECRET_LOG));
  const CString text(std::wstring(1000, L'x').c_str());
  for (int i = 0; i < 1200; ++i) log.AddLog(text, i % 2 + 1);
  EXPECT_LE(log.m_Log.GetTextLength(), CSecretLogDlg::kMaxChars);
  EXPECT_GT(log.m_Log.GetTextLength(), CSecretLogDlg::kMaxChars / 2);
  log.AddLog(L"last", 2);
  EXPECT_EQ(log.GetLogText().Right(6), CString(L"last\r\n"));
  EXPECT_EQ(log.GetLogText()[0], L'[');  // cut at a line start
  log.DestroyWindow();
}

// ---- the setup dialog ----

class KovexSetup : public KovexDialog {
 protected:
  CSetupKov* Setup() const { return dlg_->m_pSetupDlg; }
  HWND S() const { return Setup()->m_hWnd; }
  void OpenSetup() {
    ui_->Click(H(), CPoint(100, 48));  // the setup button
    ui_->Pump();
    ASSERT_TRUE(::IsWindowVisible(S()));
  }
  void ClickSetup(int x, int y) {
    ui_->Click(S(), CPoint(x, y));
    ui_->Pump();
  }
  void Tab(int k) { ClickSetup(55 + 80 * k, 55); }
  void Ok() { ClickSetup(280, 410); }
  void Choose(int channel, const wchar_t* kind) {  // channel 0..11
    CComboBox& list = Setup()->m_cbKind[channel];
    ASSERT_NE(list.SelectString(-1, kind), CB_ERR);
  }
  CString Chosen(int channel) const {
    CString text;
    Setup()->m_cbKind[channel].GetWindowText(text);
    return text;
  }
};

TEST(KovexSetupKinds, NamesCodesAndListIndexes) {
  struct Case {
    const wchar_t* name;
    int code, index;
  };
  const Case cases[] = {{L"CD-K1", 0x10, 0}, {L"CD-K2", 0x11, 1}, {L"CD-K3", 0x13, 2}, {L"CD-K4", 0x3B, 3},
                        {L"TUNER", 0x0B, 4}, {L"DECK", 0xF2, 5},  {L"USER1", 0xF4, 6}, {L"none", 6, 7}};
  for (const Case& c : cases) {
    EXPECT_EQ(CSetupKov::KindCodeOfText(c.name), c.code) << c.name;
    EXPECT_EQ(CSetupKov::ListIndexOfKind(c.code), c.index) << c.name;
  }
  EXPECT_EQ(CSetupKov::KindCodeOfText(L"NONE"), -2);
  EXPECT_EQ(CSetupKov::KindCodeOfText(L"cd-k1"), -2);
  EXPECT_EQ(CSetupKov::ListIndexOfKind(0xF3), -1);
}

TEST_F(KovexSetup, ShowsTheSettingsAndAppliesOnlyWhatChanged) {
  Open(Config(0));
  OpenSetup();
  CString port;
  Setup()->m_cbPort.GetWindowText(port);
  EXPECT_EQ(port, CString(L"COM5"));
  EXPECT_EQ(Setup()->m_nBaudRate, 9600);
  EXPECT_FALSE(Setup()->m_bSettingsInvalid);
  EXPECT_EQ(Setup()->m_nTab, 0);
  EXPECT_EQ(Chosen(1), CString(L"CD-K1"));
  EXPECT_EQ(Chosen(0), CString(L"none"));
  // Module 3 (tab 2): TUNER for channel 3; OK replaces that panel only and shows module 2.
  Tab(2);
  EXPECT_EQ(Setup()->m_nTab, 2);
  EXPECT_EQ(Chosen(0), CString(L"CD-K3"));
  EXPECT_EQ(Chosen(7), CString(L"TUNER"));
  Choose(2, L"TUNER");
  const int logBefore = Log().GetLength();
  Ok();
  EXPECT_FALSE(::IsWindowVisible(S()));
  EXPECT_EQ(dlg_->m_Channel[2][2].kind, KOV_KIND_TUNER);
  EXPECT_EQ(dlg_->m_nModule, 2);
  EXPECT_EQ(dlg_->m_pPanel[2][2]->GetDlgCtrlID(), KOV_KIND_TUNER);
  // One channel change logged: that panel alone was replaced.
  const CString change = L"채널 정보 변경 : Kov 2 , CH 2 , NONE-> TUNER";
  const int at = Log().Find(change, logBefore);
  EXPECT_NE(at, -1);
  EXPECT_EQ(Log().Find(L"채널 정보 변경", at + 1), -1);
  EXPECT_EQ(Log().Find(L"ComPort is Closed", logBefore), -1);  // the port was left alone
  EXPECT_TRUE(dlg_->m_Comm.IsOpen());
  // Again without changes: nothing replaced, nothing logged.
  OpenSetup();
  EXPECT_EQ(Setup()->m_nTab, 2);
  CCDView* tuner = dlg_->m_pPanel[2][2];
  const int logAfter = Log().GetLength();
  Ok();
  EXPECT_EQ(dlg_->m_pPanel[2][2], tuner);
  EXPECT_EQ(Log().GetLength(), logAfter);
  // The close button keeps the choice in Config.csv.
  ui_->Click(H(), CPoint(770, 15));
  ui_->Pump();
  EXPECT_NE(ktest::ReadFile(dir_ / "Config.csv").find("Kov3,CD-K3,NONE,TUNER,"), std::string::npos);
}

TEST_F(KovexSetup, TabsKeepTheirChoicesUntilOkAndOkReleasedOutsideDoesNothing) {
  Open(Config(0));
  OpenSetup();
  Tab(1);
  Choose(0, L"DECK");
  Tab(3);
  EXPECT_EQ(Chosen(0), CString(L"none"));
  Tab(1);
  EXPECT_EQ(Chosen(0), CString(L"DECK"));
  EXPECT_EQ(dlg_->m_Channel[1][0].kind, KOV_KIND_NONE);  // not applied yet
  // Pressed on OK, released beside it: neither applied nor hidden.
  ui_->Press(ktest::UiDriver::ToScreen(S(), CPoint(280, 410)));
  ui_->Release(ktest::UiDriver::ToScreen(S(), CPoint(200, 410)));
  ui_->Pump();
  EXPECT_TRUE(::IsWindowVisible(S()));
  EXPECT_EQ(dlg_->m_Channel[1][0].kind, KOV_KIND_NONE);
  Ok();
  EXPECT_EQ(dlg_->m_Channel[1][0].kind, KOV_KIND_DECK);
  EXPECT_EQ(dlg_->m_nModule, 1);
}

// Every control of the setup dialog lies inside it, clear of the title, the module tabs and OK,
// and no two controls (other than the boxes that frame them) overlap.
TEST_F(KovexSetup, EveryControlIsInsideAndClearOfTheOthers) {
  Open(Config(0));
  OpenSetup();
  CRect client;
  ::GetClientRect(S(), &client);
  EXPECT_EQ(client, CRect(0, 0, CSetupKov::kWidth, CSetupKov::kHeight));
  std::vector<CRect> pictures = {CRect(0, 0, 350, 30)};
  for (const kovpic::ButtonPicture& b : kovpic::kSetupButtons) pictures.emplace_back(b.left, b.top, b.right, b.bottom);
  struct Control {
    HWND h;
    CRect r;
    bool frame;  // a group box or the dividing line
  };
  std::vector<Control> controls;
  for (HWND h = ::GetWindow(S(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(h)) continue;
    CRect r;
    ::GetWindowRect(h, &r);
    Setup()->ScreenToClient(&r);
    const DWORD style = static_cast<DWORD>(::GetWindowLong(h, GWL_STYLE));
    CString text;
    CWnd::FromHandle(h)->GetWindowText(text);
    const DWORD type = style & BS_TYPEMASK;
    const bool frame = type == BS_GROUPBOX || (type == SS_BLACKRECT && text.IsEmpty());
    controls.push_back({h, r, frame});
  }
  ASSERT_GE(controls.size(), 35u);
  for (const Control& c : controls) {
    CString text;
    CWnd::FromHandle(c.h)->GetWindowText(text);
    const std::string what = kbase::WideToUtf8(text.GetString()) + " at " + std::to_string(c.r.left) + "," +
                             std::to_string(c.r.top) + "-" + std::to_string(c.r.right) + "," + std::to_string(c.r.bottom);
    CRect inside;
    EXPECT_TRUE(inside.IntersectRect(c.r, client) && inside == c.r) << what << " is cut";
    for (const CRect& p : pictures) {
      CRect both;
      EXPECT_FALSE(both.IntersectRect(c.r, p)) << what << " lies under a picture button";
    }
    if (c.frame) continue;
    for (const Control& o : controls) {
      CRect both;
      if (&o != &c && !o.frame) {
        EXPECT_FALSE(both.IntersectRect(c.r, o.r)) << what << " overlaps another control";
      }
    }
  }
}

TEST_F(KovexSetup, ANewBaudRateClosesAndReopensThePort) {
  Open(Config(0));
  OpenSetup();
  ASSERT_NE(Setup()->m_cbBaud.SelectString(-1, L"19200"), CB_ERR);
  const int logBefore = Log().GetLength();
  Ok();
  EXPECT_EQ(dlg_->m_nBaud, 19200);
  const int closed = Log().Find(L"ComPort is Closed", logBefore);
  ASSERT_NE(closed, -1);
  EXPECT_NE(Log().Find(L"Port Info : 5, 19200, 8, 0, 0", closed), -1);
  EXPECT_NE(Log().Find(L"ComPort Open is Success ", closed), -1);
  EXPECT_TRUE(dlg_->m_Comm.IsOpen());
  ui_->Click(H(), CPoint(770, 15));
  ui_->Pump();
  EXPECT_NE(ktest::ReadFile(dir_ / "Config.csv").find("ComPort,COM5,BaudRate,19200"), std::string::npos);
}

TEST_F(KovexSetup, APortTheListLacksIsReportedAndEveryOkReopens) {
  Open(Config(0, "COM9"));
  bool said = false;
  for (const auto& r : ui_->Shown()) said = said || (r.messageBox && r.text == CString(L"Please check COM PORT."));
  EXPECT_TRUE(said);
  EXPECT_TRUE(Setup()->m_bSettingsInvalid);
  OpenSetup();
  CString listed;
  Setup()->m_cbPort.GetWindowText(listed);
  Ok();  // the list's port is opened in place of COM9
  EXPECT_EQ(dlg_->m_strPort, listed);
  EXPECT_NE(Log().Find(L"ComPort is Closed"), -1);
  const int logAfter = Log().GetLength();
  OpenSetup();
  Ok();
  EXPECT_NE(Log().Find(L"ComPort is Closed", logAfter), -1);
}

TEST_F(KovexSetup, StartUpReportsWaitForTheWindowAndACloseRequestEndsThem) {
  // Neither the port nor the baud rate is in the lists: two reports, none while the window is
  // being built.
  std::string config = Config(0, "COM9");
  config.replace(config.find("BaudRate,9600"), 13, "BaudRate,0");
  ktest::WriteFile(dir_ / "Config.csv", config);
  dlg_ = std::make_unique<CKovexDlg>();
  ASSERT_TRUE(dlg_->Create(IDD_KOVEX_DIALOG));
  EXPECT_TRUE(ui_->Shown().empty());
  // The console's close request arrives while the first is on screen: it ends that one, the
  // second is never shown, and the tool closes without writing Config.csv.
  std::vector<CString> shown;
  ui_->OnModal([&](const kui::ModalInfo& info) {
    shown.push_back(info.text);
    ::SendMessage(H(), WM_CLOSE, 0, 0);
    return ktest::UiDriver::kLetRun;
  });
  dlg_->ShowWindow(SW_SHOW);
  ui_->Pump();
  EXPECT_EQ(shown, std::vector<CString>{L"Please check COM PORT."});
  EXPECT_FALSE(::IsWindowVisible(H()));
  EXPECT_EQ(::GetWindow(S(), GW_OWNER), H());
  for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) EXPECT_NE(::GetWindow(h, GW_OWNER), S());
  EXPECT_EQ(ktest::ReadFile(dir_ / "Config.csv"), config);
}

TEST_F(KovexSetup, TheUserCommandButtonEditsTheMainDialogsCommands) {
  Open(Config(0));
  OpenSetup();
  auto edit = [&](int answer) {
    ui_->OnModal([&, answer](const kui::ModalInfo& info) {
      if (info.messageBox) return IDOK;
      ui_->Pump();
      HWND h = info.hwnd;
      EXPECT_EQ(CString(L"Pump"), [&] {
        wchar_t b[32] = {};
        ::GetWindowText(::GetDlgItem(h, IDC_USER_DEVICE), b, 32);
        return CString(b);
      }());
      ::SetWindowText(::GetDlgItem(h, CDialog_User_Setup::ByteBoxId(2, 0)), L"a5");
      ::SetWindowText(::GetDlgItem(h, IDC_USER_DEVICE), L"Valve");
      ui_->Click(::GetDlgItem(h, answer));
      ui_->Pump();
      return ktest::UiDriver::kLetRun;
    });
    ui_->Click(::GetDlgItem(S(), IDC_SETUP_USER_COMMAND));
    ui_->Pump();
  };
  edit(IDCANCEL);
  EXPECT_EQ(dlg_->m_strUserDevice, CString(L"Pump"));
  EXPECT_EQ(dlg_->m_UserCmd[0], (Bytes{0x01, 0x02}));
  edit(IDOK);
  EXPECT_EQ(dlg_->m_strUserDevice, CString(L"Valve"));
  EXPECT_EQ(dlg_->m_UserCmd[0], (Bytes{0x01, 0x02, 0xA5}));
}

}  // namespace
