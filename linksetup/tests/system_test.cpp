// The setup tool against the link module simulator on a pty, on the real clock: the main dialog
// in this process through its real port and receive thread, then the real program, which the
// console closes by its window title.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "linksetup/CDHelper.h"
#include "linksetup/CDView.h"
#include "linksetup/Dialog_User_Setup.h"
#include "linksetup/KovMsg.h"
#include "linksetup/KovexDlg.h"
#include "linksetup/SecretLogDlg.h"
#include "linksetup/SetupKov.h"
#include "common/testsupport/kov_test_frames.h"
#include "platform/serial/serial.h"
#include "platform/testkit/testkit.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/uihost.h"
#include "sim/controller/sim_process.h"

namespace {

namespace fs = std::filesystem;
using ktest::PumpUntil;
using kovtest::Neg;

std::string Config() {
  return "Kov,0\r\nKov,\r\nKov1,NONE,CD-K1,NONE,NONE,NONE,NONE,NONE,NONE,NONE,NONE,NONE,NONE,\r\n"
         "Kov2,\r\nKov3,\r\nKov4,\r\nComPort,COM5,BaudRate,9600\r\n";
}

class KovexWithModule : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::current_path(dir_.path());
    ASSERT_TRUE(sim_.Start(KOVSIM_PROGRAM, {"--pty"}));
    ::setenv("KELDRA_COM5", sim_.DevicePath().c_str(), 1);
    ktest::WriteFile(dir_ / "Config.csv", Config());
  }
  void TearDown() override {
    ::unsetenv("KELDRA_COM5");
    sim_.Stop();
  }
  ktest::TempDir dir_;
  zornsim::SimProcess sim_;
};

TEST_F(KovexWithModule, TheDialogOpensThePortAndDecodesWhatTheModuleSends) {
  CKovexDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_KOVEX_DIALOG));
  EXPECT_NE(dlg.m_pLogDlg->GetLogText().Find(L"ComPort Open is Success "), -1);
  CCDView* panel = dlg.m_pPanel[0][1];
  // A status answer of 10 bytes: two module frames.
  ASSERT_EQ(sim_.Command("device 0 1 FE 08 10 00 21 00 2A 00 00 00"), "ok");
  ASSERT_EQ(sim_.Command("answer 0 1"), "ok");
  ASSERT_TRUE(PumpUntil([&] { return panel->m_nStatusCount == 1; }, 5000));
  EXPECT_EQ(panel->m_Status.b[7], 1);   // repeat
  EXPECT_EQ(panel->m_Status.b[11], 1);  // playing
  EXPECT_EQ(panel->m_Status.Word(12), 0x2A);
  // A key command written to the port: the module's device answers it.
  CCDHelper keys;
  CKovHelper frames;
  ASSERT_TRUE(keys.MakeKeyCommand(0, 0, KOV_KIND_CDK1));
  frames.SendKeyCommand(0, keys.m_Command, 1);
  ASSERT_EQ(sim_.Command("device 0 1 FE 05 10 00 01 00 63"), "ok");
  ASSERT_TRUE(dlg.m_Comm.WriteFrame(frames.GetFrame()));
  ASSERT_TRUE(PumpUntil([&] { return panel->m_nStatusCount == 2; }, 5000));
  EXPECT_EQ(panel->m_Status.Word(12), 0x63);
  EXPECT_EQ(sim_.Command("last 0 1").substr(51, 14), "FE 03 10 20 31");
  EXPECT_EQ(sim_.Command("status"), "frames 1 bad 0 answers 2");
  dlg.DestroyWindow();
}

// The bytes of the simulator's "last" reply (hex pairs separated by blanks).
std::vector<BYTE> HexBytes(const std::string& hex) {
  std::vector<BYTE> bytes;
  for (std::size_t at = 0; at + 1 < hex.size(); at += 3) bytes.push_back(static_cast<BYTE>(std::stoi(hex.substr(at, 2), nullptr, 16)));
  return bytes;
}

