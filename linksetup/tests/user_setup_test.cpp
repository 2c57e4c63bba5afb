// The user command editor driven as a person would: the boxes show the commands handed in,
// typed bytes are validated on "Save" (reserved frame bytes and bad hex named by command and
// column, the dialog staying open), and only "Save" hands the device name and commands back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "linksetup/Dialog_User_Setup.h"
#include "linksetup/KovMsg.h"
#include "platform/testkit/testkit.h"
#include "platform/testkit/ui_driver.h"

namespace {

using Bytes = std::vector<BYTE>;

class UserCommandEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    CDialog_User_Setup::RegisterTemplate();
    ksys::SetClock(&clock_);
    ui_ = std::make_unique<ktest::UiDriver>(&clock_);
  }
  void TearDown() override {
    ui_.reset();
    ksys::SetClock(nullptr);
  }
  // Replaces the text of a box by typing (an empty text deletes it).
  void Fill(HWND dlg, int id, const CString& text) {
    HWND box = ::GetDlgItem(dlg, id);
    ASSERT_NE(box, nullptr);
    ui_->Click(box);
    ::SendMessage(box, EM_SETSEL, 0, -1);
    if (text.IsEmpty())
      ui_->Key(VK_DELETE);
    else
      ui_->Type(text);
    ui_->Pump();
  }
  void FillByte(HWND dlg, int command, int column, const CString& text) {  // numbered from 1
    Fill(dlg, CDialog_User_Setup::ByteBoxId(column - 1, command - 1), text);
  }
  static CString Text(HWND dlg, int id) {
    wchar_t buf[64] = {};
    ::GetWindowText(::GetDlgItem(dlg, id), buf, 64);
    return buf;
  }
  static CString ByteText(HWND dlg, int command, int column) {
    return Text(dlg, CDialog_User_Setup::ByteBoxId(column - 1, command - 1));
  }
  // Runs the editor: drive(dialog) fills it and presses its buttons; message boxes are answered
  // with OK and recorded.
  int Run(CDialog_User_Setup& dlg, const std::function<void(HWND)>& drive) {
    ui_->OnModal([&](const kui::ModalInfo& info) {
      if (info.messageBox) return IDOK;
      ui_->Pump();
      drive(info.hwnd);
      return ktest::UiDriver::kLetRun;
    });
    return static_cast<int>(dlg.DoModal());
  }
  std::vector<ktest::ModalRecord> Messages() const {
    std::vector<ktest::ModalRecord> out;
    for (const auto& r : ui_->Shown())
      if (r.messageBox) out.push_back(r);
    return out;
  }
  void Press(HWND dlg, int id) {
    ui_->Click(::GetDlgItem(dlg, id));
    ui_->Pump();
  }

  ksys::ManualClock clock_{SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}};
  std::unique_ptr<ktest::UiDriver> ui_;
};

TEST(UserCommandBoxes, IdsFollowTheEditorsLayout) {
  EXPECT_EQ(CDialog_User_Setup::ByteBoxId(0, 0), 1009);
  EXPECT_EQ(CDialog_User_Setup::ByteBoxId(1, 0), 1021);
  EXPECT_EQ(CDialog_User_Setup::ByteBoxId(4, 0), 1024);
  EXPECT_EQ(CDialog_User_Setup::ByteBoxId(0, 1), 1026);
  EXPECT_EQ(CDialog_User_Setup::ByteBoxId(4, 1), 1030);
  EXPECT_EQ(CDialog_User_Setup::ByteBoxId(0, 9), 1066);
  EXPECT_EQ(CDialog_User_Setup::ByteBoxId(4, 9), 1070);
}

