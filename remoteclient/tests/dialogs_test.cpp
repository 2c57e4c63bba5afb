// The question and the message box of the client driven as a person would, on skin pictures of
// known colours, and the language texts they show.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/base/codepage.h"
#include "platform/gdi/bmp.h"
#include "platform/gdi/surface.h"
#include "platform/profile/profile.h"
#include "platform/sys/clock.h"
#include "platform/testkit/testkit.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/uihost.h"
#include "remoteclient/Dlg_StopOnAir.h"
#include "remoteclient/ImgContainer.h"
#include "remoteclient/LanguageText.h"
#include "remoteclient/Message_Dlg.h"
#include "remoteclient/SystemConfig.h"

namespace {

namespace fs = std::filesystem;

constexpr COLORREF kBack = RGB(210, 230, 230), kBox = RGB(230, 230, 210), kYesUp = RGB(0, 0, 150),
                   kYesDown = RGB(0, 0, 90), kNoUp = RGB(150, 150, 0), kNoDown = RGB(90, 90, 0),
                   kOkUp = RGB(0, 150, 0), kOkDown = RGB(0, 90, 0);

class ClientDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::current_path(dir_.path());
    const fs::path skin = dir_ / "Monitor_img";
    fs::create_directories(skin);
    auto put = [&](const char* name, int w, int h, COLORREF c) {
      ASSERT_TRUE(kgdi::WriteBmpFile(kgdi::Surface(w, h, kgdi::ToPixel(c)), (skin / name).string()));
    };
    put("msg_bg_onair.bmp", 327, 169, kBack);
    put("msg_bg.bmp", 326, 262, kBox);
    put("btn_popup_submit_0.bmp", 81, 26, kYesUp);
    put("btn_popup_submit_1.bmp", 81, 26, kYesDown);
    put("btn_popup_cancel_0.bmp", 81, 26, kNoUp);
    put("btn_popup_cancel_1.bmp", 81, 26, kNoDown);
    put("btn_manager_08_0.bmp", 82, 26, kOkUp);
    put("btn_manager_08_1.bmp", 82, 26, kOkDown);
    g_ImgContainer.LoadAll();
    ksys::SetClock(&clock_);
    ui_ = std::make_unique<ktest::UiDriver>(&clock_);
  }
  void TearDown() override {
    ui_.reset();
    ksys::SetClock(nullptr);
    g_ImgContainer.UnloadAll();
    g_SystemConfig.m_nLanguage = 0;
  }
  static COLORREF Pixel(HWND h, int x, int y) { return kui::GetWindowSurface(h)->GetColor(x, y); }
  static int DarkPixels(HWND h, const CRect& r) {
    auto s = kui::GetWindowSurface(h);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += GetRValue(s->GetColor(x, y)) < 100 && GetBValue(s->GetColor(x, y)) < 100;
    return n;
  }
  CPoint At(HWND h, int x, int y) { return ktest::UiDriver::ToScreen(h, CPoint(x, y)); }

  ktest::TempDir dir_;
  ksys::ManualClock clock_{SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}};
  std::unique_ptr<ktest::UiDriver> ui_;
};

TEST_F(ClientDialogs, QuestionAnswersAtTheReleaseOfItsPressedButton) {
  struct Case {
    CPoint press, release;
    int answer;
  } cases[] = {
      {{99, 137}, {99, 137}, IDOK},       // Yes
      {{99, 137}, {300, 20}, IDOK},       // Yes, let go elsewhere
      {{231, 137}, {231, 137}, IDCANCEL}, // No
      {{231, 137}, {10, 160}, IDCANCEL},  // No, let go elsewhere
  };
  for (const Case& c : cases) {
    ui_->OnModal([&](const kui::ModalInfo& info) {
      HWND h = info.hwnd;
      ui_->Pump();
      CRect rc;
      ::GetWindowRect(h, &rc);
      EXPECT_EQ(rc.Size(), CSize(327, 169));
      EXPECT_EQ(Pixel(h, 2, 2), kBack);
      EXPECT_EQ(Pixel(h, 65, 130), kYesUp);
      EXPECT_EQ(Pixel(h, 200, 130), kNoUp);
      ui_->Press(At(h, c.press.x, c.press.y));
      EXPECT_EQ(Pixel(h, c.press.x, c.press.y), c.answer == IDOK ? kYesDown : kNoDown);
      ui_->Release(At(h, c.release.x, c.release.y));
      return ktest::UiDriver::kLetRun;
    });
    CDlg_StopOnAir question;
    question.m_strLine[0] = L"Log out?";
    EXPECT_EQ(question.DoModal(), c.answer);
    EXPECT_EQ(question.m_nArmed, -1);
  }
}

TEST_F(ClientDialogs, QuestionLinesAndDraggingByItsFace) {
  // Two-line mode with an empty second line: the first line in the upper rectangle only.
  ui_->OnModal([&](const kui::ModalInfo& info) {
    HWND h = info.hwnd;
    ui_->Pump();
    EXPECT_GT(DarkPixels(h, CRect(40, 55, 290, 85)), 0);
    EXPECT_EQ(DarkPixels(h, CRect(40, 88, 290, 118)), 0);
    EXPECT_EQ(info.text, CString(L"Close the program?\n"));
    // A press on the face moves the box and answers nothing.
    CRect before;
    ::GetWindowRect(h, &before);
    ui_->Drag(At(h, 20, 20), At(h, 60, 50));
    ui_->Pump();
    CRect after;
    ::GetWindowRect(h, &after);
    EXPECT_EQ(after.left - before.left, 40);
    EXPECT_EQ(after.top - before.top, 30);
    EXPECT_TRUE(::IsWindow(h));
    ui_->Click(At(h, 231, 137));
    return ktest::UiDriver::kLetRun;
  });
  CDlg_StopOnAir question;
  question.m_strLine[0] = L"Close the program?";
  question.m_nLines = 2;
  EXPECT_EQ(question.DoModal(), IDCANCEL);
}

