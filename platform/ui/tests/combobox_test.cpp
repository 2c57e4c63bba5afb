// The drop-down list combo box: its list operations, choosing with the mouse and the keys, the
// notifications its parent sees, and its drawing.
#include <gtest/gtest.h>

#include "platform/sys/clock.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/combobox.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/uihost.h"

namespace {

constexpr UINT kId = 70;

class CParent : public CWnd {
 public:
  std::vector<UINT> codes;
  HBRUSH listBrush = nullptr;
  BOOL Make() { return CreateEx(0, nullptr, L"p", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0); }

 protected:
  BOOL OnCommand(WPARAM wp, LPARAM lp) override {
    if (LOWORD(wp) == kId && HIWORD(wp) != CBN_SETFOCUS && HIWORD(wp) != CBN_KILLFOCUS) codes.push_back(HIWORD(wp));
    return CWnd::OnCommand(wp, lp);
  }
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
    if (listBrush && kind == CTLCOLOR_LISTBOX) return listBrush;
    return CWnd::OnCtlColor(dc, wnd, kind);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CParent, CWnd)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

class UiCombo : public ::testing::Test {
 protected:
  void SetUp() override {
    ksys::SetClock(&clock_);
    ASSERT_TRUE(parent_.Make());
    ASSERT_TRUE(combo_.Create(CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP, CRect(20, 20, 220, 220), &parent_, kId));
    for (const wchar_t* s : {L"COM 1", L"COM 2", L"COM 3", L"COM 4"}) combo_.AddString(s);
    ui_.Pump();
  }
  void TearDown() override {
    combo_.DestroyWindow();
    parent_.DestroyWindow();
    ksys::SetClock(nullptr);
  }
  // Screen point in the middle of entry i of the dropped list.
  CPoint Entry(int i) {
    CRect r;
    combo_.GetDroppedControlRect(&r);
    int h = combo_.GetItemHeight(0);
    return CPoint(r.left + 10, r.top + 1 + i * h + h / 2);
  }
  HWND DroppedList() {
    CRect r;
    combo_.GetDroppedControlRect(&r);
    return ::WindowFromPoint(r.CenterPoint());
  }
  CString Text() {
    CString t;
    combo_.GetWindowText(t);
    return t;
  }

  ksys::ManualClock clock_{SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0}};
  ktest::UiDriver ui_{&clock_};
  CParent parent_;
  CComboBox combo_;
};

