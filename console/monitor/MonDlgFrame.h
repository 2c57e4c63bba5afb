#pragma once
// What the four unit monitor dialogs (PD, PB, SC, AFD) share: the 1240 x 711 captionless frame
// with its background, kind title, close, save and enter buttons, the name field, the page tabs
// of SC and AFD, the one-second state report to the system panel and the log of a unit that
// answers again. The dialogs are created hidden by the system panel and live until the program
// ends; the close button only hides them.
#include <memory>

#include "console/shell/NameEdit.h"
#include "platform/ui/ui.h"

class CNetwork_Wnd;
class COnlyBmp;

// What every unit panel of the monitor dialogs has.
class CMonUnitPanel : public CWnd {
 public:
  CString m_strName;           // unit name (PD, PB)
  int m_bInUse = 0;            // the unit's index is below the configured count of its kind
  int m_bAnswering = 0;        // the unit answered its last poll
  COnlyBmp* m_pBackground = nullptr;
  int m_nID = 0;               // control id, returned in the panel's messages to its dialog
  int m_bShown = 1;            // SC, AFD: the panel's page is the current one (else paints nothing)

  // Creates the panel window ("ICON", child, visible) with the control id in the rectangle.
  BOOL CreatePanel(CWnd* parent, const CRect& rc, int id);
};

class CMonDlgFrame : public CDialog {
 public:
  static constexpr int kWidth = 1240, kHeight = 711;
  static constexpr int kNameEditId = 16387;
  static constexpr int kNameChars = 20;
  enum Kind { kPD = 0, kPB = 1, kSC = 2, kAFD = 3 };

  ~CMonDlgFrame() override;

  // Reads every unit and channel name of the kind from Monitoring_Cfg.
  virtual void LoadNames() = 0;
  // Writes them back and shows the saved message.
  virtual void SaveNames() = 0;
  // Applies a new configured count to the panels.
  virtual void ResetUnits() = 0;
  // Marks one unit as not answering; a unit at or above the configured count is ignored.
  virtual void SetUnitCommError(int unit) = 0;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Units in use of the kind: the configured count, held to the dialog's panels.
  int ConfiguredCount() const;
  // "PD", "PB", "SC" or "AFD".
  const wchar_t* KindText() const;

  CRect m_rcClose, m_rcSave, m_rcEnter;
  int m_nPressedButton = -1;  // 0 close, 1 save, 2 enter; -1 none
  int m_nSelUnit = -1;
  std::unique_ptr<CNameEdit> m_pNameEdit;
  HWND m_hWndSystemPanel = nullptr;
  CNetwork_Wnd* m_pNetwork = nullptr;
  // SC and AFD: page tabs.
  CRect m_rcTab[4];
  int m_nTabs = 0;
  int m_nPressedTab = -1;
  int m_nPage = 0, m_nPrevPage = 0;
  int m_nPrevSelUnit = -1;
  int m_nSelChannel = -1;

 protected:
  CMonDlgFrame(UINT idd, int kind, UINT timerId, UINT stateMessage, int units, int tabs);

  // The kind's panels and their count.
  virtual CMonUnitPanel* Panel(int unit) = 0;
  virtual void CreatePanels() = 0;
  // Enter button: the text with leading white space removed, not empty.
  virtual void ApplyName(const CString& text) = 0;
  // WM_NAMEEDIT_DONE: the field's text as typed.
  virtual void StoreTypedName(const CString& text) = 0;
  // SC, AFD: a channel of the unit is faulty (counts for the state report).
  virtual bool HasFaultyChannel(int /*unit*/) const { return false; }
  // SC, AFD: panels of a page.
  virtual int UnitsPerPage() const { return 0; }

  // Creates the name field (part of every CreatePanels).
  void CreateNameEdit();
  CString NameEditText() const;
  void SetNameEditText(const CString& text);
  // The frame's part of every status: the restored log entry when the unit was not answering,
  // its missed-poll counter reset; answering set. True when it had not been answering.
  bool MarkAnswering(int unit);
  // A copy of the unit's status block (zero-filled to n bytes), taken under the device's lock:
  // the receiver thread writes it.
  bool ReadStatus(int unit, BYTE* out, int n) const;
  // Repaints a panel when the dialog is shown.
  void RepaintPanel(CWnd* panel);
  void ShowPage(int page, bool show);
  void DrawTab(CDC* dc, int tab, int image);

  int m_nKind;
  UINT m_nTimerId;
  UINT m_nStateMessage;
  int m_nUnits;

  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnNameEditDone(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// The message the save button shows.
extern const wchar_t* const kMonSavedText;
// File id of Monitoring_Cfg, where the unit and channel names are kept.
constexpr int kMonitoringCfg = 25;
// A name into a zero-filled UTF-16LE entry of `bytes` bytes of a name table: cut so that a
// terminator always fits.
void CopyNameToTable(BYTE* entry, int bytes, const CString& name);
