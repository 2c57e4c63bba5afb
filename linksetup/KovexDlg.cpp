/*
 * Runs the main window over four modules of twelve channels, showing six channels at a time.
 * Received chunks pass from the port's watch thread through OnSerialData into g_ParsingData, which
 * returns cut frames as WM_KOV_FRAME; OnModuleFrame and TakeAnswerBytes then gather each channel's
 * answer until it can be shown on its panel. OnInitDialog builds the parts in order of need, and
 * OnDestroy takes them down starting with the sources of data. m_Channel decides which panels can
 * appear, m_nModule and m_nPage which six of them do.
 */
#include "linksetup/KovexDlg.h"

#include <cwchar>

#include "common/skin/SkinDraw.h"
#include "linksetup/CDHelper.h"
#include "linksetup/CDView.h"
#include "linksetup/ConfigCsv.h"
#include "linksetup/Dialog_User_Setup.h"
#include "linksetup/KovMsg.h"
#include "linksetup/KovexPictures.h"
#include "linksetup/ParsingData.h"
#include "linksetup/PlayerAnswer.h"
#include "linksetup/SecretLogDlg.h"
#include "linksetup/SetupKov.h"
#include "platform/base/codepage.h"
#include "platform/fs/fs.h"
#include "platform/ui/paintdc.h"

namespace {

CString g_strDataFolder;

constexpr int kVkF11 = 0x7A;

// Six places serve twelve channels: channel c and channel c + 6 share one, as they are on
// different pages.
const CRect kPanelRects[6] = {CRect(70, 80, 420, 145),  CRect(70, 160, 420, 225),  CRect(70, 240, 420, 305),
                              CRect(430, 80, 780, 145), CRect(430, 160, 780, 225), CRect(430, 240, 780, 305)};
const CRect kCaptionRects[6] = {CRect(70, 65, 420, 79),   CRect(70, 145, 420, 159),  CRect(70, 225, 420, 239),
                                CRect(430, 65, 780, 79), CRect(430, 145, 780, 159), CRect(430, 225, 780, 239)};

}  // namespace

// The caller owns the returned picture and must delete it.
COnlyBmp* KovLoadImage(const wchar_t* name) {
  auto* image = new COnlyBmp();
  image->LoadFile(KovDataFolder() + L"\\image\\" + name);  // a missing picture draws nothing
  return image;
}

CString KovDataFolder() {
  // Until SetKovDataFolder has been called, the current directory is asked for anew on each call.
  if (!g_strDataFolder.IsEmpty()) return g_strDataFolder;
  wchar_t cwd[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, cwd);
  return CString(cwd);
}

void SetKovDataFolder(const CString& folder) { g_strDataFolder = folder; }

const CRect CKovexDlg::kTitleRect(0, 0, 755, 30);
const CRect CKovexDlg::kLogSpot(53, 12, 63, 23);
const CRect CKovexDlg::kMouseArea(0, 0, 790, 300);

BEGIN_MESSAGE_MAP(CKovexDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_RBUTTONUP()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_KOV_FRAME, &CKovexDlg::OnModuleFrame)
END_MESSAGE_MAP()

void CKovexDlg::RegisterTemplates() {
  kui::DialogTemplate t;
  t.style = WS_POPUP | WS_SYSMENU | DS_SETFONT;
  t.cx = 527;
  t.cy = 213;
  t.title = L"Kov";
  t.pointSize = 9;
  static const wchar_t* const kCaptions[kov::kChannels] = {
      L"Ch 1 - Serial", L"Ch 2 - Serial", L"Ch 3 - Serial", L"Ch 4 - Serial", L"Ch 5 - Serial", L"Ch 6 - Serial",
      L"Ch 7 - Trell",  L"Ch 8 - Trell",  L"Ch 9 - Trell",  L"Ch 10 - Trell", L"Ch 11 - Trell", L"Ch 12 - Trell"};
  // All twelve captions get the same place here; OnInitDialog moves them to their panels.
  for (int i = 0; i < kov::kChannels; ++i)
    t.items.push_back({L"STATIC", kCaptions[i], IDC_CAPTION_FIRST + i, SS_LEFT, 0, 47, 43, 233, 9});
  t.items.push_back({L"BUTTON", L"Kov Index", -1, BS_GROUPBOX, 0, 1, 23, 39, 143});
  kui::RegisterDialogTemplate(IDD_KOVEX_DIALOG, t);
  CSetupKov::RegisterTemplate();
  CDialog_User_Setup::RegisterTemplate();
  CSecretLogDlg::RegisterTemplate();
}