TEST_F(UiCombo, EntriesSelectionSearchAndItemData) {
  EXPECT_EQ(combo_.GetCount(), 4);
  EXPECT_EQ(combo_.GetCurSel(), CB_ERR);
  EXPECT_EQ(combo_.InsertString(0, L"none"), 0);
  EXPECT_EQ(combo_.InsertString(-1, L"last"), 5);
  EXPECT_EQ(combo_.InsertString(9, L"x"), CB_ERR);
  EXPECT_EQ(combo_.SetCurSel(2), 2);
  EXPECT_EQ(Text(), L"COM 2");
  // Inserting or deleting before the selection keeps the same entry selected.
  combo_.InsertString(1, L"new");
  EXPECT_EQ(combo_.GetCurSel(), 3);
  EXPECT_EQ(combo_.DeleteString(0), 6);
  EXPECT_EQ(combo_.GetCurSel(), 2);
  EXPECT_EQ(combo_.DeleteString(2), 5);
  EXPECT_EQ(combo_.GetCurSel(), CB_ERR);
  EXPECT_EQ(combo_.DeleteString(5), CB_ERR);
  CString t;
  combo_.GetLBText(1, t);
  EXPECT_EQ(t, L"COM 1");
  EXPECT_EQ(combo_.GetLBTextLen(1), 5);
  EXPECT_EQ(combo_.GetLBTextLen(7), CB_ERR);
  EXPECT_EQ(combo_.SetItemData(1, 0xBEEF), CB_OKAY);
  EXPECT_EQ(combo_.GetItemData(1), 0xBEEFu);
  EXPECT_EQ(combo_.GetItemData(0), 0u);
  EXPECT_EQ(combo_.SetItemData(9, 1), CB_ERR);
  // Entries now: new, COM 1, COM 3, COM 4, last.
  struct Case {
    int after;
    const wchar_t* text;
    bool exact;
    int want;
  };
  for (Case c : {Case{-1, L"com", false, 1}, Case{1, L"com", false, 2}, Case{3, L"COM", false, 1},
                 Case{-1, L"com 4", true, 3}, Case{-1, L"com", true, CB_ERR}, Case{-1, L"zz", false, CB_ERR},
                 Case{-1, L"", false, 0}}) {
    int got = c.exact ? combo_.FindStringExact(c.after, c.text) : combo_.FindString(c.after, c.text);
    EXPECT_EQ(got, c.want) << c.after << " " << CString(c.text).GetString() << " " << c.exact;
  }
  EXPECT_EQ(combo_.SelectString(-1, L"com 3"), 2);
  EXPECT_EQ(combo_.GetCurSel(), 2);
  EXPECT_EQ(combo_.SelectString(-1, L"nothing"), CB_ERR);
  EXPECT_EQ(combo_.GetCurSel(), 2);
  EXPECT_EQ(combo_.SetCurSel(-1), CB_ERR);
  EXPECT_EQ(Text(), L"");
  EXPECT_EQ(combo_.SetCurSel(1), 1);
  EXPECT_EQ(combo_.SetCurSel(99), CB_ERR);
  EXPECT_EQ(combo_.GetCurSel(), CB_ERR);
  // The text of a drop-down list selects the entry it names.
  combo_.SetWindowText(L"last");
  EXPECT_EQ(combo_.GetCurSel(), 4);
  combo_.ResetContent();
  EXPECT_EQ(combo_.GetCount(), 0);
  EXPECT_EQ(combo_.GetCurSel(), CB_ERR);
  // A program's own changes notify nobody.
  EXPECT_TRUE(parent_.codes.empty());

  CComboBox sorted;
  ASSERT_TRUE(sorted.Create(CBS_DROPDOWNLIST | CBS_SORT | WS_VISIBLE, CRect(0, 100, 100, 120), &parent_, 71));
  for (const wchar_t* s : {L"#3", L"#1", L"b", L"A", L"#2"}) sorted.AddString(s);
  std::vector<CString> order;
  for (int i = 0; i < sorted.GetCount(); ++i) {
    sorted.GetLBText(i, t);
    order.push_back(t);
  }
  EXPECT_EQ(order, (std::vector<CString>{L"#1", L"#2", L"#3", L"A", L"b"}));
}

