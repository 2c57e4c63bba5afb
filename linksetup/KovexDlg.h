#pragma once
// The setup tool's one window: the 12 channels of the module shown, six at a time (page A
// channels 1..6, page B 7..12), four module buttons, the setup and close buttons and the port
// lamp, all drawn from pictures under "<data folder>\image\". It owns the module port, the
// receive side, the device protocol object, the 48 device panels, the setup dialog and the
// hidden traffic log, and keeps the channel assignment in Config.csv.
#include <atomic>
#include <memory>
#include <span>
#include <vector>

#include "common/wire/ZRProtocolCtrl.h"
#include "common/skin/OnlyBmp.h"
#include "linksetup/Comm.h"
#include "linksetup/ConfigCsv.h"
#include "linksetup/KovFrame.h"
#include "linksetup/KovexPictures.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "common/skin/BmpButton.h"

class CCDView;
class CSecretLogDlg;
class CSetupKov;

// One module channel.
struct _kov_channel {
  BYTE kind = 6;  // device kind code, 6 none
  BYTE channel = 0;
  BYTE discKind = 0;
  CString name;
  int module = 0;
};

// The data folder: the folder that was current when the tool started (the current folder when
// the application did not set it).
CString KovDataFolder();
void SetKovDataFolder(const CString& folder);
// A picture of "<data folder>\image\", owned by the caller; a missing one draws nothing.
COnlyBmp* KovLoadImage(const wchar_t* name);
// A window's picture buttons: each button's two pictures loaded into images[index] (normal,
// pressed) and the button made; and their end.
void KovLoadButtons(HWND owner, std::span<const kovpic::ButtonPicture> pictures, COnlyBmp* (*images)[2],
                    CBmpButton** buttons);
void KovFreeButtons(std::span<COnlyBmp* [2]> images, std::span<CBmpButton*> buttons);

class CKovexDlg : public CDialog {
 public:
  // Button indexes.
  enum { kModule1 = 0, kClose = 4, kSetup = 5, kPageA = 6, kPageB = 7, kLamp = 8, kButtons = 9 };
  static constexpr int kPageSerial = 6, kPageTrell = 7;
  static constexpr int kWidth = 790, kHeight = 320;
  static const CRect kTitleRect, kLogSpot, kMouseArea;

  explicit CKovexDlg(CWnd* parent = nullptr);
  ~CKovexDlg() override;
  static void RegisterTemplates();

  // The setup dialog's calls.
  void ChangeChannelKind(int kind, int module, int channel);
  BOOL OpenComPort();
  void SetPortName(const CString& port) { m_strPort = port; }
  void ShowPage();
  void ShowChannelLabels(int page);
  void ReadConfigCsv();
  // Config.csv from the dialog; false (after the box and the log line) when it could not be written.
  bool WriteConfigCsv();

  // Called on the port's watch thread with each received chunk; user is the dialog.
  static void OnSerialData(const BYTE* data, int length, void* user);

  CComm m_Comm;
  CSecretLogDlg* m_pLogDlg = nullptr;
  CSetupKov* m_pSetupDlg = nullptr;
  CString m_strUserDevice;
  std::vector<BYTE> m_UserCmd[10];
  int m_nRClickCount = 0;
  CCDView* m_pPanel[kov::kModules][kov::kChannels] = {};
  COnlyBmp* m_pTitle = nullptr;
  COnlyBmp* m_pImage[kButtons][2] = {};  // normal, pressed
  CBmpButton* m_pButton[kButtons] = {};
  _kov_channel m_Channel[kov::kModules][kov::kChannels];
  int m_nPressed = -1;
  int m_nModule = 0;
  int m_nPage = kPageSerial;
  CString m_strPort;
  int m_nBaud = 0;
  std::atomic<int> m_nRxSeq{0};
  std::vector<BYTE> m_Answer[kov::kModules * kov::kChannels];
  CZRProtocolCtrl* m_pProtocol = nullptr;
  CRect m_rcPanel[6];
  CStatic m_Caption[kov::kChannels];

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnCancel() override;
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnModuleFrame(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void LoadBitmaps();
  void CreatePanels();
  CCDView* CreatePanel(int module, int channel);
  void AddLog(const CString& text, int direction);
  void DrawButton(int index, bool pressed);
  int ButtonAt(CPoint point) const;
  void TakeAnswerBytes(int module, int channel);
  kov::ModuleConfig ConfigOfDialog() const;
};