// The templates are registered here because the window is created from one of them later.
CKovexDlg::CKovexDlg(CWnd* parent) : CDialog(IDD_KOVEX_DIALOG, parent) { RegisterTemplates(); }

CKovexDlg::~CKovexDlg() {
  // If the window still exists, destroying it here runs OnDestroy, which frees what the dialog
  // owns.
  if (m_hWnd) DestroyWindow();
}

BOOL CKovexDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(L"Kov");
  MoveWindow(0, 0, kWidth, kHeight);
  CenterWindow();
  for (auto& module : m_Channel)
    for (_kov_channel& c : module) c.discKind = 0;

  // Both windows are created hidden and kept until OnDestroy. The log must exist before the port
  // is opened, or AddLog would drop those lines.
  m_pSetupDlg = new CSetupKov(this);
  m_pSetupDlg->Create(IDD_SETUP_KOV, this);
  m_pSetupDlg->ShowWindow(SW_HIDE);
  m_pLogDlg = new CSecretLogDlg();
  m_pLogDlg->Create(IDD_SECRET_LOG, this);
  m_pLogDlg->ShowWindow(SW_HIDE);

  for (int p = 0; p < 6; ++p) m_rcPanel[p] = kPanelRects[p];
  for (int i = 0; i < kov::kChannels; ++i) {
    m_Caption[i].SubclassDlgItem(IDC_CAPTION_FIRST + i, this);
    m_Caption[i].MoveWindow(&kCaptionRects[i % 6]);
    m_Caption[i].ShowWindow(i < 6 ? SW_SHOW : SW_HIDE);
  }
  LoadBitmaps();
  // Has to come before the setup dialog, the port and the panels, all of which take their values
  // from what is read here.
  ReadConfigCsv();

  int kinds[kov::kModules][kov::kChannels];
  for (int m = 0; m < kov::kModules; ++m)
    for (int c = 0; c < kov::kChannels; ++c) kinds[m][c] = m_Channel[m][c].kind;
  m_pSetupDlg->CopyKinds(kinds);
  m_pSetupDlg->SelectPort(m_strPort);
  m_pSetupDlg->SelectBaud(m_nBaud);
  m_pSetupDlg->LoadKinds();

  // Set before the receive thread starts, since that thread sends its frames to this window.
  g_ParsingData.m_hWnd = m_hWnd;
  g_ParsingData.Start();
  m_pProtocol = new CZRProtocolCtrl();
  m_pProtocol->AddDevice(DEVICE_ADDRESS_KOV, 0);
  OpenComPort();
  CreatePanels();
  ShowPage();
  return TRUE;
}

void KovLoadButtons(HWND owner, std::span<const kovpic::ButtonPicture> pictures, COnlyBmp* (*images)[2],
                    CBmpButton** buttons) {
  // The table's index chooses the slot and also goes to the button, so the order of the table's
  // entries doesn't matter.
  for (const kovpic::ButtonPicture& b : pictures) {
    images[b.index][0] = KovLoadImage(b.normal);
    images[b.index][1] = KovLoadImage(b.pressed);
    buttons[b.index] = kclient::MakeButton(owner, CRect(b.left, b.top, b.right, b.bottom), b.index,
                                           images[b.index][0], images[b.index][1]);
  }
}

// The pointers are cleared as well as freed, so ButtonAt and OnLButtonUp find no button
// afterwards.
void KovFreeButtons(std::span<COnlyBmp* [2]> images, std::span<CBmpButton*> buttons) {
  for (auto& pair : images)
    for (COnlyBmp*& image : pair) {
      delete image;
      image = nullptr;
    }
  for (CBmpButton*& b : buttons) {
    delete b;
    b = nullptr;
  }
}

