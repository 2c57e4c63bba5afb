// The skinned message box, confirmation box and yes/no question: answers by click, Enter and
// Escape, a press completed by a release elsewhere in the box, moving a box by its body, their
// size, placement and look, and texts taken from the language file by number.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/shell/Dlg_StopOnAir.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "console/shell/tests/skin_test_pictures.h"
#include "platform/sys/clock.h"
#include "platform/testkit/ui_driver.h"

namespace {

// Every picture gets one flat colour of its own, so reading a single pixel tells which picture is
// drawn there and whether a button is up or pressed.
constexpr COLORREF kBack = RGB(230, 230, 210), kBackOnAir = RGB(210, 230, 230);
constexpr COLORREF kOkUp = RGB(0, 150, 0), kOkDown = RGB(0, 90, 0), kSaveUp = RGB(150, 0, 150),
                   kSaveDown = RGB(90, 0, 90), kYesUp = RGB(0, 0, 150), kYesDown = RGB(0, 0, 90),
                   kNoUp = RGB(150, 150, 0), kNoDown = RGB(90, 90, 0), kAltUp = RGB(0, 150, 150),
                   kAltDown = RGB(0, 90, 90);

// Selects the dialog class Run builds: Message is CMessage_Dlg, Confirm is CMssage_Dlg (one letter
// less) and Question is CDlg_StopOnAir.
enum class Kind { Message, Confirm, Question };
enum class Action { ClickFirst, ClickSecond, Enter, Escape };

// Gives each test a hand-set clock, a driver that plays the user, a language file in a temporary
// folder and flat-coloured pictures in the global image container. Most of this is global state,
// so what SetUp sets must be put right for every test anew.
class SkinMessageBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    ksys::SetClock(&clock_);
    // The driver works on the same clock object that was just installed for the program, so the
    // two cannot disagree about the time.
    ui_ = std::make_unique<ktest::UiDriver>(&clock_);
    auto lang = dir_ / "INI" / "Language.QXF";
    // Text 5 is left out of the Korean section on purpose: the language test needs a number that
    // one language has and the other lacks.
    ktest::WriteFile(lang, ktest::Utf16Le("[KOR]\r\n3=콘솔이 잠겨 있습니다.\r\n4=로그인 하십시오.\r\n"
                                          "[ENG]\r\n3=The console is locked.\r\n4=Please log in.\r\n"
                                          "5=Do you want to exit?\r\n"));
    g_INIManager.SetFilePath(22, CString(kbase::Utf8ToWide(lang.string())));
    g_GrolbalControl.m_bEnglish = 1;
    auto& s = g_ImgContainer;
    // The boxes take their size from these backgrounds, so 326 x 262 and 327 x 169 come back in
    // the size and placement checks below. Changing them here shifts every expected coordinate.
    pictures_.Set(s.m_Bmp_Popup_msg_bg, 326, 262, kBack);
    pictures_.Set(s.m_Bmp_Popup_msg_bg_onair, 327, 169, kBackOnAir);
    // Index 0 is the button at rest and index 1 the button held down; the other button pictures
    // follow the same pairing.
    pictures_.Set(s.m_Bmp_Scheduler_btn_manager_08[0], 82, 26, kOkUp);
    pictures_.Set(s.m_Bmp_Scheduler_btn_manager_08[1], 82, 26, kOkDown);
    pictures_.Set(s.m_Bmp_Scheduler_btn_manager_save[0], 82, 26, kSaveUp);
    pictures_.Set(s.m_Bmp_Scheduler_btn_manager_save[1], 82, 26, kSaveDown);
    pictures_.Set(s.m_Bmp_Popup_btn_popup_submit[0], 81, 26, kYesUp);
    pictures_.Set(s.m_Bmp_Popup_btn_popup_submit[1], 81, 26, kYesDown);
    // The second pair of this array is the alternative first button of the confirmation box, drawn
    // when m_bAltOkImage is set.
    pictures_.Set(s.m_Bmp_Popup_btn_popup_submit[2], 82, 26, kAltUp);
    pictures_.Set(s.m_Bmp_Popup_btn_popup_submit[3], 82, 26, kAltDown);
    pictures_.Set(s.m_Bmp_Popup_btn_popup_cancel[0], 81, 26, kNoUp);
    pictures_.Set(s.m_Bmp_Popup_btn_popup_cancel[1], 81, 26, kNoDown);
  }
  // Undoes SetUp's global settings. The driver goes before the clock is uninstalled because it was
  // built with the clock's address, and the clock must be uninstalled before the fixture destroys
  // it.
  void TearDown() override {
    g_INIManager.SetFilePath(22, CString());
    g_GrolbalControl.m_bEnglish = 0;
    ui_.reset();
    ksys::SetClock(nullptr);
  }

  // Runs the box with the handler driving it; returns DoModal's answer.
  INT_PTR Run(Kind kind, const std::function<void(const kui::ModalInfo&)>& drive) {
    // The handler is called from inside DoModal, while the box is up. It can therefore hold drive
    // by reference: DoModal returns before Run does.
    ui_->OnModal([&](const kui::ModalInfo& info) {
      drive(info);
      // kLetRun leaves the ending to the box itself, so DoModal's result comes from the click or
      // key that drive made. A handler that returns IDOK or IDCANCEL instead ends the box with
      // that answer, as some tests below do.
      return ktest::UiDriver::kLetRun;
    });
    switch (kind) {
      case Kind::Message: {
        CMessage_Dlg dlg;
        dlg.m_strLine1 = GetLanguageText(3);
        dlg.m_strLine2 = GetLanguageText(4);
        return dlg.DoModal();
      }
      case Kind::Confirm: {
        CMssage_Dlg dlg;
        dlg.m_strLine1 = GetLanguageText(3);
        dlg.m_strLine2 = GetLanguageText(4);
        return dlg.DoModal();
      }
      case Kind::Question: {
        CDlg_StopOnAir dlg;
        dlg.m_nLineMode = 2;
        dlg.m_strText[0] = GetLanguageText(3);
        dlg.m_strText[1] = GetLanguageText(4);
        return dlg.DoModal();
      }
    }
    // Reached only with a value outside the enumeration; -1 is neither IDOK nor IDCANCEL, so no
    // answer check can take it for a real one.
    return -1;
  }

  // Reads what has already been painted, so callers pump the messages once before the first look
  // at a box.
  static COLORREF Pixel(HWND h, int x, int y) { return kui::GetWindowSurface(h)->GetColor(x, y); }
  // Pixels of the text colour (dark, on the light test backgrounds) in the rectangle.
  static int DarkPixels(HWND h, const CRect& r) {
    // Only the red part is compared. Backgrounds with red 200 to 230 do not count, but a button
    // such as kOkUp with red 0 does, so a rectangle meant for text must keep clear of the buttons.
    // Its right and bottom edges are not included.
    auto s = kui::GetWindowSurface(h);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (GetRValue(s->GetColor(x, y)) < 100) ++n;
    return n;
  }

  // In SYSTEMTIME the third field is the day of the week and the fourth the day of the month. The
  // clock is declared before the driver so that it is also destroyed after it.
  ksys::ManualClock clock_{SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}};
  std::unique_ptr<ktest::UiDriver> ui_;
  ktest::TempDir dir_;
  // Built from the path of dir_, which must therefore stay declared above it.
  skintest::Pictures pictures_{dir_.path()};
};