TEST_F(KovexWithModule, APanelKeyAndAnEditedUserCommandReachTheModule) {
  ktest::WriteFile(dir_ / "Config.csv", "Kov,0\r\nKov,\r\nKov1,NONE,CD-K1,USER1,NONE,NONE,NONE,NONE,NONE,NONE,NONE,NONE,NONE,\r\n"
                                        "Kov2,\r\nKov3,\r\nKov4,\r\nComPort,COM5,BaudRate,9600\r\n");
  ktest::UiDriver ui;
  CKovexDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_KOVEX_DIALOG));
  dlg.ShowWindow(SW_SHOW);
  ui.Pump();
  auto click = [&](CWnd* wnd, CPoint point) {
    ui.Click(wnd->m_hWnd, point);
    ui.Pump();
  };
  // The CD player's random key: the module takes its frame, which the traffic log shows.
  CCDView* cd = dlg.m_pPanel[0][1];
  click(cd, cd->ControlRect(CCDView::kRandom).CenterPoint());
  ASSERT_TRUE(PumpUntil([&] { return sim_.Command("status") == "frames 1 bad 0 answers 0"; }, 5000));
  const std::vector<BYTE> random = HexBytes(sim_.Command("last 0 1"));
  ASSERT_EQ(random.size(), 24u);
  EXPECT_EQ(std::vector<BYTE>(random.begin() + 15, random.end()),
            (std::vector<BYTE>{0x01, 0x00, 0xFE, 0x03, 0x10, 0x28, 0x39, Neg(0x01 + 0xFE + 0x03 + 0x10 + 0x28 + 0x39), 0x5D}));
  EXPECT_NE(dlg.m_pLogDlg->GetLogText().Find(kov::FrameText(random.data(), 24) + L"\r\n"), -1);
  // A user command typed in the editor and sent by the user device's first key: byte for byte.
  ui.OnModal([&](const kui::ModalInfo& info) {
    if (info.messageBox) return IDOK;
    const wchar_t* bytes[4] = {L"0a", L"ff", L"7e", L"5c"};
    for (int c = 0; c < 4; ++c) ::SetWindowText(::GetDlgItem(info.hwnd, CDialog_User_Setup::ByteBoxId(c, 0)), bytes[c]);
    ui.Click(::GetDlgItem(info.hwnd, IDOK));
    return ktest::UiDriver::kLetRun;
  });
  click(&dlg, CPoint(100, 48));  // the setup button
  ui.Click(::GetDlgItem(dlg.m_pSetupDlg->m_hWnd, IDC_SETUP_USER_COMMAND));
  ui.Pump();
  ASSERT_EQ(dlg.m_UserCmd[0], (std::vector<BYTE>{0x0A, 0xFF, 0x7E, 0x5C}));
  CCDView* user = dlg.m_pPanel[0][2];
  click(user, user->ControlRect(0).CenterPoint());
  ASSERT_TRUE(PumpUntil([&] { return sim_.Command("status") == "frames 2 bad 0 answers 0"; }, 5000));
  const std::vector<BYTE> sent = HexBytes(sim_.Command("last 0 2"));
  ASSERT_EQ(sent.size(), 24u);
  EXPECT_EQ(sent[8], 4);
  EXPECT_EQ(std::vector<BYTE>(sent.begin() + 17, sent.begin() + 21), (std::vector<BYTE>{0x0A, 0xFF, 0x7E, 0x5C}));
  dlg.DestroyWindow();
}

TEST_F(KovexWithModule, TheProgramHoldsThePortAndClosesWhenTheConsoleAsks) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(KOVEX_PROGRAM, KOVEX_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  // Its window is found by its title, as the console finds it.
  HWND tool = nullptr;
  EXPECT_TRUE(PumpUntil([&] { return (tool = ::FindWindow(nullptr, L"Kov")) != nullptr; }, 10000));
  // It opens the module port (seen from outside: a descriptor of the process on the device) and
  // holds it: nobody else can open it.
  auto holdsPort = [&] {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
      if (fs::read_symlink(fd.path(), ec) == sim_.DevicePath()) return true;
    return false;
  };
  // The descriptor shows before the port is made exclusive: the test waits for the exclusive
  // lock itself (the process's lock on the device's inode in /proc/locks), without probing the
  // port, which could take the lock from the tool.
  auto locksPort = [&] {
    struct stat st {};
    if (::stat(sim_.DevicePath().c_str(), &st) != 0) return false;
    std::ifstream locks("/proc/locks");
    const std::string inode = ":" + std::to_string(st.st_ino);
    for (std::string line; std::getline(locks, line);) {
      std::istringstream in(line);
      std::string number, kind, mode, access, owner, id;
      if (!(in >> number >> kind >> mode >> access >> owner >> id)) continue;
      if (kind == "FLOCK" && owner == std::to_string(pid) && id.size() > inode.size() &&
          id.compare(id.size() - inode.size(), inode.size(), inode) == 0)
        return true;
    }
    return false;
  };
  EXPECT_TRUE(PumpUntil([&] { return holdsPort() && locksPort(); }, 10000));
  kserial::SerialPort other;
  EXPECT_FALSE(other.OpenPath(sim_.DevicePath()));
  // The console's shut-down closes it through the window title registry; the console's close
  // request does not save Config.csv.
  ASSERT_NE(tool, nullptr);
  ::PostMessage(tool, WM_CLOSE, 0, 0);
  EXPECT_EQ(ktest::WaitChildExit(pid, 10000), 0);
  EXPECT_EQ(ktest::ReadFile(dir_ / "Config.csv"), Config());
  EXPECT_EQ(::FindWindow(nullptr, L"Kov"), nullptr);
  EXPECT_TRUE(other.OpenPath(sim_.DevicePath()));  // the port is free again
}

}  // namespace