TEST_F(UiCombo, TheMouseDropsTheListAndChoosesAnEntry) {
  combo_.SetCurSel(0);
  ui_.Click(combo_.m_hWnd);
  EXPECT_EQ(::GetFocus(), combo_.m_hWnd);
  EXPECT_TRUE(combo_.GetDroppedState());
  EXPECT_EQ(parent_.codes, std::vector<UINT>{CBN_DROPDOWN});
  // The list is a popup right below the field, as wide, one row per entry; it takes neither
  // the focus nor the activation.
  CRect field, list;
  combo_.GetWindowRect(&field);
  combo_.GetDroppedControlRect(&list);
  EXPECT_EQ(list.top, field.bottom);
  EXPECT_EQ(list.Width(), field.Width());
  EXPECT_EQ(list.Height(), 4 * combo_.GetItemHeight(0) + 2);
  HWND popup = DroppedList();
  EXPECT_NE(popup, combo_.m_hWnd);
  EXPECT_EQ(::GetAncestorTop(popup), popup);
  EXPECT_EQ(::GetActiveWindow(), parent_.m_hWnd);

  ui_.Click(Entry(2));
  EXPECT_FALSE(combo_.GetDroppedState());
  EXPECT_FALSE(::IsWindow(popup));
  EXPECT_EQ(combo_.GetCurSel(), 2);
  EXPECT_EQ(Text(), L"COM 3");
  EXPECT_EQ(parent_.codes, (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
  EXPECT_EQ(::GetCapture(), nullptr);

  // Press on the field, drag to an entry, release: chosen in one gesture.
  parent_.codes.clear();
  ui_.Drag(ktest::UiDriver::CenterOf(combo_.m_hWnd), Entry(3));
  EXPECT_EQ(combo_.GetCurSel(), 3);
  EXPECT_EQ(parent_.codes, (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));

  // Choosing the entry that is already selected changes nothing.
  parent_.codes.clear();
  ui_.Click(combo_.m_hWnd);
  ui_.Click(Entry(3));
  EXPECT_EQ(parent_.codes, (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}));

  // A press anywhere else, or on the field again, closes the list without a choice.
  for (CPoint elsewhere : {CPoint(390, 290), ktest::UiDriver::CenterOf(combo_.m_hWnd)}) {
    parent_.codes.clear();
    ui_.Click(combo_.m_hWnd);
    ui_.MoveTo(Entry(0));  // the highlight follows the pointer but chooses nothing
    ui_.Click(elsewhere);
    EXPECT_FALSE(combo_.GetDroppedState());
    EXPECT_EQ(combo_.GetCurSel(), 3);
    EXPECT_EQ(parent_.codes, (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
  }
}

TEST_F(UiCombo, TheKeysMoveTheSelectionOrTheDroppedHighlight) {
  combo_.SetFocus();
  ui_.Key(VK_DOWN);  // nothing selected: the first entry
  EXPECT_EQ(combo_.GetCurSel(), 0);
  ui_.Key(VK_DOWN);
  ui_.Key(VK_UP);
  ui_.Key(VK_UP);  // at the top: nothing happens
  EXPECT_EQ(combo_.GetCurSel(), 0);
  std::vector<UINT> closedMove = {CBN_SELENDOK, CBN_SELCHANGE};
  EXPECT_EQ(parent_.codes.size(), 3 * closedMove.size());
  ui_.Key(VK_END);
  EXPECT_EQ(combo_.GetCurSel(), 3);

  // F4 drops the list; the arrows move the highlight only, Enter chooses.
  parent_.codes.clear();
  ui_.Key(VK_F4);
  EXPECT_TRUE(combo_.GetDroppedState());
  ui_.Key(VK_UP);
  ui_.Key(VK_UP);
  EXPECT_EQ(combo_.GetCurSel(), 3);
  ui_.Key(VK_RETURN);
  EXPECT_EQ(combo_.GetCurSel(), 1);
  EXPECT_EQ(parent_.codes, (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
  // Alt+Down drops, Escape closes without a choice.
  parent_.codes.clear();
  ui_.KeyWith(VK_MENU, VK_DOWN);
  EXPECT_TRUE(combo_.GetDroppedState());
  ui_.Key(VK_HOME);
  ui_.Key(VK_ESCAPE);
  EXPECT_EQ(combo_.GetCurSel(), 1);
  EXPECT_EQ(parent_.codes, (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
  // Losing the focus or being hidden closes the list.
  combo_.ShowDropDown(TRUE);
  parent_.SetFocus();
  EXPECT_FALSE(combo_.GetDroppedState());
  combo_.ShowDropDown(TRUE);
  combo_.ShowWindow(SW_HIDE);
  EXPECT_FALSE(combo_.GetDroppedState());
  EXPECT_EQ(::GetCapture(), nullptr);
  combo_.ShowWindow(SW_SHOW);
  // A disabled combo box takes no clicks.
  combo_.EnableWindow(FALSE);
  parent_.codes.clear();
  ui_.Click(combo_.m_hWnd);
  EXPECT_FALSE(combo_.GetDroppedState());
  EXPECT_TRUE(parent_.codes.empty());
}

TEST_F(UiCombo, InADialogEnterAndEscapeBelongToTheDroppedList) {
  kui::DialogTemplate t;
  t.cx = 160;
  t.cy = 80;
  t.items = {{L"COMBOBOX", L"", 100, CBS_DROPDOWNLIST | WS_TABSTOP, 0, 10, 10, 100, 60},
             {L"BUTTON", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 10, 50, 50, 14}};
  CDialog dlg;
  ASSERT_TRUE(dlg.CreateIndirect(t, &parent_));
  dlg.ShowWindow(SW_SHOW);
  CComboBox box;  // the template's control, attached as the programs do
  ASSERT_TRUE(box.SubclassDlgItem(100, &dlg));
  CComboBox* c = &box;
  c->AddString(L"a");
  c->AddString(L"b");
  c->SetFocus();
  ui_.Key(VK_F4);
  ui_.Key(VK_DOWN);
  ui_.Key(VK_DOWN);
  ui_.Key(VK_RETURN);  // chooses, the dialog stays
  EXPECT_EQ(c->GetCurSel(), 1);
  EXPECT_TRUE(dlg.IsWindowVisible());
  ui_.Key(VK_F4);
  ui_.Key(VK_ESCAPE);
  EXPECT_FALSE(c->GetDroppedState());
  EXPECT_TRUE(dlg.IsWindowVisible());
}

TEST_F(UiCombo, ALongListScrollsToKeepTheHighlightInView) {
  combo_.ResetContent();
  for (int i = 0; i < 60; ++i) {
    CString s;
    s.Format(L"%02d", i);
    combo_.AddString(s);
  }
  combo_.SetFocus();
  ui_.Key(VK_F4);
  CRect list;
  combo_.GetDroppedControlRect(&list);
  int h = combo_.GetItemHeight(0);
  EXPECT_EQ(list.Height(), 30 * h + 2);
  for (int i = 0; i < 40; ++i) ui_.Key(VK_DOWN);
  ui_.Key(VK_RETURN);
  EXPECT_EQ(combo_.GetCurSel(), 39);
  // Entry 39 was the last row in view: the list reopens scrolled so that it shows there.
  ui_.Key(VK_F4);
  ui_.Click(CPoint(list.left + 10, list.top + 1 + 29 * h + h / 2));
  EXPECT_EQ(combo_.GetCurSel(), 39);
  // The wheel scrolls by three entries a notch; the scroll bar's arrow by one.
  ui_.Key(VK_F4);
  ui_.Wheel(list.CenterPoint(), -120);
  ui_.Click(Entry(0));
  EXPECT_EQ(combo_.GetCurSel(), 13);
  ui_.Key(VK_F4);
  ui_.Click(CPoint(list.right - 5, list.bottom - 5));  // the bar's down arrow
  EXPECT_TRUE(combo_.GetDroppedState());
  ui_.Click(Entry(0));
  EXPECT_EQ(combo_.GetCurSel(), 1);
}

TEST_F(UiCombo, DrawsTheSelectionTheHighlightAndTheParentsColours) {
  auto surface = kui::GetWindowSurface(parent_.m_hWnd);
  auto at = [&](HWND h, CPoint client) {
    ::UpdateWindow(::GetAncestorTop(h));
    CPoint p = ktest::UiDriver::ToScreen(h, client);
    CRect top;
    ::GetWindowRect(::GetAncestorTop(h), &top);
    return kui::GetWindowSurface(::GetAncestorTop(h))->GetColor(p.x - top.left, p.y - top.top);
  };
  auto inkIn = [&](HWND h, CRect r, COLORREF bk) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (at(h, CPoint(x, y)) != bk) return true;
    return false;
  };
  // The field takes its height from the font, not from the rectangle it was made with.
  CRect c;
  combo_.GetClientRect(&c);
  EXPECT_EQ(c.Height(), combo_.GetItemHeight(-1));
  EXPECT_LT(c.Height(), 40);
  combo_.MoveWindow(20, 20, 200, 300);
  CRect moved;
  combo_.GetClientRect(&moved);
  EXPECT_EQ(moved.Height(), c.Height());
  CRect text(4, 3, 60, c.bottom - 3);
  EXPECT_FALSE(inkIn(combo_.m_hWnd, text, RGB(255, 255, 255)));
  combo_.SetCurSel(0);
  EXPECT_TRUE(inkIn(combo_.m_hWnd, text, RGB(255, 255, 255)));
  // Focused: the selection is highlighted.
  combo_.SetFocus();
  EXPECT_EQ(at(combo_.m_hWnd, CPoint(100, c.Height() / 2)), RGB(0, 120, 215));
  // Dropped: the list in the parent's list colour, the highlighted entry marked.
  CBrush yellow(RGB(255, 255, 200));
  parent_.listBrush = yellow;
  ui_.Key(VK_F4);
  ui_.Key(VK_DOWN);
  HWND popup = DroppedList();
  int h = combo_.GetItemHeight(0);
  EXPECT_EQ(at(popup, CPoint(150, h / 2)), RGB(255, 255, 200));
  EXPECT_EQ(at(popup, CPoint(150, h + h / 2)), RGB(0, 120, 215));
  ui_.Key(VK_ESCAPE);
  // Disabled: the face colour, and the parent's static colour would apply.
  parent_.SetFocus();
  combo_.EnableWindow(FALSE);
  EXPECT_EQ(at(combo_.m_hWnd, CPoint(100, c.Height() / 2)), RGB(240, 240, 240));
  // An entry wider than the field ends in "..." before the button, not cut by it: the last
  // columns before the button carry only the dots, low on the line.
  parent_.listBrush = nullptr;
  combo_.EnableWindow(TRUE);
  combo_.MoveWindow(20, 20, 70, 300);
  combo_.SetCurSel(combo_.AddString(L"WWWWWWWWWWWWWWWW"));
  combo_.GetClientRect(&c);
  const int button = c.right - 1 - 17;
  EXPECT_TRUE(inkIn(combo_.m_hWnd, CRect(4, 3, 12, c.Height() / 2), RGB(255, 255, 255)));
  EXPECT_FALSE(inkIn(combo_.m_hWnd, CRect(button - 6, 3, button, c.Height() / 2), RGB(255, 255, 255)));
  (void)surface;
}

}  // namespace

// The editable kind: typing, Backspace and Delete at the caret with their notifications, the
// caret keys, the edit selection, a chosen entry's text in the field, and only the arrow button
// dropping the list.
TEST_F(UiCombo, EditableKindTypesAtTheCaretAndTakesAChosenEntrysText) {
  CComboBox edit;
  ASSERT_TRUE(edit.Create(CBS_DROPDOWN | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP, CRect(20, 120, 120, 220), &parent_, kId));
  for (const wchar_t* s : {L"0", L"1", L"2"}) edit.AddString(s);
  ui_.Pump();
  CRect wr;
  edit.GetWindowRect(&wr);
  // A press on the text takes the focus without dropping the list.
  ui_.Click(CPoint(wr.left + 5, wr.CenterPoint().y));
  EXPECT_FALSE(edit.GetDroppedState());
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);
  parent_.codes.clear();
  ui_.Type(L"4x7");
  CString t;
  edit.GetWindowText(t);
  EXPECT_EQ(t, L"4x7");
  EXPECT_EQ(edit.GetEditSel(), static_cast<DWORD>(MAKELONG(3, 3)));
  EXPECT_EQ(parent_.codes, (std::vector<UINT>{CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE,
                                              CBN_EDITUPDATE, CBN_EDITCHANGE}));
  ui_.Key(VK_LEFT);
  ui_.Key(VK_BACK);  // removes the x
  ui_.Key(VK_HOME);
  ui_.Key(VK_DELETE);  // removes the 4
  edit.GetWindowText(t);
  EXPECT_EQ(t, L"7");
  EXPECT_EQ(edit.GetCurSel(), CB_ERR);  // typing selects no entry

  // The program's text, the edit selection and a selected entry.
  edit.SetWindowText(L"59");
  EXPECT_EQ(edit.GetEditSel(), static_cast<DWORD>(MAKELONG(2, 2)));
  EXPECT_TRUE(edit.SetEditSel(0, -1));
  EXPECT_EQ(edit.GetEditSel(), static_cast<DWORD>(MAKELONG(0, 2)));
  ui_.Type(L"3");  // replaces the selected text
  edit.GetWindowText(t);
  EXPECT_EQ(t, L"3");
  edit.SetCurSel(2);
  edit.GetWindowText(t);
  EXPECT_EQ(t, L"2");

  // The arrow button drops the list; a chosen entry's text goes into the field.
  parent_.codes.clear();
  ui_.Click(CPoint(wr.right - 5, wr.CenterPoint().y));
  ASSERT_TRUE(edit.GetDroppedState());
  CRect lr;
  edit.GetDroppedControlRect(&lr);
  const int h = edit.GetItemHeight(0);
  ui_.Click(CPoint(lr.left + 10, lr.top + 1 + h / 2));
  edit.GetWindowText(t);
  EXPECT_EQ(t, L"0");
  EXPECT_EQ(edit.GetCurSel(), 0);
  EXPECT_EQ(parent_.codes, (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
  // A drop-down list has no edit selection.
  EXPECT_EQ(combo_.SetEditSel(0, 1), FALSE);
  edit.DestroyWindow();
}