void CKovexDlg::LoadBitmaps() {
  m_pTitle = KovLoadImage(kovpic::kTitle);
  KovLoadButtons(m_hWnd, kovpic::kButtons, m_pImage, m_pButton);
}

// Copies the channel's record into a new panel, so the kind must be set beforehand. The panel
// starts visible whatever its kind, which is why callers follow with ShowPage; it is deleted in
// ChangeChannelKind or OnDestroy.
CCDView* CKovexDlg::CreatePanel(int module, int channel) {
  _kov_channel& rec = m_Channel[module][channel];
  rec.channel = static_cast<BYTE>(channel);
  rec.module = module;
  auto* panel = new CCDView();
  panel->m_bAssigned = rec.kind != KOV_KIND_NONE;
  panel->m_bShown = panel->m_bAssigned;
  panel->m_nModule = module;
  panel->m_nChannel = static_cast<BYTE>(channel);
  panel->m_nDiscKind = rec.discKind;
  panel->Create(nullptr, L"ICON", WS_CHILD | WS_VISIBLE, m_rcPanel[channel % 6], this, rec.kind);
  return panel;
}

void CKovexDlg::CreatePanels() {
  for (int m = 0; m < kov::kModules; ++m)
    for (int c = 0; c < kov::kChannels; ++c) m_pPanel[m][c] = CreatePanel(m, c);
}

// Hides all 48 panels first and then shows the assigned ones of the current module and page, so it
// works after any change of module, page or kind.
void CKovexDlg::ShowPage() {
  for (auto& module : m_pPanel)
    for (CCDView* p : module)
      if (p && p->m_hWnd) p->ShowWindow(SW_HIDE);
  if (m_nPage != kPageSerial && m_nPage != kPageTrell) {
    ::AfxMessageBox(L"Paging is incorrect.");
  } else {
    // The serial page covers channels 0..5 and the other page 6..11.
    const int first = m_nPage == kPageSerial ? 0 : 6;
    for (int c = first; c < first + 6; ++c) {
      CCDView* p = m_pPanel[m_nModule][c];
      if (!p || m_Channel[m_nModule][c].kind == KOV_KIND_NONE) continue;
      p->m_bShown = true;
      p->ShowWindow(SW_SHOW);
      p->Invalidate(FALSE);
    }
  }
  Invalidate(FALSE);
}

void CKovexDlg::ShowChannelLabels(int page) {
  // A caption shows when both tests agree: on the Trell page, channel index 7 gives false == false
  // and is shown, index 2 gives true == false and is hidden.
  for (int i = 0; i < kov::kChannels; ++i)
    if (m_Caption[i].m_hWnd) m_Caption[i].ShowWindow((i < 6) == (page == kPageSerial) ? SW_SHOW : SW_HIDE);
}

void CKovexDlg::ChangeChannelKind(int kind, int module, int channel) {
  if (module < 0 || module >= kov::kModules || channel < 0 || channel >= kov::kChannels) return;
  _kov_channel& rec = m_Channel[module][channel];
  // An unchanged kind ends here, so its panel and what it displays are kept.
  if (rec.kind == kind) return;
  const int old = rec.kind;
  rec.kind = static_cast<BYTE>(kind);
  if (CCDView* p = m_pPanel[module][channel]) {
    // The window goes before its object. The panel is replaced rather than altered because its
    // kind and assigned state are set in CreatePanel.
    p->DestroyWindow();
    delete p;
  }
  m_pPanel[module][channel] = CreatePanel(module, channel);
  m_pPanel[module][channel]->m_nDiscKind = 0;
  CString line;
  // Module and channel are logged counted from 0, unlike the captions.
  line.Format(L"채널 정보 변경 : Kov %d , CH %d , %s-> %s", module, channel,
              CString(kov::KindName(old)).GetString(), CString(kov::KindName(kind)).GetString());
  AddLog(line, 1);
  ShowPage();
}

void CKovexDlg::AddLog(const CString& text, int direction) {
  if (m_pLogDlg) m_pLogDlg->AddLog(text, direction);
}