TEST_F(UserCommandEditor, ShowsTheCommandsAndSavesWhatTheBoxesHold) {
  CDialog_User_Setup dlg;
  dlg.m_strDevice = L"Amp";
  dlg.m_Cmd[0] = {0x01, 0xAB};
  dlg.m_Cmd[2] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70};  // more than the five boxes
  dlg.m_Cmd[9] = {0xFE};
  const int result = Run(dlg, [&](HWND h) {
    wchar_t title[64] = {};
    ::GetWindowText(h, title, 64);
    EXPECT_EQ(CString(title), CString(L"User Define Command"));
    EXPECT_EQ(Text(h, IDC_USER_DEVICE), CString(L"Amp"));
    EXPECT_EQ(ByteText(h, 1, 1), CString(L"01"));
    EXPECT_EQ(ByteText(h, 1, 2), CString(L"ab"));
    EXPECT_EQ(ByteText(h, 1, 3), CString(L""));
    EXPECT_EQ(ByteText(h, 3, 5), CString(L"50"));
    EXPECT_EQ(ByteText(h, 10, 1), CString(L"fe"));
    // Command 1: 0A ff 7e in the first three boxes; a third typed character is refused.
    FillByte(h, 1, 1, L"0A");
    FillByte(h, 1, 2, L"ff");
    FillByte(h, 1, 3, L"7e9");
    EXPECT_EQ(ByteText(h, 1, 3), CString(L"7e"));
    // Command 2: columns 2 and 5 only; 5c is no reserved byte.
    FillByte(h, 2, 2, L"5c");
    FillByte(h, 2, 5, L"C3");
    // Command 10 emptied.
    FillByte(h, 10, 1, L"");
    Fill(h, IDC_USER_DEVICE, L"Mixer");
    Press(h, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dlg.m_strDevice, CString(L"Mixer"));
  EXPECT_EQ(dlg.m_Cmd[0], (Bytes{0x0A, 0xFF, 0x7E}));
  EXPECT_EQ(dlg.m_Cmd[1], (Bytes{0x5C, 0xC3}));
  EXPECT_EQ(dlg.m_Cmd[2], (Bytes{0x10, 0x20, 0x30, 0x40, 0x50}));  // only what was shown
  EXPECT_TRUE(dlg.m_Cmd[3].empty());
  EXPECT_TRUE(dlg.m_Cmd[9].empty());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(UserCommandEditor, AFaultyBoxIsNamedAndTheDialogStaysOpen) {
  struct Case {
    int command, column;
    const wchar_t* text;
    const wchar_t* message;
    UINT icon;
  };
  const Case cases[] = {
      {4, 2, L"5B", L"Command:4, Column:2 \n\r Reserved words", MB_ICONINFORMATION},
      {1, 1, L"5d", L"Command:1, Column:1 \n\r Reserved words", MB_ICONINFORMATION},
      {10, 1, L"g1", L"Command:10, Column:1 \n\r Incorrect Hex Value", MB_ICONERROR},
      {6, 5, L"7", L"Command:6, Column:5 \n\r Incorrect Hex Value", MB_ICONERROR},
      {2, 3, L"a ", L"Command:2, Column:3 \n\r Incorrect Hex Value", MB_ICONERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ui_->ClearShown();
    CDialog_User_Setup dlg;
    dlg.m_strDevice = L"Amp";
    dlg.m_Cmd[0] = {0x11};
    bool openAfterSave = false;
    const int result = Run(dlg, [&](HWND h) {
      FillByte(h, 8, 1, L"12");  // a valid box after the faulty one does not matter
      FillByte(h, c.command, c.column, c.text);
      Fill(h, IDC_USER_DEVICE, L"Other");
      Press(h, IDOK);
      openAfterSave = ::IsWindow(h) && ::IsWindowVisible(h);
      Press(h, IDCANCEL);
    });
    EXPECT_TRUE(openAfterSave);
    EXPECT_EQ(result, IDCANCEL);
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(std::wstring(messages[0].text.GetString()), std::wstring(c.message));
    EXPECT_EQ(messages[0].type & (MB_ICONINFORMATION | MB_ICONERROR), c.icon);
    EXPECT_EQ(dlg.m_strDevice, CString(L"Amp"));  // the name is taken only on a whole save
  }
}

TEST_F(UserCommandEditor, CancelHandsNothingBack) {
  CDialog_User_Setup dlg;
  dlg.m_strDevice = L"Amp";
  dlg.m_Cmd[0] = {0x11, 0x22};
  const int result = Run(dlg, [&](HWND h) {
    FillByte(h, 1, 1, L"99");
    Fill(h, IDC_USER_DEVICE, L"Other");
    Press(h, IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(dlg.m_strDevice, CString(L"Amp"));
  EXPECT_EQ(dlg.m_Cmd[0], (Bytes{0x11, 0x22}));
}

}  // namespace
