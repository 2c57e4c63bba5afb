#pragma once
// Dialogs: templates defined in code, modal loops (DoModal / EndDialog) that keep timers, posted
// and sent messages flowing while the owner is disabled, modeless dialogs, and the dialog
// manager's keys (Enter to the default button, Escape to Cancel, Tab between WS_TABSTOP controls).
//
// A program describes each dialog template once, by number, in dialog units of the template's
// font (4 units = the font's average character width, 8 units = its height):
//
//   kui::RegisterDialogTemplate(IDD_LOGIN, {
//       WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME, 0, 0, 0, 180, 70, L"Log in",
//       L"MS Shell Dlg", 8,
//       {{L"STATIC", L"ID", IDC_STATIC, SS_LEFT, 0, 7, 9, 40, 8},
//        {L"EDIT", L"", IDC_ID, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 50, 7, 120, 12},
//        {L"BUTTON", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 70, 50, 50, 14}}});
//
// and a class derived from CDialog passes the number to the constructor.
#include <vector>

#include "platform/ui/wnd.h"

namespace kui {

struct ModalInfo;

struct DialogItem {
  CString className;  // L"EDIT", L"BUTTON", L"STATIC" or any registered class
  CString text;
  int id = 0;
  DWORD style = 0;  // WS_CHILD | WS_VISIBLE are added
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct DialogTemplate {
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 100, cy = 50;  // dialog units; the client area
  CString title;
  CString fontFace = L"MS Shell Dlg";
  int pointSize = 8;
  std::vector<DialogItem> items;
};

void RegisterDialogTemplate(UINT id, DialogTemplate t);
// A registered template; null when none has that number.
const DialogTemplate* FindDialogTemplate(UINT id);

// The dialog manager's handling of a message for a dialog: Tab, Enter and Escape. True when it
// used the message.
bool IsDialogMessage(HWND dlg, MSG* msg);

// The base units (pixels per 4 horizontal / 8 vertical dialog units) of a template font.
CSize DialogBaseUnits(const CString& face, int pointSize);

// The application's title: the caption of message boxes that name none.
void SetAppTitle(const CString& title);
const CString& AppTitle();

}  // namespace kui

class CDataExchange;

class CDialog : public CWnd {
 public:
  CDialog();
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Modal: creates the dialog, disables its owner, runs the loop until EndDialog, returns the
  // value given to EndDialog (-1 when the dialog could not be created).
  virtual INT_PTR DoModal();
  using CWnd::Create;  // the general form stays callable beside this class's own
  // Modeless.
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  BOOL CreateIndirect(const kui::DialogTemplate& t, CWnd* pParentWnd = nullptr);
  // Uses an in-code template instead of a registered one for DoModal.
  BOOL InitModalIndirect(const kui::DialogTemplate& t, CWnd* pParentWnd = nullptr);
  void EndDialog(int nResult);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  BOOL PreTranslateMessage(MSG* pMsg) override;
  virtual void DoDataExchange(CDataExchange*) {}
  BOOL UpdateData(BOOL = TRUE) { return TRUE; }

  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* ctrl);
  void SetDefID(UINT id);
  DWORD GetDefID() const;
  void MapDialogRect(RECT* r) const;
  // What the test kit's modal hook is told about this dialog: by default its title, the texts of
  // its static controls and the captions of its push buttons.
  virtual void DescribeModal(kui::ModalInfo& info) const;

  UINT m_nIDHelp = 0;
  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  afx_msg LRESULT HandleInitDialog(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  int m_nModalResult = -1;
  bool m_bModal = false;
  bool m_bEnded = false;
  HWND m_hWndDisabledOwner = nullptr;  // the owner DoModal disabled, enabled again as the dialog ends

 private:
  BOOL CreateFromTemplate(const kui::DialogTemplate& t, HWND owner);
  void EnableDisabledOwner();
  kui::DialogTemplate m_indirect;
  bool m_hasIndirect = false;
  std::unique_ptr<CFont> m_dlgFont;
  CSize m_baseUnits{6, 13};
};