BOOL CKovexDlg::OpenComPort() {
  // Skips the three letters of "COM": "COM12" gives 12, while an empty or too short name gives 0.
  const int port = m_strPort.GetLength() > 3 ? static_cast<int>(std::wcstol(m_strPort.GetString() + 3, nullptr, 10)) : 0;
  CString line;
  line.Format(L"Port Info : %d, %d, %d, %d, %d", port, m_nBaud, 8, 0, 0);
  AddLog(line, 1);
  // A port outside 1..255 becomes 0, which OpenPort refuses; a plain cast would turn 300 into port
  // 44. A negative baud rate becomes 0 for the same reason.
  m_Comm.SetUp(&CKovexDlg::OnSerialData, this, static_cast<BYTE>(port > 0 && port < 256 ? port : 0),
               static_cast<DWORD>(m_nBaud > 0 ? m_nBaud : 0), 8, 0, 0);
  BOOL ok = FALSE;
  if (!m_Comm.Initialize()) {
    AddLog(L"ComPort Create is Fail ", 1);
  } else if (m_Comm.OpenPort()) {
    AddLog(L"ComPort Open is Success ", 1);
    ok = TRUE;
  } else {
    AddLog(L"ComPort Open is Fail ", 1);
  }
  if (m_hWnd) Invalidate(FALSE);  // the lamp
  return ok;
}

// Runs on the port's watch thread, so it only queues the chunk and touches no window.
void CKovexDlg::OnSerialData(const BYTE* data, int length, void* user) {
  auto* dlg = static_cast<CKovexDlg*>(user);
  g_ParsingData.PushChunk(static_cast<BYTE>(dlg->m_nRxSeq.load()), data, length);
  // The number given to the chunks runs 0..255 and then starts again: 255 + 1 = 256, and 256 &
  // 0xFF is 0.
  dlg->m_nRxSeq = (dlg->m_nRxSeq.load() + 1) & 0xFF;
}

// Once the indexes are valid, each path empties the frame buffer, so the next frame for this
// channel doesn't land behind an old one.
LRESULT CKovexDlg::OnModuleFrame(WPARAM wParam, LPARAM lParam) {
  const int m = static_cast<int>(wParam), c = static_cast<int>(lParam);
  if (m < 0 || m >= kov::kModules || c < 0 || c >= kov::kChannels) return 0;
  std::vector<BYTE>& frame = g_ParsingData.FrameBuffer(m, c);
  CCDView* panel = m_pPanel[m][c];
  if (!panel || !panel->m_bAssigned || !m_pProtocol) {
    frame.clear();
    return 0;
  }
  m_pProtocol->m_wUnit = static_cast<WORD>(m);
  // Frames with function 0x83 carry nothing for the panel and are dropped before the protocol
  // check.
  if (frame.size() > 6 && frame[6] == kov::kFunctionAnswer) {
    frame.clear();
    return 0;
  }
  const int result = m_pProtocol->CheckFrame(frame.data(), static_cast<int>(frame.size()));
  frame.clear();
  if (result != CZRProtocolCtrl::kFrameTaken) return 0;
  TakeAnswerBytes(m, c);
  return 0;
}

// Adds one frame's bytes to the channel's answer, which may take several frames to complete. The
// panel is used without a test because OnModuleFrame has already made sure of it.
void CKovexDlg::TakeAnswerBytes(int m, int c) {
  CKov* kov = m_pProtocol->GetKov();
  if (!kov) return;
  // One flat array for all channels: module 2, channel 5 is 2 + 4 * 5 = 22.
  std::vector<BYTE>& answer = m_Answer[m + kov::kModules * c];
  // The count comes from the received frame, so it is held to the size of the image; the first two
  // bytes are left out of the answer.
  const int count = std::min<int>(m_pProtocol->m_wCount, CKov::kImageSize);
  for (int i = 2; i < count; ++i) answer.push_back(kov->Image()[i]);
  switch (kov::JudgeAnswer(answer)) {
    case kov::AnswerStep::Wait:
      // Returns without clearing, so the next frame continues this answer; the other two outcomes
      // fall through to the clear below.
      return;
    case kov::AnswerStep::Decode:
      kov::DecodePlayerAnswer(answer, kov->m_Status);
      m_pPanel[m][c]->ApplyPlayerStatus(kov->m_Status);
      break;
    case kov::AnswerStep::Drop:
      break;
  }
  answer.clear();
}