TEST_F(SkinMessageBoxes, AnswersByClickEnterAndEscape) {
  constexpr int kOpen = -1;  // Escape left the box open (closed afterwards with its first button)
  struct Case {
    Kind kind;
    Action action;
    int expect;
  } cases[] = {
      {Kind::Message, Action::ClickFirst, IDOK},      {Kind::Message, Action::Enter, IDOK},
      {Kind::Message, Action::Escape, kOpen},         {Kind::Confirm, Action::ClickFirst, IDOK},
      {Kind::Confirm, Action::ClickSecond, IDCANCEL}, {Kind::Confirm, Action::Enter, IDOK},
      {Kind::Confirm, Action::Escape, kOpen},         {Kind::Question, Action::ClickFirst, IDOK},
      {Kind::Question, Action::ClickSecond, IDCANCEL}, {Kind::Question, Action::Enter, IDOK},
      {Kind::Question, Action::Escape, IDCANCEL},
  };
  for (const Case& c : cases) {
    // Kind in the tens and action in the units: 12 is the confirmation box with Enter, 23 the
    // question with Escape.
    SCOPED_TRACE(static_cast<int>(c.kind) * 10 + static_cast<int>(c.action));
    // The message box's only button sits where the confirmation box has its second one, at (263,
    // 223). The same click thus answers IDOK in the one and IDCANCEL in the other.
    CPoint first = c.kind == Kind::Question ? CPoint(99, 137) : c.kind == Kind::Confirm ? CPoint(163, 223) : CPoint(263, 223);
    CPoint second = c.kind == Kind::Question ? CPoint(231, 137) : CPoint(263, 223);
    bool leftOpen = false;
    // The driver keeps a record of the boxes shown; without clearing it, the count of one below
    // would fail from the second case on.
    ui_->ClearShown();
    INT_PTR got = Run(c.kind, [&](const kui::ModalInfo& info) {
      switch (c.action) {
        case Action::ClickFirst: ui_->Click(info.hwnd, first); break;
        case Action::ClickSecond: ui_->Click(info.hwnd, second); break;
        case Action::Enter: ui_->Key(VK_RETURN); break;
        case Action::Escape: ui_->Key(VK_ESCAPE); break;
      }
      // An answered box is no longer visible. One that ignored Escape still is, and has to be
      // clicked away here or DoModal would not return.
      if (::IsWindowVisible(info.hwnd)) {
        leftOpen = true;
        ui_->Click(info.hwnd, first);
      }
    });
    EXPECT_EQ(leftOpen, c.expect == kOpen);
    // For a box that stayed open, the answer is that of the clean-up click on the first button,
    // hence IDOK; leftOpen is what tells it from a box Escape had closed.
    EXPECT_EQ(got, c.expect == kOpen ? IDOK : c.expect);
    ASSERT_EQ(ui_->Shown().size(), 1u);
    EXPECT_EQ(ui_->Shown()[0].text, CString(L"The console is locked.\nPlease log in."));
  }
}

