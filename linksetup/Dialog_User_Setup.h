#pragma once
// The user command editor: the name of the "USER1" device and its ten commands of up to five
// bytes, typed as two hexadecimal characters a box. "Save" rebuilds the ten commands from the
// boxes and ends with OK only when every filled box holds a valid byte; the first faulty box is
// named in a message box and the dialog stays open.
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

class CDialog_User_Setup : public CDialog {
 public:
  CDialog_User_Setup(CWnd* parent = nullptr);
  ~CDialog_User_Setup() override;
  static void RegisterTemplate();
  // The id of the byte box of column (0..4) of command (0..9).
  static int ByteBoxId(int column, int command);

  std::vector<BYTE> m_Cmd[10];
  CString m_strDevice;
  CEdit m_editDevice;
  CEdit m_editByte[5][10];

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnSave();
  DECLARE_MESSAGE_MAP()
};