// Serves both directions: WriteConfigCsv saves this copy, and ReadConfigCsv uses it as the
// defaults.
kov::ModuleConfig CKovexDlg::ConfigOfDialog() const {
  kov::ModuleConfig config;
  config.module = m_nModule;
  for (int m = 0; m < kov::kModules; ++m)
    for (int c = 0; c < kov::kChannels; ++c) config.kinds[m][c] = m_Channel[m][c].kind;
  config.port = kbase::WideToNarrow(std::wstring_view(m_strPort.GetString()));
  config.baud = m_nBaud;
  config.userDevice = kbase::WideToNarrow(std::wstring_view(m_strUserDevice.GetString()));
  for (int i = 0; i < 10; ++i) config.userCmd[i] = m_UserCmd[i];
  return config;
}

void CKovexDlg::ReadConfigCsv() {
  kov::ModuleConfig config = ConfigOfDialog();  // what the file does not give stays
  if (!kov::ReadConfigFile(KovDataFolder() + L"\\Config.csv", config)) return;
  m_nModule = config.module;
  for (int m = 0; m < kov::kModules; ++m)
    for (int c = 0; c < kov::kChannels; ++c) m_Channel[m][c].kind = config.kinds[m][c];
  m_strPort = CString(kbase::NarrowToWide(config.port).c_str());
  m_nBaud = config.baud;
  m_strUserDevice = CString(kbase::NarrowToWide(config.userDevice).c_str());
  for (int i = 0; i < 10; ++i) m_UserCmd[i] = config.userCmd[i];
}

bool CKovexDlg::WriteConfigCsv() {
  if (kov::WriteConfigFile(KovDataFolder() + L"\\Config.csv", ConfigOfDialog())) return true;
  // The old file stays as it was; the operator is told and the log keeps it.
  AddLog(L"Config.csv could not be written ", 1);
  ::AfxMessageBox(L"Config.csv could not be written.");
  return false;
}

// ---- drawing and the mouse ----

void CKovexDlg::DrawButton(int index, bool pressed) { kclient::DrawButtonNow(this, m_pButton[index], pressed); }

// The pressed picture doubles as a state mark: the current page, the current module and the lamp
// of an open port are drawn with it.
void CKovexDlg::OnPaint() {
  CPaintDC dc(this);
  kskin::DrawPicture(&dc, m_pTitle, 0, 0);
  kclient::DrawButton(&dc, m_pButton[kSetup], false);
  kclient::DrawButton(&dc, m_pButton[kClose], false);
  kclient::DrawButton(&dc, m_pButton[kPageA], m_nPage == kPageSerial);
  kclient::DrawButton(&dc, m_pButton[kPageB], m_nPage == kPageTrell);
  for (int k = 0; k < kov::kModules; ++k) kclient::DrawButton(&dc, m_pButton[k], k == m_nModule);
  kclient::DrawButton(&dc, m_pButton[kLamp], m_Comm.IsOpen() != FALSE);
}

int CKovexDlg::ButtonAt(CPoint point) const {
  // The lamp isn't in the list, so it can't be pressed.
  for (int i : {int(kClose), int(kSetup), int(kPageA), int(kPageB), 0, 1, 2, 3})
    if (m_pButton[i] && m_pButton[i]->m_rect.PtInRect(point)) return i;
  return -1;
}

void CKovexDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  // A left press anywhere restarts the count of right clicks that opens the log.
  m_nRClickCount = 0;
  if (!kMouseArea.PtInRect(point)) return;
  if (kTitleRect.PtInRect(point)) {
    // Passed on as a press on a caption, so Windows moves the window although it has no title bar
    // of its own.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    return;
  }
  const int i = ButtonAt(point);
  if (i < 0) return;
  // The module already shown stays drawn as pressed and starts no action on release.
  if (i < kov::kModules && i == m_nModule) {
    m_nPressed = -1;
    return;
  }
  m_nPressed = i;
  DrawButton(i, true);
}

