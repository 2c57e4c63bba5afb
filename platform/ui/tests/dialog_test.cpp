// Dialogs from templates driven by the UI driver, the edit control, modal loops that keep
// messages flowing, and the plain message box.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/sys/clock.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/paintdc.h"

namespace {

// The id links RegisterEntryTemplate to each CEntryDlg: the constructor and the modeless Create
// calls both look the template up by this number.
constexpr UINT IDD_ENTRY = 9001;
constexpr int IDC_NAME = 100, IDC_PASSWORD = 101, IDC_DIGITS = 102, IDC_NOTE = 103;

// The order of the items is also the tab order the tests rely on: name, password, digits, OK,
// Cancel. The two STATIC items have no WS_TABSTOP and are skipped. Positions and sizes are dialog
// units, not pixels, so the 100 by 12 name field only gets its pixel size from the font.
void RegisterEntryTemplate() {
  kui::RegisterDialogTemplate(
      IDD_ENTRY, {WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME, 0, 0, 0, 160, 90, L"Entry", L"MS Shell Dlg", 8,
                  {{L"STATIC", L"Name", IDC_STATIC, SS_LEFT, 0, 7, 9, 40, 8},
                   {L"EDIT", L"", IDC_NAME, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 50, 7, 100, 12},
                   {L"EDIT", L"", IDC_PASSWORD, ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 50, 23, 100, 12},
                   {L"EDIT", L"", IDC_DIGITS, ES_NUMBER | WS_BORDER | WS_TABSTOP, 0, 50, 39, 100, 12},
                   {L"STATIC", L"", IDC_NOTE, SS_LEFT, 0, 7, 55, 140, 8},
                   {L"BUTTON", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 46, 70, 50, 14},
                   {L"BUTTON", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 103, 70, 50, 14}}});
}

// A dialog that reads its controls through GetDlgItem and a member control bound by
// SubclassDlgItem, as the programs do.
class CEntryDlg : public CDialog {
 public:
  // With no parent given, the dialog is owned by whatever AfxSetMainWnd has set, which the
  // modal-loop tests use to get their owner disabled.
  explicit CEntryDlg(CWnd* parent = nullptr) : CDialog(IDD_ENTRY, parent) {}
  // These copies outlive the controls. They are filled only in OnOK, so after a cancelled dialog
  // they are still empty.
  CString name, password, digits;
  int nameChanges = 0;
  std::vector<UINT> nameEvents;
  CEdit m_Digits;

 protected:
  // The base call comes first, then the digits field is bound, and only then can its limit be set,
  // because SetLimitText needs the window that SubclassDlgItem attaches. Returning TRUE leaves the
  // initial focus to the dialog manager, which gives it to the first tab stop.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    m_Digits.SubclassDlgItem(IDC_DIGITS, this);
    m_Digits.SetLimitText(3);
    return TRUE;
  }
  // The fields are read before CDialog::OnOK ends the dialog; once DoModal has returned, the
  // controls no longer exist and there would be nothing to read.
  void OnOK() override {
    GetDlgItemText(IDC_NAME, name);
    GetDlgItem(IDC_PASSWORD)->GetWindowText(password);
    m_Digits.GetWindowText(digits);
    CDialog::OnOK();
  }
  // Changes are counted and also logged in nameEvents, so a test can check both how many there
  // were and how they fall between gaining and losing the focus.
  afx_msg void OnNameChange() {
    ++nameChanges;
    nameEvents.push_back(EN_CHANGE);
  }
  afx_msg void OnNameSetFocus() { nameEvents.push_back(EN_SETFOCUS); }
  afx_msg void OnNameKillFocus() { nameEvents.push_back(EN_KILLFOCUS); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CEntryDlg, CDialog)
  ON_EN_CHANGE(IDC_NAME, &CEntryDlg::OnNameChange)
  ON_EN_SETFOCUS(IDC_NAME, &CEntryDlg::OnNameSetFocus)
  ON_EN_KILLFOCUS(IDC_NAME, &CEntryDlg::OnNameKillFocus)
END_MESSAGE_MAP()

class UiDialogs : public ::testing::Test {
 protected:
  // The clock is installed before a test builds its driver or any window, and the same template is
  // registered again for each test.
  void SetUp() override {
    ksys::SetClock(&clock_);
    RegisterEntryTemplate();
  }
  // The test's own driver and dialogs are already destroyed here, while clock_ still exists, so
  // the global clock pointer is cleared before its target goes away.
  void TearDown() override { ksys::SetClock(nullptr); }
  ksys::ManualClock clock_{SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}};
};

