#pragma once
// The device panel of one module channel: a child window of the main dialog that holds the
// channel's device kind and the status decoded from the device's answers. (Its control face,
// keys and key commands come with the panel's own work; here it shows the kind and keeps the
// status.)
#include "console/link/ZRProtocolCtrl.h"
#include "platform/ui/wnd.h"

class CCDView : public CWnd {
 public:
  CCDView();
  ~CCDView() override;

  // Creates the visible child "ICON" with the kind code as its control id.
  BOOL CreatePanel(CWnd* parent, int kind, const CRect& rect);
  // A decoded status for this panel's device: kept and shown.
  void ApplyPlayerStatus(const _player_status& status);

  CWnd* m_pParent = nullptr;
  int m_nDeviceType = 6;
  int m_nModule = 0;
  BYTE m_nChannel = 0;
  bool m_bAssigned = false;
  bool m_bShown = false;
  int m_nDiscKind = 0;
  _player_status m_Status;
  int m_nStatusCount = 0;  // answers applied

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()
};