void CKovexDlg::OnLButtonUp(UINT nFlags, CPoint point) {
  if (!kMouseArea.PtInRect(point)) return;
  const int i = m_nPressed;
  if (i < 0 || !m_pButton[i]) return;
  // An action needs the release to be over the button that was pressed; sliding off it cancels.
  const bool on = m_pButton[i]->m_rect.PtInRect(point);
  if (i == kSetup) {
    DrawButton(i, false);
    m_nPressed = -1;
    if (on && m_pSetupDlg) {
      m_pSetupDlg->m_nTab = m_nModule;
      // Must follow the new tab, so that the lists are filled for the module now shown.
      m_pSetupDlg->LoadKinds();
      m_pSetupDlg->Invalidate(FALSE);
      m_pSetupDlg->ShowWindow(SW_SHOW);
    }
  } else if (i == kClose) {
    DrawButton(i, false);
    m_nPressed = -1;
    // A choice that could not be kept leaves the tool open, so that nothing is lost unnoticed.
    if (on && WriteConfigCsv()) PostMessage(WM_CLOSE, 0, 0);
  } else if (i < kov::kModules) {
    if (on) {
      m_nModule = i;
      // Only the others are redrawn: the chosen button was drawn pressed on the way down and stays
      // so as the mark of the selection.
      for (int k = 0; k < kov::kModules; ++k)
        if (k != i) DrawButton(k, false);
      ShowPage();
    } else {
      DrawButton(i, false);
    }
  } else if (i == kPageA || i == kPageB) {
    if (on) {
      m_nPage = i;
      DrawButton(i == kPageA ? kPageB : kPageA, false);
      ShowPage();
    } else {
      DrawButton(i, false);
    }
    ShowChannelLabels(m_nPage);
  }
  m_nPressed = -1;
}

void CKovexDlg::OnRButtonUp(UINT nFlags, CPoint point) {
  if (!kMouseArea.PtInRect(point)) return;
  if (!kLogSpot.PtInRect(point)) {
    m_nRClickCount = 0;
    return;
  }
  // Six right releases on the spot open the log. A left press, or a right release elsewhere in the
  // mouse area, starts the count again.
  if (++m_nRClickCount >= 6) {
    m_nRClickCount = 0;
    if (m_pLogDlg) m_pLogDlg->ShowWindow(SW_SHOW);
  }
}

void CKovexDlg::OnCancel() {
  // A close request (the console's, or Escape) ends whatever the setup dialog asks on the way.
  if (m_pSetupDlg) m_pSetupDlg->EndQuestions();
  CDialog::OnCancel();
}

BOOL CKovexDlg::PreTranslateMessage(MSG* pMsg) {
  // F11, pressed or released, opens the log.
  const UINT msg = pMsg->message;
  if ((msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP) && pMsg->wParam == kVkF11 &&
      m_pLogDlg)
    m_pLogDlg->ShowWindow(SW_SHOW);
  return CDialog::PreTranslateMessage(pMsg);
}

void CKovexDlg::OnDestroy() {
  // The port first: its watch thread hands chunks to the receive thread until the port closes.
  m_Comm.ClosePort();
  // The receive thread is stopped while the window and the panels still exist, because its frames
  // are handled by both.
  g_ParsingData.Stop();
  g_ParsingData.m_hWnd = nullptr;
  for (auto& a : m_Answer) a.clear();
  for (auto& u : m_UserCmd) u.clear();
  delete m_pTitle;
  m_pTitle = nullptr;
  // Takes the pointer by reference, so the member itself becomes null. The window is destroyed
  // before its object is deleted.
  auto destroy = [](auto*& wnd) {
    if (wnd) wnd->DestroyWindow();
    delete wnd;
    wnd = nullptr;
  };
  destroy(m_pLogDlg);
  destroy(m_pSetupDlg);
  for (auto& module : m_pPanel)
    for (CCDView*& p : module) destroy(p);
  KovFreeButtons(m_pImage, m_pButton);
  delete m_pProtocol;
  m_pProtocol = nullptr;
  CDialog::OnDestroy();
}