TEST_F(UiDialogs, TemplateDialogTypedIntoWithTabAndEnter) {
  ktest::UiDriver ui(&clock_);
  CEntryDlg dlg;
  // DoModal blocks until the dialog ends, so the input has to be set up beforehand. The callback
  // runs once the dialog is up, with its loop active.
  ui.OnModal([&](const kui::ModalInfo& info) {
    EXPECT_EQ(info.title, L"Entry");
    EXPECT_EQ(info.buttons, (std::vector<CString>{L"OK", L"Cancel"}));
    // The first tab stop has the focus.
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(info.hwnd, IDC_NAME));
    ui.Type(L"admin");
    ui.Key(VK_TAB);
    ui.Type(L"s3cret");
    ui.Key(VK_TAB);
    // ES_NUMBER drops the a, the b and the space; the limit of 3 then drops the 4, which leaves
    // "123".
    ui.Type(L"1a2b3 4");  // digits only, three at most
    ui.Key(VK_RETURN);    // the default button
    // kLetRun means the callback gives no answer of its own: the dialog ends through the keys just
    // sent, here by Enter reaching OnOK.
    return ktest::UiDriver::kLetRun;
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.name, L"admin");
  EXPECT_EQ(dlg.password, L"s3cret");
  EXPECT_EQ(dlg.digits, L"123");
  // One EN_CHANGE for each of the five letters of "admin"; typing in the other two fields does not
  // count here.
  EXPECT_EQ(dlg.nameChanges, 5);
  std::vector<UINT> events(dlg.nameEvents.begin(), dlg.nameEvents.end());
  // The first event comes from the initial focus, the last from the Tab that leaves the field.
  EXPECT_EQ(events.front(), EN_SETFOCUS);
  EXPECT_EQ(events.back(), EN_KILLFOCUS);
  // DoModal destroys the window before it returns, and the subclassed member control is detached
  // along with it.
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_EQ(dlg.m_Digits.m_hWnd, nullptr);
}

