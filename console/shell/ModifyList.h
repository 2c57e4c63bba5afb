#pragma once
// The account list of the ID/PW page: the accounts of Login_Cfg in memory, shown as 17 rows (ID,
// permitted source, permitted output) that follow the list's scroll bar, so that every account
// can be reached. A press on a row selects it; the release copies the selected account into the
// page's boxes and choices. The list does not paint itself: the page draws it into its own
// surface (Draw), and the list draws its rows directly when they change.
#include "common/accounts/Accounts.h"
#include "common/skin/ImgScrollBar.h"
#include "platform/base/CArray.h"
#include "platform/ui/ui.h"

class CEnvironmont_idpwd_Wnd;

class CModifyList : public CWnd {
 public:
  static constexpr UINT kControlId = 1872;
  static constexpr UINT kScrollBarId = 2200;
  static constexpr int kRows = 17;
  static constexpr int kWidth = 349, kHeight = 462;  // the list's picture

  CModifyList();
  ~CModifyList() override;

  // After the page created the window: font, rows, accounts from the file, the hidden scroll bar.
  void Init();
  // Reads every account of Login_Cfg (the account list's reader) into m_Users.
  void LoadUsers();
  // Appends the account and draws the rows again.
  void AddUser(const _listmember& user);
  // Removes the selected account (text 57 in the platform's box when none is selected). Changes
  // are made in memory only; the page logs them once SaveUsers has written them.
  BOOL DeleteSelected();
  // Gives the selected account the page's role, source and output and, when one was typed, the
  // new password (stored as its hash). The account keeps its ID. FALSE when nothing changed
  // (no account selected, or the password could not be hashed).
  BOOL ModifySelected();
  // Rewrites Login_Cfg whole from m_Users; FALSE when the file could not be written.
  BOOL SaveUsers();
  // The list's picture at (15, 98) of the page's drawing surface, while m_bVisible.
  void Draw(CDC* pDC);
  // Draws every row through a DC of the list window.
  void DrawRows();
  // The account shown in the row (an index past the last account for an empty row).
  int AccountOfRow(int row) const { return m_nTopIndex + row; }
  BOOL IsAccount(int index) const { return index >= 0 && index < m_Users.GetSize(); }
  // The texts of an account's source and output cells: "All" for the administrator, a manager
  // and a guest; the account's own source and output for any other role.
  static bool HasAllSourcesAndOutputs(int role);
  CString SourceText(const _listmember& user) const;
  CString OutputText(const _listmember& user) const;
  // Shows the scroll bar with the page.
  void ShowScrollBar(BOOL show);
  // The scroll range follows the number of accounts.
  void UpdateScrollRange();

  CRect m_rcRows[kRows];
  BYTE m_bVisible;
  CImgScrollBar m_ScrollBar;
  CFont m_Font;
  int m_nSelected;  // index of the selected account (a row below the last account can be selected)
  int m_nUserTotal;
  int m_nTopIndex;  // the account shown in row 0
  CArray<_listmember> m_Users;
  CEnvironmont_idpwd_Wnd* m_pPage;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnScrollPos(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawRow(CDC* dc, int row, int dx, int dy);
};