TEST_F(SkinMessageBoxes, TextsComeFromTheLanguageOfTheLanguageFlag) {
  g_GrolbalControl.m_bEnglish = 0;
  EXPECT_EQ(GetLanguageText(3), CString(L"콘솔이 잠겨 있습니다."));
  // Missing in this language of the installation's file: the text the console ships with.
  EXPECT_EQ(GetLanguageText(5), CString(ShippedLanguageText(5, false)));
  // Guards the comparison above, which two empty strings would also satisfy.
  EXPECT_FALSE(GetLanguageText(5).IsEmpty());
  g_GrolbalControl.m_bEnglish = 1;
  EXPECT_EQ(GetLanguageText(5), CString(L"Do you want to exit?"));
  EXPECT_EQ(GetLanguageText(99999), CString());  // in no file
}

TEST_F(SkinMessageBoxes, MessageBoxLookPressedButtonAndReleaseElsewhere) {
  // The second line depends on the first: with an empty first line, the second case expects no
  // text in either place although line2 is set.
  struct Case {
    CString line1, line2;
    bool multi;
    int line1Dark, line2Dark;  // 1: some text expected, 0: none
  } cases[] = {{L"First line", L"Second line", false, 1, 1},
               {L"", L"Second line", false, 0, 0},
               {L"Only one", L"", false, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(kbase::WideToUtf8((c.line1 + L"|" + c.line2).GetString()));
    ui_->OnModal([&](const kui::ModalInfo& info) {
      HWND h = info.hwnd;
      ui_->Pump();  // the first paint
      CRect rc;
      ::GetWindowRect(h, &rc);
      // The position follows from a 1280 x 768 screen: (1280 - 326) / 2 = 477 and (768 - 262) / 2
      // = 253.
      EXPECT_EQ(rc, CRect(477, 253, 477 + 326, 253 + 262));  // centred on the screen
      EXPECT_EQ(Pixel(h, 5, 5), kBack);
      EXPECT_EQ(Pixel(h, 230, 215), kOkUp);
      EXPECT_EQ(DarkPixels(h, CRect(18, 61, 310, 91)) > 0, c.line1Dark == 1);
      EXPECT_EQ(DarkPixels(h, CRect(18, 100, 310, 150)) > 0, c.line2Dark == 1);
      // Press and release are sent separately so that the pressed picture can be seen in between.
      ui_->Press(ktest::UiDriver::ToScreen(h, CPoint(263, 223)));
      EXPECT_EQ(Pixel(h, 230, 215), kOkDown);
      ui_->Release(ktest::UiDriver::ToScreen(h, CPoint(60, 180)));  // elsewhere in the box
      return ktest::UiDriver::kLetRun;
    });
    CMessage_Dlg dlg;
    dlg.m_strLine1 = c.line1;
    dlg.m_strLine2 = c.line2;
    // The button that was pressed decides the answer, not the place of the release, which was well
    // outside it.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // -1 means that no button is held; the release must put it back.
    EXPECT_EQ(dlg.m_nPressed, -1);
  }

  // The twelve-line layout, in a smaller font.
  ui_->OnModal([&](const kui::ModalInfo& info) {
    ui_->Pump();
    EXPECT_GT(DarkPixels(info.hwnd, CRect(20, 38, 311, 49)), 0);
    // The last of the twelve lines stands beside the button, so the rectangle stops at x = 220,
    // short of the button, whose green would count as dark.
    EXPECT_GT(DarkPixels(info.hwnd, CRect(10, 222, 220, 242)), 0);
    return IDOK;
  });
  CMessage_Dlg multi;
  multi.m_nFontSize = 9;
  // Makes the box draw m_strLines in place of the two single lines, which stay empty here.
  multi.m_bMultiLine = TRUE;
  for (int i = 0; i < 12; ++i) multi.m_strLines[i].Format(L"Line %d", i);
  EXPECT_EQ(multi.DoModal(), IDOK);
}

TEST_F(SkinMessageBoxes, ConfirmationAndQuestionLook) {
  ui_->OnModal([&](const kui::ModalInfo& info) {
    ui_->Pump();
    // The flag changes the first button only; the second keeps the picture that the message box
    // uses for its OK button.
    EXPECT_EQ(Pixel(info.hwnd, 130, 215), kAltUp);
    EXPECT_EQ(Pixel(info.hwnd, 230, 215), kOkUp);
    return IDCANCEL;
  });
  CMssage_Dlg confirm;
  confirm.m_bAltOkImage = TRUE;
  confirm.m_strLine1 = L"Save the changes?";
  EXPECT_EQ(confirm.DoModal(), IDCANCEL);

  // The question: two lines for any mode but 1.
  for (int mode : {1, 2, 0}) {
    SCOPED_TRACE(mode);
    ui_->OnModal([&](const kui::ModalInfo& info) {
      HWND h = info.hwnd;
      ui_->Pump();  // the first paint
      CRect rc;
      ::GetWindowRect(h, &rc);
      EXPECT_EQ(rc.Size(), CSize(327, 169));
      EXPECT_EQ(Pixel(h, 2, 2), kBackOnAir);
      EXPECT_EQ(Pixel(h, 65, 130), kYesUp);
      EXPECT_EQ(Pixel(h, 200, 130), kNoUp);
      // Both texts are set in every mode, so an empty strip in mode 1 shows that the second is
      // left out, not that it was missing. Mode 0 counts as two lines.
      EXPECT_EQ(DarkPixels(h, CRect(40, 96, 290, 118)) > 0, mode != 1);  // below the one-line place
      ui_->Press(ktest::UiDriver::ToScreen(h, CPoint(200, 130)));
      EXPECT_EQ(Pixel(h, 200, 130), kNoDown);
      ui_->Release(ktest::UiDriver::ToScreen(h, CPoint(200, 130)));
      return ktest::UiDriver::kLetRun;
    });
    CDlg_StopOnAir question;
    question.m_nLineMode = mode;
    question.m_strText[0] = L"[1]Zone A";
    question.m_strText[1] = L"Stop the broadcast?";
    EXPECT_EQ(question.DoModal(), IDCANCEL);
  }
}

// Long texts wrap inside the box by words (Korean without spaces between its syllables); texts
// that need more room than the box has above its buttons make the box, its picture and its
// buttons move down as far as needed.
TEST_F(SkinMessageBoxes, LongTextsWrapInsideTheBoxWhichGrowsWhenNeeded) {
  // Backgrounds in two colours make the place where a picture is stretched visible. Both band
  // colours have red of 200 or more, so DarkPixels does not take them for text.
  constexpr COLORREF kBand = RGB(200, 220, 250), kQuestionBand = RGB(220, 200, 250);
  auto msgBg = dir_ / "msg_bg.bmp", onAirBg = dir_ / "msg_bg_onair.bmp";
  ktest::WriteFile(msgBg, skintest::PaintedBmp(326, 262, [&](int, int y) { return y < 205 ? kBack : kBand; }));
  ktest::WriteFile(onAirBg,
                   skintest::PaintedBmp(327, 169, [&](int, int y) { return y < 120 ? kBackOnAir : kQuestionBand; }));
  // Replaces the flat backgrounds loaded by SetUp; the colours change at rows 205 and 120, where
  // the two boxes are expected to stretch.
  g_ImgContainer.m_Bmp_Popup_msg_bg->LoadFile(CString(kbase::Utf8ToWide(msgBg.string())));
  g_ImgContainer.m_Bmp_Popup_msg_bg_onair->LoadFile(CString(kbase::Utf8ToWide(onAirBg.string())));

  const CString english(L"The remote-microphone macros are saved.");
  const CString korean(L"\uC2A4\uCF00\uC904\uC74C\uC6D0\uC774\uC5C6\uC2B5\uB2C8\uB2E4\uD30C\uC77C\uC744"
                       L"\uC120\uD0DD\uD558\uAC70\uB098\uC74C\uC6D0\uC7A5\uCE58\uB97C\uC124\uC815\uD558"
                       L"\uC2ED\uC2DC\uC624.");  // one run without a space
  CString longest;
  // Six copies of 39 characters and a space make 240 characters, more than either box can hold at
  // its normal height.
  for (int i = 0; i < 6; ++i) longest += english + L" ";
  struct Case {
    const char* what;
    CString line1, line2;
    bool grows;
  } cases[] = {{"a line wider than the box", english, CString(), false},
               {"Korean without spaces", korean, english, false},
               {"more than the box holds", longest, korean, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui_->OnModal([&](const kui::ModalInfo& info) {
      HWND h = info.hwnd;
      ui_->Pump();
      CRect rc;
      ::GetClientRect(h, &rc);
      // The extra height over the picture's 262 rows, 0 when the text fits. Everything below the
      // stretched row is looked for this much lower.
      const int grow = rc.Height() - 262;
      EXPECT_EQ(rc.Width(), 326);
      EXPECT_EQ(grow > 0, c.grows);
      // The text stays inside the box and clear of the button (15 pixels above it); it takes more
      // than one line.
      EXPECT_EQ(DarkPixels(h, CRect(310, 0, 326, rc.Height())), 0);
      // The strip ends exactly at the button's top edge, row 210 before any growth; one row more
      // would count the button itself as dark.
      EXPECT_EQ(DarkPixels(h, CRect(0, 195 + grow, 326, 210 + grow)), 0);
      // Text in both strips proves the wrapping. In the first case line2 is empty, so the lower
      // strip can only hold the rest of line1.
      EXPECT_GT(DarkPixels(h, CRect(18, 61, 310, 76)), 0);
      EXPECT_GT(DarkPixels(h, CRect(18, 80, 310, 99)), 0);
      // The picture grew at its row 205, the button moved with its lower part.
      EXPECT_EQ(Pixel(h, 5, 5), kBack);
      // With a growth of 40, row 224 lies inside the stretched part and must still have the upper
      // colour, while row 247 is already in the band. Without growth this is row 204, the last of
      // the upper part.
      EXPECT_EQ(Pixel(h, 5, 204 + grow / 2), kBack);  // the row above the growth, stretched
      EXPECT_EQ(Pixel(h, 5, 205 + grow + 2), kBand);
      EXPECT_EQ(Pixel(h, 230, 215 + grow), kOkUp);
      ui_->Click(h, CPoint(263, 223 + grow));
      return ktest::UiDriver::kLetRun;
    });
    CMessage_Dlg dlg;
    dlg.m_strLine1 = c.line1;
    dlg.m_strLine2 = c.line2;
    EXPECT_EQ(dlg.DoModal(), IDOK);
  }

  // The question: one text or two, wrapped between its sides; a long one moves the buttons down.
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    ui_->OnModal([&](const kui::ModalInfo& info) {
      HWND h = info.hwnd;
      ui_->Pump();
      CRect rc;
      ::GetClientRect(h, &rc);
      const int grow = rc.Height() - 169;
      // Even mode 1, which shows only the first text, has to grow, because that text alone is too
      // long.
      EXPECT_GT(grow, 0);
      EXPECT_EQ(DarkPixels(h, CRect(0, 0, 28, rc.Height())), 0);
      EXPECT_EQ(DarkPixels(h, CRect(302, 0, 327, rc.Height())), 0);
      // These four rows lie between the stretched row and the tops of the buttons, so the full
      // width can be checked without meeting a button.
      EXPECT_EQ(DarkPixels(h, CRect(0, 120 + grow, 327, 124 + grow)), 0);
      EXPECT_EQ(Pixel(h, 5, 120 + grow + 2), kQuestionBand);
      EXPECT_EQ(Pixel(h, 65, 130 + grow), kYesUp);
      EXPECT_EQ(Pixel(h, 200, 130 + grow), kNoUp);
      ui_->Click(h, CPoint(99, 137 + grow));
      return ktest::UiDriver::kLetRun;
    });
    CDlg_StopOnAir question;
    question.m_nLineMode = mode;
    question.m_strText[0] = longest;
    question.m_strText[1] = korean;
    EXPECT_EQ(question.DoModal(), IDOK);
  }
}

TEST_F(SkinMessageBoxes, BoxesMoveWhenDraggedByTheirBody) {
  for (Kind kind : {Kind::Message, Kind::Confirm, Kind::Question}) {
    // Kept outside the handler because the window is gone by the time Run returns.
    CRect before, after;
    INT_PTR got = Run(kind, [&](const kui::ModalInfo& info) {
      ::GetWindowRect(info.hwnd, &before);
      // A point near the top of the box, away from the buttons in all three kinds, so that the
      // press takes hold of the body.
      CPoint from = ktest::UiDriver::ToScreen(info.hwnd, CPoint(100, 20));
      ui_->Drag(from, from + CPoint(30, 40), 3);
      ::GetWindowRect(info.hwnd, &after);
      // Letting go after the drag must not count as an answer; the Enter that follows is what ends
      // the box.
      EXPECT_TRUE(::IsWindowVisible(info.hwnd));
      ui_->Key(VK_RETURN);
    });
    EXPECT_EQ(got, IDOK);
    EXPECT_EQ(after.TopLeft(), before.TopLeft() + CPoint(30, 40)) << static_cast<int>(kind);
    EXPECT_EQ(after.Size(), before.Size());
  }
}

}  // namespace
