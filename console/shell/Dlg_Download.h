#pragma once
// The "downloading" popup of the emergency router and of the remote-microphone macro page
// (CDlg_Download, template 363) and the "saving" popup of the scheduler screens (CDlg_Save,
// template 382): a skin picture with a small animation, shown and hidden by their owners.
// Enter does not close them.
#include "platform/ui/pictureex.h"
#include "platform/ui/ui.h"

class COnlyBmp;

namespace kskin {

// What the two popups share: their size, the animation control and its start on timer 9.
class CWaitPopupDlg : public CDialog {
 public:
  static constexpr UINT kAnimationId = 0x7000;
  static constexpr UINT_PTR kShowTimer = 9;

  CWaitPopupDlg(UINT nIDTemplate, bool startAnimation);
  ~CWaitPopupDlg() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  CPictureEx* m_pAnimation;

 protected:
  virtual COnlyBmp* Picture() const = 0;
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  bool m_bStartAnimation;
};

}  // namespace kskin

class CDlg_Download : public kskin::CWaitPopupDlg {
 public:
  enum { IDD = 363 };
  CDlg_Download();
  ~CDlg_Download() override;
  // "msg_downloding.bmp" at (0,0) of the window, at once.
  void DrawBackground();

 protected:
  COnlyBmp* Picture() const override;
};

class CDlg_Save : public kskin::CWaitPopupDlg {
 public:
  enum { IDD = 382 };
  CDlg_Save();
  ~CDlg_Save() override;
  // Shown with its animation while a week's save runs; hidden with the animation stopped.
  void ShowSaving();
  void HideSaving();

 protected:
  COnlyBmp* Picture() const override;
};