TEST_F(ClientDialogs, MessageBoxShowsTheLockTextAndClosesWithItsButton) {
  ktest::WriteFile(dir_ / "Language.ini", ktest::Utf16Le("[Lan]\r\nType=ENG\r\n[ENG]\r\n31=The console is locked.\r\n"));
  kprofile::FlushCache();
  g_SystemConfig.m_strLanguageFile = CString(kbase::Utf8ToWide((dir_ / "Language.ini").string()));
  ReadLanguageChoice();
  ui_->OnModal([&](const kui::ModalInfo& info) {
    HWND h = info.hwnd;
    ui_->Pump();
    EXPECT_EQ(info.text, CString(L"The console is locked."));
    EXPECT_EQ(Pixel(h, 5, 5), kBox);
    ui_->Press(At(h, 263, 223));
    EXPECT_EQ(Pixel(h, 230, 215), kOkDown);
    ui_->Release(At(h, 263, 223));
    return ktest::UiDriver::kLetRun;
  });
  EXPECT_EQ(kclient::ShowMessage(GetLanguageText(31, kLockTextChars)), IDOK);
}

// Long texts wrap inside the client's boxes, which grow, with their buttons, when the texts need
// more room than they have.
TEST_F(ClientDialogs, LongTextsWrapInsideTheBoxesWhichGrowWhenNeeded) {
  CString text;
  for (int i = 0; i < 6; ++i) text += L"Some zones were not switched on: their output already plays four other sources. ";
  struct Box {
    int height, left, right;  // the box's own height; its text between left and right
    CPoint button;            // where its OK or No button lies before the box grows
    COLORREF buttonColour;
  };
  // The box open: grown, its text between its sides, its button moved down and then pressed.
  auto expectGrown = [&](const Box& b) {
    ui_->OnModal([&, b](const kui::ModalInfo& info) {
      HWND h = info.hwnd;
      ui_->Pump();
      CRect rc;
      ::GetClientRect(h, &rc);
      const int grow = rc.Height() - b.height;
      EXPECT_GT(grow, 0);
      EXPECT_EQ(DarkPixels(h, CRect(0, 0, b.left, rc.Height())), 0);
      EXPECT_EQ(DarkPixels(h, CRect(b.right, 0, rc.Width(), rc.Height())), 0);
      EXPECT_EQ(Pixel(h, b.button.x, b.button.y + grow), b.buttonColour);
      ui_->Click(At(h, b.button.x, b.button.y + grow));
      return ktest::UiDriver::kLetRun;
    });
  };
  expectGrown({262, 18, 310, CPoint(263, 223), kOkUp});
  EXPECT_EQ(kclient::ShowMessage(text), IDOK);
  expectGrown({169, 38, 292, CPoint(231, 137), kNoUp});
  CDlg_StopOnAir question;
  question.m_strLine[0] = text;
  EXPECT_EQ(question.DoModal(), IDCANCEL);
}

TEST_F(ClientDialogs, LanguageTextsByChoiceAndLength) {
  const std::string long120(120, 'x');
  const fs::path file = dir_ / "Language.ini";
  g_SystemConfig.m_strLanguageFile = CString(kbase::Utf8ToWide(file.string()));
  struct Case {
    const char* type;  // null: no file at all
    int language;
    const char* text28;
  } cases[] = {{nullptr, 0, nullptr}, {"ENG", 1, "Log out?"}, {"KOR", 0, "K28"}, {"eng", 0, "K28"}, {"", 0, "K28"},
               {"Other", 0, "K28"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type ? c.type : "(no file)");
    fs::remove(file);
    if (c.type)
      ktest::WriteFile(file, ktest::Utf16Le(std::string("[Lan]\r\nType=") + c.type + "\r\n[KOR]\r\n28=K28\r\n31=" + long120 +
                                            "\r\n[ENG]\r\n28=Log out?\r\n"));
    kprofile::FlushCache();
    g_SystemConfig.m_nLanguage = 0;
    ReadLanguageChoice();
    EXPECT_EQ(g_SystemConfig.m_nLanguage, c.language);
    // Text 28 from the file; a number the file (or a missing file) lacks reads as the text the
    // client ships with, cut as a file's text would be; a number no file holds is empty.
    const CString shipped28(ShippedLanguageText(28, c.language == 1)), shipped29(ShippedLanguageText(29, c.language == 1));
    ASSERT_GT(shipped29.GetLength(), 4);
    EXPECT_EQ(GetLanguageText(28), c.type ? CString(kbase::Utf8ToWide(c.text28)) : shipped28);
    EXPECT_EQ(GetLanguageText(29), shipped29);
    EXPECT_EQ(GetLanguageText(29, 5), shipped29.Left(4));
    EXPECT_TRUE(GetLanguageText(99999).IsEmpty());
    if (c.type && c.language == 0) {
      EXPECT_EQ(GetLanguageText(31).GetLength(), 99);  // cut to the 100-character buffer
      EXPECT_EQ(GetLanguageText(31, kLockTextChars).GetLength(), 49);
    }
  }
}

}  // namespace
