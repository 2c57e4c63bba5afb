#pragma once
// The zone first names dialog: for the 16 outputs of one Lumo unit at a time, the names kept in a
// first-name file (left) beside the zones the model has on those outputs (right). Save writes the
// model's column for all 160 outputs into First_Name.
#include "console/config/ModelRecords.h"
#include "console/shell/BmpButton.h"
#include "console/shell/NameEdit.h"
#include "platform/ui/ui.h"

class CPresetName : public CDialog {
 public:
  enum { IDD = 347 };
  static constexpr int kRows = MAX_LUMO * MAX_LUMO_OUTPUT, kUnitRows = MAX_LUMO_OUTPUT;
  static constexpr UINT kEditId = 28674;
  enum Button { kNone = -1, kOk = 0, kSave = 1, kLoad = 3 };

  CPresetName();
  ~CPresetName() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The file column from a first-name file; "out" values outside 0..8 read as 0 (logged).
  void LoadFileNames(const CString& path, int bufferChars = 1024);
  // The model's zones per unit output.
  void LoadDeviceNames();
  // First_Name from the model's column; false (the operator told) when it could not be written.
  bool SaveFirstNames();
  // Another first-name file for the file column, chosen by the operator.
  void LoadFirstNameFile();

  int m_nFileOut[kRows];
  int m_nDeviceOut[kRows];
  CString m_strFileName[kRows];
  CString m_strDeviceName[kRows];
  int m_nUnit;
  int m_nEditRow;
  int m_nPressed;
  CBmpButton* m_pButton[3];
  CRect m_rcUnit[MAX_LUMO];
  CRect m_rcFileOut[kUnitRows], m_rcDeviceOut[kUnitRows], m_rcFileName[kUnitRows], m_rcDeviceName[kUnitRows];
  CFont m_Font;
  // Names too wide for their field at the dialog font are written with this smaller one.
  CFont m_FitFont;
  CString m_strFileLabel;
  CNameEdit* m_pEdit;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg LRESULT OnNameEditDone(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void EndEdit();
  CBmpButton* ButtonAt(CPoint point) const;
};