TEST_F(UiDialogs, EscapeCancelsAndShiftTabGoesBack) {
  ktest::UiDriver ui(&clock_);
  CEntryDlg dlg;
  ui.OnModal([&](const kui::ModalInfo& info) {
    HWND name = ::GetDlgItem(info.hwnd, IDC_NAME);
    ui.KeyWith(VK_SHIFT, VK_TAB);  // backwards from the first stop wraps to the last
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(info.hwnd, IDCANCEL));
    ui.Key(VK_TAB);
    EXPECT_EQ(::GetFocus(), name);
    // The typed x makes the later check meaningful: the field was not empty, yet nothing was
    // copied out of it.
    ui.Type(L"x");
    ui.Key(VK_ESCAPE);
    return ktest::UiDriver::kLetRun;
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(dlg.name.IsEmpty());  // OnOK never ran
}

TEST_F(UiDialogs, EnterOnAFocusedButtonPressesThatButton) {
  ktest::UiDriver ui(&clock_);
  CEntryDlg dlg;
  ui.OnModal([&](const kui::ModalInfo& info) {
    ::SetFocus(::GetDlgItem(info.hwnd, IDCANCEL));
    // The focused button takes precedence over the BS_DEFPUSHBUTTON one, so the result is IDCANCEL
    // although OK is the template's default.
    ui.Key(VK_RETURN);
    return ktest::UiDriver::kLetRun;
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(UiDialogs, ClickingAButtonEndsTheDialog) {
  ktest::UiDriver ui(&clock_);
  CEntryDlg dlg;
  ui.OnModal([&](const kui::ModalInfo& info) {
    HWND ok = ::GetDlgItem(info.hwnd, IDOK);
    // Pressed on OK, released outside it: no click.
    ui.Press(ktest::UiDriver::CenterOf(ok));
    // The note is a static control, so the release lands inside the dialog but on no button.
    ui.Release(ktest::UiDriver::CenterOf(::GetDlgItem(info.hwnd, IDC_NOTE)));
    EXPECT_TRUE(::IsWindow(info.hwnd));
    ui.Click(ok);
    return ktest::UiDriver::kLetRun;
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(UiDialogs, DialogUnitsFollowTheTemplateFont) {
  // A base unit pair is the pixel size of 4 horizontal and 8 vertical dialog units. With a base of
  // 6 by 13, the name field would be 100 * 6 / 4 = 150 wide and 12 * 13 / 8 = 19.5 high, which
  // MulDiv rounds to 20.
  CSize base = kui::DialogBaseUnits(L"MS Shell Dlg", 8);
  EXPECT_GE(base.cx, 5);
  EXPECT_LE(base.cx, 8);
  EXPECT_GE(base.cy, 11);
  EXPECT_LE(base.cy, 16);
  ktest::UiDriver ui(&clock_);
  CEntryDlg dlg;
  ui.OnModal([&](const kui::ModalInfo& info) {
    CRect r;
    ::GetWindowRect(::GetDlgItem(info.hwnd, IDC_NAME), &r);
    EXPECT_EQ(r.Width(), MulDiv(100, base.cx, 4));
    EXPECT_EQ(r.Height(), MulDiv(12, base.cy, 8));
    CRect c;
    ::GetClientRect(info.hwnd, &c);
    // The template's 160 is the width of the client area; the caption and the frame are added
    // around it, so the window rectangle would not match.
    EXPECT_EQ(c.Width(), MulDiv(160, base.cx, 4));
    // Returning a button id instead of kLetRun ends the dialog with that id.
    return IDCANCEL;
  });
  dlg.DoModal();
}

// A main window for the modal-loop tests.
class COwnerWnd : public CWnd {
 public:
  // Atomic because the counters change on the window's thread while a worker may be running; the
  // worker waits on timerTicks to pace the clock.
  std::atomic<int> asks{0}, posts{0};
  std::atomic<int> timerTicks{0};
  std::function<void()> onTimer;

 protected:
  // The doubled value shows that the reply came from this handler: a sent 21 must come back as 42.
  afx_msg LRESULT OnAsk(WPARAM w, LPARAM) {
    ++asks;
    return static_cast<LRESULT>(w) * 2;
  }
  afx_msg LRESULT OnPost(WPARAM, LPARAM) {
    ++posts;
    return 0;
  }
  // The count goes up before the hook runs, so the hook sees the number of the current tick. The
  // timer id is ignored: ticks of different timers add up in one counter.
  afx_msg void OnTimer(UINT_PTR) {
    ++timerTicks;
    if (onTimer) onTimer();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(COwnerWnd, CWnd)
  ON_MESSAGE(WM_USER + 10, &COwnerWnd::OnAsk)
  ON_MESSAGE(WM_USER + 11, &COwnerWnd::OnPost)
  ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_F(UiDialogs, ModalLoopKeepsTimersSentAndPostedMessagesFlowingWithTheOwnerDisabled) {
  ktest::UiDriver ui(&clock_);
  COwnerWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, 0));
  // This must come before DoModal, since dlg names no parent. It is reset at the end because owner
  // is a local object.
  AfxSetMainWnd(&owner);
  // The timer follows the manual clock, so it fires only when the worker advances it.
  owner.SetTimer(1, 100);
  CEntryDlg dlg;  // owned by the main window
  std::atomic<LRESULT> sent{-1};
  std::thread worker;
  // It starts as true so that the final check fails if no tick ever ran inside the dialog.
  bool ownerEnabledInside = true;
  owner.onTimer = [&] {
    ownerEnabledInside = owner.IsWindowEnabled() != FALSE;
    // The fifth tick ends the dialog from the owner's own timer handler, which works only if the
    // dialog's loop also dispatches messages of other windows.
    if (owner.timerTicks == 5) dlg.EndDialog(77);
  };
  ui.OnModal([&](const kui::ModalInfo&) {
    // A worker sends to and posts to the owner and moves the clock while the dialog's loop runs.
    worker = std::thread([&] {
      // SendMessage blocks the worker until the window's thread has handled the message. The
      // callback must therefore return without joining the worker; waiting here would leave both
      // threads stuck.
      sent = ::SendMessage(owner.m_hWnd, WM_USER + 10, 21, 0);
      ::PostMessage(owner.m_hWnd, WM_USER + 11, 0, 0);
      // One step per tick: each waits until the window's thread has run the last one.
      for (int i = 0; i < 5; ++i) {
        clock_.Advance(100);
        // The deadline uses real time because the manual clock stands still while the worker
        // waits. It keeps a lost tick from hanging the test.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // In step i the wait ends once i + 1 ticks have run: step 0 waits for the first tick, step
        // 4 for the fifth, which also ends the dialog.
        while (owner.timerTicks <= i && std::chrono::steady_clock::now() < end)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    return ktest::UiDriver::kLetRun;
  });
  EXPECT_EQ(dlg.DoModal(), 77);
  // Joining before the checks guarantees that the worker has stored its result, and a joinable
  // std::thread must not be destroyed.
  worker.join();
  EXPECT_EQ(sent.load(), 42);
  EXPECT_EQ(owner.posts, 1);
  EXPECT_EQ(owner.timerTicks, 5);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_TRUE(owner.IsWindowEnabled());
  // Input to the disabled owner went nowhere while the dialog was up; afterwards it is active.
  EXPECT_EQ(::GetActiveWindow(), owner.m_hWnd);
  AfxSetMainWnd(nullptr);
}

TEST_F(UiDialogs, MessageBoxAnswersAreRecorded) {
  ktest::UiDriver ui(&clock_);
  // The first box uses up this answer, so the two after it fall back to their default buttons.
  ui.QueueAnswer(IDNO);
  EXPECT_EQ(::MessageBox(nullptr, L"Delete the account?", L"Keldra", MB_YESNO | MB_ICONQUESTION), IDNO);
  // Without a queued answer the default button answers.
  EXPECT_EQ(::MessageBox(nullptr, L"Saved.", L"Keldra", MB_OK), IDOK);
  // MB_DEFBUTTON2 makes Cancel the default, so the unattended answer is IDCANCEL and not IDOK.
  EXPECT_EQ(AfxMessageBox(L"Sure?", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  ASSERT_EQ(ui.Shown().size(), 3u);
  const auto& r = ui.Shown()[0];
  EXPECT_TRUE(r.messageBox);
  EXPECT_EQ(r.title, L"Keldra");
  EXPECT_EQ(r.text, L"Delete the account?");
  EXPECT_EQ(r.buttons, (std::vector<CString>{L"Yes", L"No"}));
  EXPECT_EQ(r.answer, IDNO);
  EXPECT_EQ(ui.Shown()[1].buttons, std::vector<CString>{L"OK"});
  EXPECT_EQ(ui.Shown()[2].answer, IDCANCEL);
}

// A long text wraps inside the plain box, Korean written without spaces between its syllables:
// the box keeps a readable width and grows in height.
TEST_F(UiDialogs, MessageBoxWrapsLongTextsInEveryScript) {
  ktest::UiDriver ui(&clock_);
  CRect box;
  // One callback serves all the boxes of this test, overwriting the rectangle each time; the short
  // box is therefore copied before the long ones are shown.
  ui.OnModal([&](const kui::ModalInfo& info) {
    ::GetWindowRect(info.hwnd, &box);
    return IDOK;
  });
  ::MessageBox(nullptr, L"Saved.", L"Keldra", MB_OK);
  const CRect shortBox = box;
  CString korean;
  // Sixteen times ten syllables give 160 characters without a space, so a wrap that breaks only at
  // spaces would leave one very wide line.
  for (int i = 0; i < 16; ++i) korean += L"\uC2A4\uCF00\uC904\uC74C\uC6D0\uC774\uC5C6\uC2B5\uB2C8\uB2E4";
  CString english;
  for (int i = 0; i < 8; ++i) english += L"The remote-microphone macros are saved. ";
  for (const CString& text : {korean, english}) {
    ::MessageBox(nullptr, text, L"Keldra", MB_OK);
    SCOPED_TRACE(text.GetLength());
    EXPECT_LT(box.Width(), 520);
    EXPECT_GT(box.Height(), shortBox.Height() + 20);
  }
}

TEST_F(UiDialogs, MessageBoxKeys) {
  struct Case {
    UINT type;
    int key;
    int want;  // 0: still open
  };
  const Case cases[] = {
      {MB_OK, VK_ESCAPE, IDOK},           {MB_OK, VK_RETURN, IDOK},
      {MB_YESNO, VK_ESCAPE, 0},           {MB_YESNO, VK_RETURN, IDYES},
      {MB_OKCANCEL, VK_ESCAPE, IDCANCEL}, {MB_YESNO | MB_DEFBUTTON2, VK_RETURN, IDNO},
  };
  for (const auto& c : cases) {
    // A new driver for each case keeps the callback and the recorded boxes of one case out of the
    // next.
    ktest::UiDriver ui(&clock_);
    bool stillOpen = false;
    ui.OnModal([&](const kui::ModalInfo& info) {
      ui.Key(c.key);
      stillOpen = ::IsWindowVisible(info.hwnd) != FALSE;
      // A key that the box ignores would leave MessageBox waiting forever, so the box is ended by
      // hand. Escape does this with MB_YESNO, which has no Cancel button, while with MB_OK it
      // answers IDOK.
      if (stillOpen) info.dialog->EndDialog(0);
      return ktest::UiDriver::kLetRun;
    });
    int got = ::MessageBox(nullptr, L"Question", L"T", c.type);
    if (c.want == 0) {
      EXPECT_TRUE(stillOpen) << c.type;
    } else {
      EXPECT_EQ(got, c.want) << c.type << " key " << c.key;
    }
  }
}

// When a modal dialog or message box ends, its owner is active again and has the keyboard focus:
// a dialog owner the control that had it, a plain window itself.
TEST_F(UiDialogs, TheOwnerHasTheKeyboardFocusAgainWhenAModalBoxEnds) {
  struct Case {
    const char* name;
    bool dialogOwner;
    bool messageBox;
    int key;  // ends the box
  };
  const Case cases[] = {
      {"message box over a window, Enter", false, true, VK_RETURN},
      {"message box over a window, Escape", false, true, VK_ESCAPE},
      {"modal dialog over a window, Escape", false, false, VK_ESCAPE},
      {"message box over a dialog, Enter", true, true, VK_RETURN},
  };
  for (const auto& c : cases) {
    ktest::UiDriver ui(&clock_);
    // Both possible owners are declared, but only the one the case asks for gets a window.
    CWnd frame;
    CEntryDlg owner;
    HWND top, focus;
    if (c.dialogOwner) {
      ASSERT_TRUE(owner.Create(IDD_ENTRY));
      owner.ShowWindow(SW_SHOW);
      top = owner.m_hWnd;
      // The name field is used because its focus notifications are logged, which lets the test
      // check the events as well as the final focus.
      focus = ::GetDlgItem(top, IDC_NAME);
      ::SetFocus(focus);
    } else {
      ASSERT_TRUE(frame.CreateEx(0, nullptr, L"w", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, 0));
      top = focus = frame.m_hWnd;
    }
    ui.Pump();
    // Creating and focusing the owner has already logged events. They are pumped through and
    // cleared so that only those caused by the box remain.
    owner.nameEvents.clear();
    ui.OnModal([&](const kui::ModalInfo&) {
      ui.Key(c.key);
      return ktest::UiDriver::kLetRun;
    });
    if (c.messageBox) {
      ::MessageBox(top, L"Saved.", L"Keldra", MB_OK);
    } else {
      CEntryDlg dlg(CWnd::FromHandle(top));
      dlg.DoModal();
    }
    EXPECT_EQ(::GetActiveWindow(), top) << c.name;
    EXPECT_TRUE(::IsWindowEnabled(top)) << c.name;
    EXPECT_EQ(::GetFocus(), focus) << c.name;
    if (c.dialogOwner) {
      // The control was told that it lost the focus to the box and that it has it again.
      EXPECT_EQ(owner.nameEvents, (std::vector<UINT>{EN_KILLFOCUS, EN_SETFOCUS})) << c.name;
    }
    if (c.dialogOwner)
      owner.DestroyWindow();
    else
      frame.DestroyWindow();
  }
}

// A skinned box keeps Escape from the dialog manager; Enter still ends it with IDOK.
class CSkinBox : public CDialog {
 public:
  CSkinBox() : CDialog(9999) {}  // no template registered: an empty popup
  // FALSE means the message was not consumed: it is still dispatched as an ordinary key, but the
  // base class never sees it and cannot turn it into a cancel. Everything else goes to the base,
  // which is why Enter still works.
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return FALSE;
    return CDialog::PreTranslateMessage(pMsg);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // The size has to be set before centring, because CenterWindow works from the current size.
    MoveWindow(0, 0, 326, 262);
    CenterWindow();
    return TRUE;
  }
};

TEST_F(UiDialogs, PreTranslateMessageChainCanKeepKeysFromTheDialogManager) {
  ktest::UiDriver ui(&clock_);
  CSkinBox box;
  bool openAfterEscape = false;
  ui.OnModal([&](const kui::ModalInfo& info) {
    ui.Key(VK_ESCAPE);
    openAfterEscape = ::IsWindowVisible(info.hwnd) != FALSE;
    CRect r;
    ::GetWindowRect(info.hwnd, &r);
    // On the 1280 by 768 screen, the 326 by 262 box has its left edge at 954 / 2 = 477 and its top
    // at 506 / 2 = 253, so it ends at 803 and 515.
    EXPECT_EQ(r, CRect((1280 - 326) / 2, (768 - 262) / 2, (1280 - 326) / 2 + 326, (768 - 262) / 2 + 262));
    ui.Key(VK_RETURN);
    return ktest::UiDriver::kLetRun;
  });
  EXPECT_EQ(box.DoModal(), IDOK);
  EXPECT_TRUE(openAfterEscape);
}

TEST_F(UiDialogs, ModelessDialogHandlesItsKeysThroughTheLoop) {
  ktest::UiDriver ui(&clock_);
  CEntryDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_ENTRY));
  dlg.ShowWindow(SW_SHOW);
  // There is no modal loop here, so the test pumps the messages itself; the keys still reach the
  // dialog manager on the way.
  ui.Pump();
  ui.Type(L"ab");
  CString t;
  dlg.GetDlgItemText(IDC_NAME, t);
  EXPECT_EQ(t, L"ab");
  ui.Key(VK_ESCAPE);  // EndDialog on a modeless dialog hides it
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
  // Hiding does not release the window, so whoever created a modeless dialog must destroy it.
  dlg.DestroyWindow();
}

// An auto radio button turns off only the radio buttons of its own group (WS_GROUP starts one).
TEST(UiControls, AnAutoRadioButtonTurnsOffOnlyItsOwnGroup) {
  ktest::UiDriver ui;
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, L"p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, 0));
  CButton radio[6];
  for (int i = 0; i < 6; ++i) {
    // Even indexes start a group, which pairs the buttons as 0-1, 2-3 and 4-5.
    const DWORD group = i % 2 == 0 ? WS_GROUP : 0;  // three groups of two
    radio[i].Create(L"r", WS_VISIBLE | BS_AUTORADIOBUTTON | group, CRect(50 * i, 0, 50 * i + 40, 20), &parent, 10 + i);
  }
  // The starting state is 1 0 0 1 1 0. Clicking 1 clears 0, clicking 5 clears 4, and the middle
  // pair keeps its state, which gives 0 1 0 1 0 1.
  for (int i : {0, 3, 4}) radio[i].SetCheck(BST_CHECKED);
  ui.Click(radio[1].m_hWnd);
  ui.Click(radio[5].m_hWnd);
  ui.Pump();
  std::vector<int> checks;
  for (CButton& r : radio) checks.push_back(r.GetCheck());
  EXPECT_EQ(checks, (std::vector<int>{0, 1, 0, 1, 0, 1}));
}

}  // namespace

namespace {

// Colours asked of the parent (WM_CTLCOLOR*) and the same question answered by the control itself.
class CColourParent : public CWnd {
 public:
  CBrush brush{RGB(10, 20, 30)};
  std::vector<UINT> kinds;

 protected:
  // The returned brush paints the control's background. It is a member, so it stays valid after
  // the handler returns while the control is still drawing.
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
    kinds.push_back(kind);
    dc->SetTextColor(RGB(255, 255, 0));
    return brush;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CColourParent, CWnd)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

class CSelfColouredStatic : public CStatic {
 public:
  CBrush brush{RGB(40, 50, 60)};

 protected:
  // The reflected handler runs in the control itself; because it returns a brush, the question
  // does not go on to the parent.
  afx_msg HBRUSH CtlColor(CDC*, UINT) { return brush; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSelfColouredStatic, CStatic)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

TEST(UiControls, ControlsTakeTheirColoursFromTheParentOrThemselves) {
  CColourParent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, L"p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, 0));
  CStatic plain;
  CSelfColouredStatic own;
  CEdit edit;
  // The texts are empty, so the sampled pixels show only background and no glyph can fall on them.
  plain.Create(L"", WS_VISIBLE | SS_LEFT, CRect(0, 0, 50, 20), &parent, 1);
  own.Create(L"", WS_VISIBLE | SS_LEFT, CRect(60, 0, 110, 20), &parent, 2);
  edit.Create(WS_VISIBLE, CRect(120, 0, 170, 20), &parent, 3);
  kui::PumpUntilIdle();
  auto s = kui::GetWindowSurface(parent.m_hWnd);
  EXPECT_EQ(s->GetColor(5, 5), RGB(10, 20, 30));
  EXPECT_EQ(s->GetColor(65, 5), RGB(40, 50, 60));  // the control's own answer; the parent is not asked
  EXPECT_EQ(s->GetColor(165, 15), RGB(10, 20, 30));
  // One entry per control that asked, in drawing order. The self-coloured static is missing
  // because it answered for itself.
  EXPECT_EQ(parent.kinds, (std::vector<UINT>{CTLCOLOR_STATIC, CTLCOLOR_EDIT}));
}

}  // namespace

namespace {

TEST(UiControls, ANestedModalDialogBelongsToTheDialogAboveTheMainWindow) {
  ksys::ManualClock clock(SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0});
  ksys::SetClock(&clock);
  RegisterEntryTemplate();
  {
    // The inner block destroys the driver and the windows before the clock is taken away below it.
    ktest::UiDriver ui(&clock);
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"main", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0));
    AfxSetMainWnd(&main);
    CEntryDlg outer;
    bool outerDisabledInside = false, mainDisabledInside = false;
    // The callback is entered twice: first for the outer dialog, then, nested inside that call,
    // for the message box it opens. The messageBox flag tells the two apart.
    ui.OnModal([&](const kui::ModalInfo& info) {
      if (info.messageBox) {
        outerDisabledInside = !outer.IsWindowEnabled();
        // The main window was disabled by the outer dialog and must still be disabled under the
        // inner box.
        mainDisabledInside = !main.IsWindowEnabled();
        return IDOK;
      }
      EXPECT_EQ(AfxMessageBox(L"Inner", MB_OK), IDOK);
      EXPECT_TRUE(outer.IsWindowEnabled());  // enabled again once the inner box is gone
      return IDCANCEL;
    });
    EXPECT_EQ(outer.DoModal(), IDCANCEL);
    EXPECT_TRUE(outerDisabledInside);
    EXPECT_TRUE(mainDisabledInside);
    EXPECT_TRUE(main.IsWindowEnabled());
    AfxSetMainWnd(nullptr);
    // The layered attributes are kept for the presenter.
    CWnd popup;
    ASSERT_TRUE(popup.CreateEx(WS_EX_LAYERED, nullptr, L"err", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    EXPECT_TRUE(::SetLayeredWindowAttributes(popup.m_hWnd, 0, 70 * 255 / 100, LWA_ALPHA));
    BYTE alpha = 0;
    EXPECT_TRUE(::GetLayeredWindowAttributes(popup.m_hWnd, nullptr, &alpha, nullptr));
    // 70 * 255 / 100 is 17850 / 100 in integer arithmetic, so the half is dropped and 178 is
    // stored.
    EXPECT_EQ(alpha, 178);
    EXPECT_FALSE(::SetLayeredWindowAttributes(main.m_hWnd, 0, 10, LWA_ALPHA));  // not a layered window
  }
  ksys::SetClock(nullptr);
}

TEST(UiControls, TheDriverRunsMinutesOfTimersOnTheManualClock) {
  ksys::ManualClock clock(SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0});
  ksys::SetClock(&clock);
  {
    ktest::UiDriver ui(&clock);
    COwnerWnd w;
    // The window is created without WS_VISIBLE; its timers run all the same.
    ASSERT_TRUE(w.CreateEx(0, nullptr, L"t", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    w.SetTimer(1, 1000);
    w.SetTimer(2, 500);
    ui.Advance(10 * 60 * 1000);
    // Ten minutes are 600000 ms: 600 ticks at 1000 ms and 1200 at 500 ms. The jump must deliver
    // each due tick separately, including those due exactly at the end.
    EXPECT_EQ(w.timerTicks, 600 + 1200);
    EXPECT_EQ(clock.NowMs(), 10 * 60 * 1000);
  }
  ksys::SetClock(nullptr);
}

}  // namespace
