/*
 * Runs a four-tab mixer page: input levels, output levels, output EQ and source devices.
 * CreateControls builds the tab buttons, level controls and device panels, and needs the window
 * and m_pNetwork to exist already, because both are handed on to them. Changes made on the
 * controls arrive as window messages and go out through m_pNetwork; levels and player events from
 * the link arrive as messages too and are put into the controls and the PC panel. The tables in
 * m_pInput, m_pOutput and m_pEQ hold what is shown, while g_SystemConfig holds the kept copy that
 * RestoreIniVolumes returns to after a preset. A tab press sets m_nCurrentTab at once, but the
 * controls and the picture change on release.
 */
#include "console/devices/Manager_Control_Wnd.h"

#include <algorithm>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/INIManager.h"
#include "console/config/KeptLevels.h"
#include "console/config/SystemConfig.h"
#include "common/panels/VolumeSteps.h"
#include "console/config/messages.h"
#include "console/link/Network_Wnd.h"
#include "console/shell/BmpButton.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "common/skin/SkinDraw.h"
#include "console/shell/Message_Dlg.h"
#include "console/devices/Manager_Control_CDP.h"
#include "console/devices/Manager_Control_Deck.h"
#include "console/devices/Manager_Control_PC.h"
#include "console/devices/Manager_Control_Tuner.h"
#include "common/panels/PanelCommon.h"
#include "platform/sys/clock.h"
#include "platform/sys/process.h"

namespace {

constexpr int kOutputs = COutput_Control::kOutputs;
constexpr int kStrips = CInput_Control::kStrips;
constexpr int kBands = COutputEQ_Control::kBands;
constexpr int kMaxEq = COutputEQ_Control::kMaxPosition;
// Sent to the clients in place of a strip or output number after a whole table went to the
// controller.
constexpr BYTE kAllIndex = 255;
constexpr COLORREF kCaptionColour = RGB(250, 250, 250);
// The cells of "Preset_switch.bmp": "1-8" normal, selected, "9-16" normal, selected.
constexpr int kSwitchCellWidth = 41, kSwitchCellHeight = 21;
constexpr int kLabelWidth = 72, kLabelHeight = 18;

// A press in this rectangle is dropped before any other test and does not reach CWnd either.
const CRect kIgnored(18, 17, 68, 29);
// Codes of the plays the audio server can refuse: a play and a resume of the PC player (first
// player) and of a schedule file (second player).
constexpr int kFilePlay = 18, kFileResume = 20, kScheduleFilePlay = 0xA2, kScheduleFileResume = 0xA4;
// The audio server's "audio not ready" (two lines).
constexpr int kTextAudioNotReady = 300, kTextAudioNotReadyHint = 301;
constexpr int kSchMp3Cfg = 23;  // the schedule play lists

// A row of the table that turns a player's result code into the text of a message box.
struct PlayerResult {
  int code;
  const wchar_t* text;
};
// OnPlayerResult searches this by code, and a code without a row opens no box. The schedule codes
// 0xA2 and 0xA4 have none, so their failures reach the user through OnPlayRefused alone.
constexpr PlayerResult kPlayerResults[] = {
    {2, L"Error Volume control up!"},  {3, L"Error Volume control down!"}, {4, L"Error Volume control set!"},
    {5, L"Error Volume control mute on!"}, {6, L"Error Volume control mute off!"}, {17, L"Error File Stop!"},
    {18, L"Error File Play!"},         {19, L"Error File Pause!"},         {20, L"Error File Replay!"},
    {33, L"Error CD Stop!"},           {34, L"Error CD Play!"},            {35, L"Error CD Pause!"},
    {36, L"Error CD Replay!"},         {37, L"Error CD pre-track play!"},  {38, L"Error CD next-track play!"},
    {39, L"Error CD Track info!"},     {49, L"Error MIC Stop!"},           {50, L"Error MIC Start!"},
};

// Returns a tab's picture array, of which CreateControls uses [0] as normal and [1] as pressed.
// Any number other than 0 to 2 gives the fourth tab's pictures.
COnlyBmp* const* TabPictures(int tab) {
  CImgContainer& skin = g_ImgContainer;
  switch (tab) {
    case 0: return skin.m_Bmp_Control_btn_vol1;
    case 1: return skin.m_Bmp_Control_btn_vol2;
    case 2: return skin.m_Bmp_Control_btn_vol3;
    default: return skin.m_Bmp_Control_btn_vol4;
  }
}

}  // namespace

// The private messages reach their handlers only through these rows; a handler without one would
// compile but not be called by a message.
BEGIN_MESSAGE_MAP(CManager_Control_Wnd, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_INPUT_LEVEL_CHANGED, &CManager_Control_Wnd::OnInputLevelChanged)
  ON_MESSAGE(WM_OUTPUT_LEVEL_CHANGED, &CManager_Control_Wnd::OnOutputLevelChanged)
  ON_MESSAGE(WM_EQ_LEVEL_CHANGED, &CManager_Control_Wnd::OnEqLevelChanged)
  ON_MESSAGE(WM_INPUT_LEVELS_SEND, &CManager_Control_Wnd::OnInputLevelsSend)
  ON_MESSAGE(WM_OUTPUT_LEVELS_SEND, &CManager_Control_Wnd::OnOutputLevelsSend)
  ON_MESSAGE(WM_NET_PLAYER_RESULT, &CManager_Control_Wnd::OnPlayerResult)
  ON_MESSAGE(WM_NET_AUDIO_NOT_READY, &CManager_Control_Wnd::OnAudioNotReady)
  ON_MESSAGE(WM_NET_AUDIO_READY, &CManager_Control_Wnd::OnAudioReady)
  ON_MESSAGE(WM_NET_LEVELS, &CManager_Control_Wnd::OnLevels)
  ON_MESSAGE(WM_DEVICE_INIT_KEYS, &CManager_Control_Wnd::OnDeviceInitKeys)
  ON_MESSAGE(WM_NET_PLAYER_EVENT, &CManager_Control_Wnd::OnPlayerEvent)
  ON_MESSAGE(WM_NET_CD_TIME, &CManager_Control_Wnd::OnCdTime)
  ON_MESSAGE(WM_NET_PLAYER_165, &CManager_Control_Wnd::OnSchedulePlayerEvent)
  ON_MESSAGE(WM_NET_SOURCE_ANSWER, &CManager_Control_Wnd::OnSourceAnswer)
  ON_MESSAGE(WM_NET_SOURCE_STATUS, &CManager_Control_Wnd::OnSourceStatus)
  ON_MESSAGE(WM_CD_RESUME_TRACK, &CManager_Control_Wnd::OnCdResumeTrack)
  ON_MESSAGE(WM_CD_PLAY_TRACK, &CManager_Control_Wnd::OnCdPlayTrack)
  ON_MESSAGE(WM_TUNER_SET_PRESET, &CManager_Control_Wnd::OnTunerSetPreset)
  ON_MESSAGE(WM_TUNER_RESTORE_PRESET, &CManager_Control_Wnd::OnTunerRestorePreset)
  ON_MESSAGE(WM_NET_PLAYER_FILE_END, &CManager_Control_Wnd::OnPlayerFileEnd)
  ON_MESSAGE(WM_NET_PLAYER_FILE, &CManager_Control_Wnd::OnPlayerFile)
  ON_MESSAGE(WM_NET_REMOTE_TRANSPORT, &CManager_Control_Wnd::OnRemoteTransport)
END_MESSAGE_MAP()

CManager_Control_Wnd::CManager_Control_Wnd()
    : m_nCurrentTab(0),
      m_nPendingTab(-1),
      m_bCreated(0),
      m_bLinked(0),
      m_bSetupPressed(0),
      m_nPanelCount{1, 1, 1, 1},
      m_pNetwork(nullptr),
      m_pCDP(nullptr),
      m_pTuner(nullptr),
      m_pDeck(nullptr),
      m_pPC(nullptr),
      m_pTabButton{} {}

// m_pNetwork is not deleted: the page only borrows the link.
CManager_Control_Wnd::~CManager_Control_Wnd() {
  // The device panels, then the level controls, which keep their levels in Device_Cfg, the tab
  // buttons and the font.
  delete m_pCDP;
  m_pCDP = nullptr;
  delete m_pTuner;
  m_pTuner = nullptr;
  delete m_pDeck;
  m_pDeck = nullptr;
  delete m_pPC;
  m_pPC = nullptr;
  // Reset by hand to fix the order. Left to the members' own destructors, these would go after the
  // font was deleted and in reverse order, EQ first.
  m_pInput.reset();
  m_pOutput.reset();
  m_pEQ.reset();
  for (CBmpButton*& button : m_pTabButton) {
    delete button;
    button = nullptr;
  }
  m_Font.DeleteObject();
}

// ---- creation -------------------------------------------------------------------------------------

void CManager_Control_Wnd::CreateControls() {
  // Tabs lie edge to edge, 78 pixels wide: tab 2 runs from x 174 to 252.
  for (int t = 0; t < kTabs; ++t) m_rcTab[t].SetRect(18 + 78 * t, 44, 96 + 78 * t, 69);
  // Two rows of four cells, in content coordinates rather than page coordinates. The step of 79
  // against a width of 78 leaves a one-pixel gap; cell 5 is column 1 of the second row, at
  // (79,138)-(157,276).
  for (int i = 0; i < 8; ++i) {
    const int left = 79 * (i % 4), top = i < 4 ? 0 : 138;
    m_rcCell[i].SetRect(left, top, left + 78, top + 138);
  }
  for (int s = 0; s < 4; ++s) m_rcSlot[s].SetRect(0, 68 * s, 318, 68 * s + 64);
  m_rcPageButton[0].SetRect(241, 14, 282, 33);
  m_rcPageButton[1].SetRect(290, 14, 331, 33);
  m_rcLink.SetRect(103, 15, 123, 36);
  m_rcSetup.SetRect(180, 14, 219, 33);
  if (!m_Font.GetSafeHandle()) kskin::CreateTextFont(this, m_Font, L"Microsoft Sans Serif", 600, 8);

  for (int t = 0; t < kTabs; ++t) {
    auto* button = new CBmpButton();
    button->m_rcButton = m_rcTab[t];
    button->m_nIndex = t;
    // Copies the handle as it is now, so the page's window must have been created before
    // CreateControls runs.
    button->m_hWndOwner = m_hWnd;
    button->m_pBmpNormal = TabPictures(t)[0];
    button->m_pBmpPressed = TabPictures(t)[1];
    m_pTabButton[t] = button;
  }

  constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE;
  m_pInput = std::make_unique<CInput_Control>();
  m_pInput->Create(nullptr, nullptr, kStyle, CRect(0, 65, 315, 346), this, kInputId);
  // The strips get the address of m_bLinked, not its value, so they must not outlive this page.
  // The output faders get the same address, which makes one flag serve both tabs.
  m_pInput->CreateStrips(m_hWnd, &m_bLinked);
  m_pInput->ShowWindow(SW_SHOW);
  m_pOutput = std::make_unique<COutput_Control>();
  m_pOutput->Create(nullptr, nullptr, kStyle, CRect(0, 65, 315, 346), this, kOutputId);
  m_pOutput->CreateFaders(m_hWnd, &m_bLinked);
  m_pOutput->ShowWindow(SW_HIDE);
  m_pEQ = std::make_unique<COutputEQ_Control>();
  m_pEQ->Create(nullptr, nullptr, kStyle, CRect(0, 65, 332, 346), this, kEqId);
  m_pEQ->CreateFaders(m_hWnd, m_pNetwork);
  m_pEQ->ShowWindow(SW_HIDE);

  // Seeds the link's EQ table from the faders. The two count in opposite directions: position 0 is
  // level kMaxEq, and position kMaxEq is level 0.
  if (m_pNetwork)
    for (int o = 0; o < kOutputs; ++o)
      for (int b = 0; b < kBands; ++b) m_pNetwork->m_nEqLevel[o][b] = kMaxEq - m_pEQ->m_nPosition[o][b];

  // A console that starts locked starts with its faders locked.
  m_pInput->ApplyLockState();
  m_pOutput->ApplyLockState();
  m_pEQ->ApplyLockState();

  CreateDevicePanels();
  // Like the other three panels, this one is created without WS_VISIBLE and stays hidden until
  // DrawPage runs with tab 3 current.
  m_pPC = new CManager_Control_PC();
  m_pPC->Create(nullptr, nullptr, WS_CHILD, CRect(14, 279, 329, 344), this, CManager_Control_PC::kId);
  m_pPC->Init(m_pNetwork);
}

void CManager_Control_Wnd::CreateDevicePanels() {
  CImgContainer& skin = g_ImgContainer;
  m_pCDP = new CManager_Control_CDP();
  // The four panel windows stand 68 pixels apart, at y 75, 143, 211 and 279. The first top-left
  // corner equals kContentAt, so slot 0 starts at the content's origin.
  m_pCDP->Create(nullptr, nullptr, WS_CHILD, CRect(14, 75, 329, 140), this, CManager_Control_CDP::kId);
  m_pCDP->InitLayout();
  // The pointer is copied into the panel, so setting the page's m_pNetwork later would not reach
  // the panels.
  m_pCDP->m_pNetwork = m_pNetwork;
  m_pCDP->m_pNumBmp = skin.m_Bmp_Control_Control_num;
  m_pCDP->m_pDigitBmp = skin.m_Bmp_Control_CDP_Num;
  m_pCDP->m_pPlayBmp = skin.m_Bmp_Control_CDP_Play;
  m_pCDP->m_pChannelBmp = skin.m_Bmp_Control_CDP_channel;
  m_pCDP->m_pMediaBmp = skin.m_Bmp_Control_disk_num;
  m_pCDP->m_pDiscBmp = skin.m_Bmp_Control_Deck_rolling;
  m_pCDP->m_bShown = 1;
  m_pCDP->FillPlayers();

  m_pTuner = new CManager_Control_Tuner();
  m_pTuner->Create(nullptr, nullptr, WS_CHILD, CRect(14, 143, 329, 208), this, CManager_Control_Tuner::kId);
  m_pTuner->m_pChannelBmp = skin.m_Bmp_Control_CDP_channel;
  m_pTuner->m_pNumBmp = skin.m_Bmp_Control_Control_num;
  m_pTuner->m_pPresetBmp = skin.m_Bmp_Control_tuner_num;
  m_pTuner->m_pNetwork = m_pNetwork;
  m_pTuner->Init();
  m_pTuner->m_bShown = 1;
  m_pTuner->LoadPort();

  m_pDeck = new CManager_Control_Deck();
  m_pDeck->Create(nullptr, nullptr, WS_CHILD, CRect(14, 211, 329, 276), this, CManager_Control_Deck::kId);
  m_pDeck->m_pNetwork = m_pNetwork;
  m_pDeck->m_pChannelBmp = skin.m_Bmp_Control_CDP_channel;
  m_pDeck->m_pTapeBmp = skin.m_Bmp_Control_Deck_rolling;
  m_pDeck->m_pPlayBmp = skin.m_Bmp_Control_deck_play;
  m_pDeck->m_pControlBmp = skin.m_Bmp_Control_Deck_Control;
  m_pDeck->m_pLcdBmp = skin.m_Bmp_Control_Deck_lcd;
  m_pDeck->InitLayout();
  m_pDeck->m_bShown = 1;
}

void CManager_Control_Wnd::DoPcPlayerCommand(int command) {
  if (m_pPC) m_pPC->DoCommand(command);
}

// An event with wParam 0 is ignored. Any other stores the reported position and ends a schedule
// showing that OnSchedulePlayerEvent had started.
LRESULT CManager_Control_Wnd::OnPlayerEvent(WPARAM wParam, LPARAM lParam) {
  if (wParam && m_pPC) {
    m_pPC->m_nReportedPos = static_cast<int>(lParam);
    if (m_pPC->m_bSchedulePlay) m_pPC->EndSchedulePlay();
  }
  return 0;
}

LRESULT CManager_Control_Wnd::OnCdTime(WPARAM wParam, LPARAM lParam) {
  if (m_pPC) {
    // The track comes in wParam; lParam packs the length in its high word and the position in its
    // low word. 0x00F0001E gives length 240 and position 30. The mask after the shift removes the
    // sign bits that a negative LPARAM would bring down.
    m_pPC->m_nCdTrack = static_cast<int>(wParam);
    m_pPC->m_nCdLength = static_cast<int>((lParam >> 16) & 0xFFFF);
    m_pPC->m_nCdPosition = static_cast<int>(lParam & 0xFFFF);
  }
  return 0;
}

LRESULT CManager_Control_Wnd::OnSchedulePlayerEvent(WPARAM wParam, LPARAM lParam) {
  if (!m_pPC) return 0;
  m_pPC->ShowSchedulePlay(static_cast<int>(wParam), static_cast<int>(lParam), 1);
  // This flag is what makes the next OnPlayerEvent call EndSchedulePlay.
  m_pPC->m_bSchedulePlay = 1;
  return 0;
}

// ---- drawing -------------------------------------------------------------------------------------

void CManager_Control_Wnd::DrawCaptions(CDC* dc, int x, int y, bool labels) {
  // (x, y) is where the content's origin lies on the DC: (0, 0) when drawing into DrawPage's
  // memory bitmap, kContentAt when drawing straight on the window.
  CFont* old = dc->SelectObject(&m_Font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kCaptionColour);
  for (int i = 0; i < 8; ++i) {
    const CRect& cell = m_rcCell[i];
    CString caption;
    // The input captions form one table with eight entries to a page: cell 3 of page 1 shows entry
    // 11. The other tabs number their cells from 1.
    if (m_nCurrentTab == 0 && m_pInput)
      caption = m_pInput->m_strCaption[8 * m_pInput->m_nInputPage + i];
    else
      caption.Format(g_GrolbalControl.m_bEnglish ? L"Output %d" : L"출력 %d", i + 1);
    // The text is drawn transparently, so the label picture has to cover the old caption first;
    // otherwise a page change would leave both texts on top of each other. It is centred: 72 in a
    // cell of 78 leaves 3 pixels on each side.
    if (labels)
      kskin::DrawPicture(dc, g_ImgContainer.m_Bmp_Control_volume_label_bk, x + cell.left + (cell.Width() - kLabelWidth) / 2,
                         y + cell.top + 4);
    CRect r(x + cell.left, y + cell.top + 5, x + cell.right, y + cell.top + 20);
    dc->DrawText(caption, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  // The font must leave the DC before it can be deleted safely, and a borrowed DC should go back
  // as it came.
  dc->SelectObject(old);
}

void CManager_Control_Wnd::DrawPageButtons(CDC* dc, int x, int y) {
  const int yy = y + kDrawShift;
  // Only the input tab has pages. On the others a blank picture, placed at the first button, is
  // drawn instead.
  if (m_nCurrentTab != 0) {
    kskin::DrawPicture(dc, g_ImgContainer.m_Bmp_Control_Blank_bk, x + m_rcPageButton[0].left, yy + m_rcPageButton[0].top);
    return;
  }
  COnlyBmp* cells = g_ImgContainer.m_Bmp_Manager_Preset_switch;
  if (!cells) return;
  const int page = m_pInput ? m_pInput->m_nInputPage : 0;
  for (int b = 0; b < 2; ++b) {
    // Each button owns two neighbouring cells, normal then selected. With page 1 shown, button 0
    // takes cell 0 at x 0 and button 1 takes cell 3 at x 123.
    const int cell = (2 * b + (b == page ? 1 : 0)) * kSwitchCellWidth;
    const CRect& r = m_rcPageButton[b];
    cells->DrawPart(dc, CRect(x + r.left, yy + r.top, x + r.left + kSwitchCellWidth, yy + r.top + kSwitchCellHeight),
                    CRect(cell, 0, cell + kSwitchCellWidth, kSwitchCellHeight));
  }
}

void CManager_Control_Wnd::DrawLinkButton(CDC* dc, int x, int y) {
  // The link is shown as on only where it applies, tabs 0 and 1. m_bLinked itself is left alone,
  // so the mark returns when the user goes back to one of them.
  const bool on = m_nCurrentTab <= 1 && m_bLinked;
  kskin::DrawPicture(dc, g_ImgContainer.m_Bmp_Setting_brak_check[on ? 1 : 0], x + m_rcLink.left,
                     y + kDrawShift + m_rcLink.top);
}

void CManager_Control_Wnd::DrawPage(CDC* pDC, int x, int y) {
  // Nothing is drawn, and no device panel is shown or hidden, until the operation screen has set
  // m_bCreated.
  if (!m_bCreated || !pDC) return;
  // The content is composed in a memory bitmap and copied in one step, so the window does not show
  // the background being painted before the cells.
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  CBitmap content;
  content.CreateCompatibleBitmap(pDC, kContentWidth, kContentHeight);
  CBitmap* old = mem.SelectObject(&content);
  kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_Control_Control_bk, 0, 0);
  // Tabs 0 to 2 hide the device panels here, tab 3 lets them draw into their slots, once the
  // panels exist.
  if (m_nCurrentTab == 0 || m_nCurrentTab == 1) {
    for (const CRect& cell : m_rcCell)
      kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_Control_Manager_volume_bk, cell.left, cell.top);
    DrawCaptions(&mem, 0, 0, true);
  } else if (m_nCurrentTab == 2) {
    kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_Control_eq_bk, 0, 18);
    if (m_pEQ) m_pEQ->DrawSelectors(&mem, 0, 0);
  }
  // The panels in slot order, each into its slot of the content.
  CManager_Control_CDP* cd = m_pCDP;
  CManager_Control_Tuner* tuner = m_pTuner;
  CManager_Control_Deck* deck = m_pDeck;
  CManager_Control_PC* pc = m_pPC;
  // Drawing also decides the visibility of the device panels. ShowTabControls does not touch them,
  // so a tab change is complete only after DrawPage has run as well.
  CWnd* panels[] = {cd, tuner, deck, pc};
  for (CWnd* panel : panels)
    if (panel) panel->ShowWindow(m_nCurrentTab == 3 ? SW_SHOW : SW_HIDE);
  if (m_nCurrentTab == 3) {
    if (cd) cd->Draw(&mem);
    if (tuner) tuner->Draw(&mem);
    if (deck) deck->Draw(&mem);
    if (pc) pc->Draw(&mem);
  }
  pDC->BitBlt(x + kContentAt.x, y + kDrawShift + kContentAt.y, kContentWidth, kContentHeight, &mem, 0, 0, SRCCOPY);
  // The bitmap must be out of the DC before it is destroyed, and content, declared after mem, is
  // destroyed first. GDI does not delete a bitmap that is still selected.
  mem.SelectObject(old);
  // These buttons lie above the content area, at y 14 to 36, so they go directly to the target DC
  // rather than into the bitmap.
  DrawPageButtons(pDC, x, y);
  DrawLinkButton(pDC, x, y);
  kskin::DrawPicture(pDC, g_ImgContainer.m_Bmp_Control_btn_kov[0], x + m_rcSetup.left, y + kDrawShift + m_rcSetup.top);
}

void CManager_Control_Wnd::DrawTabs(CDC* pDC, int x, int y) {
  // m_nCurrentTab is a public member and is used as an index here, hence the range check.
  if (!pDC || m_nCurrentTab < 0 || m_nCurrentTab >= kTabs || !m_pTabButton[m_nCurrentTab]) return;
  CBmpButton* button = m_pTabButton[m_nCurrentTab];
  // Only the current tab's button is drawn, in its pressed state.
  button->m_nState = 1;
  button->DrawAt(pDC, x, y + kDrawShift);
}

void CManager_Control_Wnd::DrawButtonPicture(COnlyBmp* picture, const CRect& rc) {
  // A client DC already uses page coordinates, so kDrawShift plays no part here.
  CClientDC dc(this);
  kskin::DrawPicture(&dc, picture, rc.left, rc.top);
}

// ---- the mouse -----------------------------------------------------------------------------------

void CManager_Control_Wnd::OnLButtonDown(UINT nFlags, CPoint point) {
  if (kIgnored.PtInRect(point)) return;
  if (m_rcSetup.PtInRect(point)) {
    DrawButtonPicture(g_ImgContainer.m_Bmp_Control_btn_kov[1], m_rcSetup);
    m_bSetupPressed = 1;
    SetCapture();  // the release comes here wherever it is
    return;
  }
  if (m_rcLink.PtInRect(point)) {
    // The lock is tested before the tab, so a locked console shows the box on all four tabs, while
    // an unlocked press on tab 2 or 3 does nothing.
    if (g_GrolbalControl.m_bLocked) {
      ShowLockedBox();
      return;
    }
    if (m_nCurrentTab <= 1) {
      m_bLinked = m_bLinked ? 0 : 1;
      CClientDC dc(this);
      // DrawLinkButton adds kDrawShift to y; passing -kDrawShift cancels it, so the button at page
      // y 15 is drawn at client y 15.
      DrawLinkButton(&dc, 0, -kDrawShift);
    }
    return;
  }
  if (m_nCurrentTab == 0 && m_pInput) {
    for (int b = 0; b < 2; ++b) {
      if (!m_rcPageButton[b].PtInRect(point)) continue;
      // A press on the page already shown is used up without redrawing.
      if (m_pInput->m_nInputPage != b) {
        m_pInput->ShowPage(b);
        CClientDC dc(this);
        DrawPageButtons(&dc, 0, -kDrawShift);
        // ShowPage has changed m_nInputPage by now, or the old captions would be drawn again. No
        // memory bitmap is involved here, hence kContentAt as the origin.
        DrawCaptions(&dc, kContentAt.x, kContentAt.y, true);
      }
      return;
    }
  }
  for (int t = 0; t < kTabs; ++t) {
    if (!m_rcTab[t].PtInRect(point)) continue;
    // Leaves before the capture is taken and m_nPendingTab is set, so the release redraws nothing.
    if (t == m_nCurrentTab) return;
    CClientDC dc(this);
    if (CBmpButton* current = m_pTabButton[m_nCurrentTab]) {
      current->m_nState = 0;
      current->Draw(&dc);
    }
    if (CBmpButton* next = m_pTabButton[t]) {
      next->m_nState = 1;
      next->Draw(&dc);
    }
    // The tab counts as current from the press on; m_nPendingTab tells OnLButtonUp that controls
    // and content still have to follow.
    m_nCurrentTab = t;
    m_nPendingTab = t;
    // Without the capture, a release outside the window would not arrive here and the old tab's
    // controls would stay visible.
    SetCapture();
    return;
  }
  CWnd::OnLButtonDown(nFlags, point);
}

void CManager_Control_Wnd::OnLButtonUp(UINT nFlags, CPoint point) {
  // Gives the capture up only if this window holds it, so that another window's is not taken away.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // A tab change is completed wherever the button is released, unlike the setup button below,
  // which acts only on a release inside its rectangle.
  if (m_nPendingTab >= 0) {
    m_nPendingTab = -1;
    ShowTabControls();
    CClientDC dc(this);
    DrawPage(&dc, 0, -kDrawShift);
  }
  if (m_bSetupPressed) {
    // Cleared before StartSetupTool, which may open a message box whose loop delivers further
    // messages to this window.
    m_bSetupPressed = 0;
    DrawButtonPicture(g_ImgContainer.m_Bmp_Control_btn_kov[0], m_rcSetup);
    if (m_rcSetup.PtInRect(point)) StartSetupTool();
  }
  CWnd::OnLButtonUp(nFlags, point);
}

void CManager_Control_Wnd::ShowTabControls() {
  // Needs all three level controls; before CreateControls has made them this does nothing.
  if (!m_pInput || !m_pOutput || !m_pEQ) return;
  m_pInput->ShowWindow(m_nCurrentTab == 0 ? SW_SHOW : SW_HIDE);
  // Showing the parent window is not enough after HideAll: ShowPage is called even for an
  // unchanged page to bring its strips back. On tab 3 all three level controls end up hidden.
  if (m_nCurrentTab == 0)
    m_pInput->ShowPage(m_pInput->m_nInputPage);
  else
    m_pInput->HideAll();
  m_pOutput->ShowWindow(m_nCurrentTab == 1 ? SW_SHOW : SW_HIDE);
  if (m_nCurrentTab == 1)
    m_pOutput->ShowFaders(0, kOutputs);
  else
    m_pOutput->HideAll();
  m_pEQ->ShowWindow(m_nCurrentTab == 2 ? SW_SHOW : SW_HIDE);
  m_pEQ->ShowFaders(m_nCurrentTab == 2);
}

void CManager_Control_Wnd::StartSetupTool() {
  // A tool that is already running is found by its window title and shown, instead of a second one
  // being started.
  if (HWND tool = ::FindWindow(nullptr, L"Kov")) {
    ::ShowWindow(tool, SW_SHOW);
    return;
  }
  // An array and not a pointer to a literal, because CreateProcessW may write into the command
  // line it is given.
  wchar_t commandLine[] = L"Kovex.EXE";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ::MessageBox(m_hWnd, L"Cannot find Kov App.", L"", MB_OK);
    return;
  }
  // Closing the two handles does not end the tool; keeping them open would leak them on each
  // start.
  if (pi.hProcess) ::CloseHandle(pi.hProcess);
  if (pi.hThread) ::CloseHandle(pi.hThread);
}

// ---- level notices -------------------------------------------------------------------------------

LRESULT CManager_Control_Wnd::OnInputLevelChanged(WPARAM wParam, LPARAM lParam) {
  const int strip = static_cast<int>(wParam), level = static_cast<int>(lParam);
  // The controller comes first: if the level could not be sent, the clients are not told of it.
  if (!m_pNetwork || !m_pNetwork->SendInputLevel(strip, level)) return 0;
  // The first argument tells the tables apart: 1 for inputs here, 2 for outputs in
  // OnOutputLevelChanged.
  m_pNetwork->SendLevelChangeToClients(1, static_cast<BYTE>(strip), static_cast<BYTE>(level));
  return 0;
}

LRESULT CManager_Control_Wnd::OnOutputLevelChanged(WPARAM wParam, LPARAM lParam) {
  const int output = static_cast<int>(wParam), level = static_cast<int>(lParam);
  if (!m_pNetwork || !m_pNetwork->SendOutputLevel(output, level)) return 0;
  m_pNetwork->SendLevelChangeToClients(2, static_cast<BYTE>(output), static_cast<BYTE>(level));
  return 0;
}

LRESULT CManager_Control_Wnd::OnEqLevelChanged(WPARAM wParam, LPARAM lParam) {
  // wParam packs the band in its low byte and the output in the next: 0x0203 is output 2, band 3.
  const int band = static_cast<int>(wParam & 0xFF), output = static_cast<int>((wParam >> 8) & 0xFF);
  const int position = static_cast<int>(lParam);
  // The fader position is turned into the link's level, which runs the other way: position 0 sends
  // kMaxEq. A position out of range is dropped, not clamped.
  if (m_pNetwork && position >= 0 && position <= kMaxEq) m_pNetwork->SendOutputEq(output, kMaxEq - position, band);
  return 0;
}

LRESULT CManager_Control_Wnd::OnInputLevelsSend(WPARAM, LPARAM) {
  if (!m_pNetwork || !m_pInput) return 0;
  m_pNetwork->SendInputLevels(m_pInput->m_nLevel);
  // The controller gets the whole table, the clients one notice with index 255 and the level of
  // strip 0.
  m_pNetwork->SendLevelChangeToClients(1, kAllIndex, static_cast<BYTE>(m_pInput->m_nLevel[0]));
  return 0;
}

LRESULT CManager_Control_Wnd::OnOutputLevelsSend(WPARAM, LPARAM) {
  if (!m_pNetwork || !m_pOutput) return 0;
  m_pNetwork->SendOutputLevels(m_pOutput->m_nLevel);
  m_pNetwork->SendLevelChangeToClients(2, kAllIndex, static_cast<BYTE>(m_pOutput->m_nLevel[0]));
  return 0;
}

void CManager_Control_Wnd::OnPlayRefused(int code) {
  // Codes other than the four named ones pass through both tests without effect.
  if ((code == kFilePlay || code == kFileResume) && m_pPC) m_pPC->ShowPlayFailed();
  // The list number is -1 until a schedule file has been handed over, and then there is no file to
  // name.
  if ((code == kScheduleFilePlay || code == kScheduleFileResume) && m_nScheduleFileList >= 0) {
    CString section, key;
    // The play lists are stored with the list number as section and the file number as key, so
    // file 2 of list 3 is key "2" in section "3".
    section.Format(L"%d", m_nScheduleFileList);
    key.Format(L"%d", m_nScheduleFileIndex);
    const CString path = g_INIManager.GetString(kSchMp3Cfg, section, key, L"");
    g_EventLog.LogEvent(L" Scheduler : ", L"file open error [%s] :  [%d]fileIndex, [%d]SubIndex ",
                        static_cast<const wchar_t*>(path), m_nScheduleFileList, m_nScheduleFileIndex);
    if (m_pPC) m_pPC->ShowScheduleFailed(path);
  }
}

LRESULT CManager_Control_Wnd::OnPlayerResult(WPARAM wParam, LPARAM) {
  // Only the low byte is the result code; higher bits are ignored.
  const int code = static_cast<int>(wParam & 0xFF);
  // A file the audio server could not play is shown on the PC player and logged, not only boxed.
  OnPlayRefused(code);
  for (const PlayerResult& r : kPlayerResults)
    if (r.code == code) {
      ::MessageBox(m_hWnd, r.text, nullptr, MB_OK);
      break;
    }
  return 0;
}

LRESULT CManager_Control_Wnd::OnAudioNotReady(WPARAM, LPARAM lParam) {
  // lParam names the refused command only when it lies in 0 to 255. A negative or larger value
  // names none, and OnPlayRefused is then skipped.
  const int refused = static_cast<int>(lParam);
  // Nothing the audio server was asked to play plays: the counts stop before the box, whose
  // modal loop keeps the timers running. A PC player that counts stops whatever command was
  // refused, and when an outage begins: without audio its own play does not play either.
  if (refused >= 0 && (refused >> 8) == 0) OnPlayRefused(refused & 0xFF);
  if (m_pPC && m_pPC->m_nState == CManager_Control_PC::kPlaying) m_pPC->ShowPlayFailed();
  // Further notices in the same outage still stop the counting above, but are neither logged nor
  // shown again.
  if (m_bAudioNotReadyShown) return 0;
  // Set before DoModal, whose loop goes on delivering messages: a second notice arriving meanwhile
  // would otherwise open another box.
  m_bAudioNotReadyShown = 1;
  g_EventLog.LogEvent(L" System : ", L"Audio server: audio not ready, nothing can be played");
  CMessage_Dlg box;
  box.m_nFontSize = 12;
  box.m_strLine1 = GetLanguageText(kTextAudioNotReady);
  box.m_strLine2 = GetLanguageText(kTextAudioNotReadyHint);
  box.DoModal();
  return 0;
}

// A "ready" with no outage under way is ignored and leaves no log line.
LRESULT CManager_Control_Wnd::OnAudioReady(WPARAM, LPARAM) {
  // The outage is over: the next one is told and logged again.
  if (!m_bAudioNotReadyShown) return 0;
  m_bAudioNotReadyShown = 0;
  g_EventLog.LogEvent(L" System : ", L"Audio server: audio ready again, plays are heard");
  return 0;
}

// ---- levels from the controller, presets and the kept levels -------------------------------------

void CManager_Control_Wnd::RefreshToolTips() {
  if (m_pInput) m_pInput->RefreshToolTips();
  if (m_pOutput) m_pOutput->RefreshToolTips();
}

void CManager_Control_Wnd::KeepLevels() {
  // m_pInput and m_pOutput are used unchecked, so callers must have tested them, as OnLevels does.
  // EQ positions are not copied here; OnLevels stores them itself.
  for (int s = 0; s < kStrips; ++s) g_SystemConfig.m_nInputLevel[s] = m_pInput->m_nLevel[s];
  for (int o = 0; o < kOutputs; ++o) g_SystemConfig.m_nOutputLevel[o] = m_pOutput->m_nLevel[o];
}

void CManager_Control_Wnd::SendAllLevels() {
  if (!m_pNetwork) return;
  m_pNetwork->SendInputLevels(m_pInput->m_nLevel);
  // Five pauses of 100 ms keep about half a second between the two tables. The calling thread is
  // blocked meanwhile and handles no messages.
  for (int i = 0; i < 5; ++i) ::Sleep(kLevelTablePauseMs);
  m_pNetwork->SendOutputLevels(m_pOutput->m_nLevel);
}

LRESULT CManager_Control_Wnd::OnLevels(WPARAM wParam, LPARAM) {
  if (!m_pNetwork || !m_pInput || !m_pOutput || !m_pEQ) return 0;
  // The link's table is ordered by channel and holds level codes, while the strips have their own
  // order and use level indexes. Both have to be converted. Outputs need only the second step.
  for (int c = 0; c < kStrips; ++c) m_pInput->PutLevel(ChannelToInput(c), LevelCodeToIndex(m_pNetwork->m_nInputLevel[c]));
  for (int o = 0; o < kOutputs; ++o) m_pOutput->PutLevel(o, LevelCodeToIndex(m_pNetwork->m_nOutputLevel[o]));
  for (int o = 0; o < kOutputs; ++o)
    for (int b = 0; b < kBands; ++b) {
      // Level 0 gives position kMaxEq. The clamp keeps a received level above kMaxEq from becoming
      // a negative position.
      const int position = std::clamp(kMaxEq - m_pNetwork->m_nEqLevel[o][b].load(), 0, kMaxEq);
      m_pEQ->m_nPosition[o][b] = position;
      g_SystemConfig.m_nOutputEq[o][b] = position;
    }
  m_pEQ->ShowOutput(m_pEQ->m_nShownOutput);
  RefreshToolTips();
  // Runs after the PutLevel calls because it copies from the controls' tables.
  KeepLevels();
  // A nonzero wParam asks for the levels to be sent back to the controller; with 0 they are only
  // shown and kept.
  if (wParam) SendAllLevels();
  return 0;
}

void CManager_Control_Wnd::LoadPresetVolumes(int preset) {
  if (preset < 0 || preset >= MAX_PRESET || !m_pInput || !m_pOutput || !m_pEQ) return;
  // Like the link's tables, a preset stores its inputs by channel and its levels as codes, so the
  // conversions match those in OnLevels. g_SystemConfig's kept levels and EQ positions are not
  // written, which lets RestoreIniVolumes undo the preset.
  const _preset_info& p = g_SystemConfig.m_Presets[preset];
  for (int c = 0; c < kStrips; ++c) m_pInput->PutLevel(ChannelToInput(c), LevelCodeToIndex(p.byInput[c]));
  for (int o = 0; o < kOutputs; ++o) m_pOutput->PutLevel(o, LevelCodeToIndex(p.byOutput[o]));
  if (m_pNetwork)
    for (int o = 0; o < kOutputs; ++o)
      for (int c = 0; c < kStrips; ++c) m_pNetwork->m_nMixLevel[o][c] = p.byMixing[o][c];
  for (int o = 0; o < kOutputs; ++o)
    for (int b = 0; b < kBands; ++b) m_pEQ->m_nPosition[o][b] = std::clamp(kMaxEq - p.byEq[o][b], 0, kMaxEq);
  m_pEQ->ShowOutput(m_pEQ->m_nShownOutput);
  RefreshToolTips();
}

void CManager_Control_Wnd::RestoreIniVolumes() {
  if (!m_pInput || !m_pOutput || !m_pEQ) return;
  // The kept levels are already indexes in strip order, as KeepLevels wrote them, so neither
  // ChannelToInput nor LevelCodeToIndex may be applied.
  for (int s = 0; s < kStrips; ++s) m_pInput->PutLevel(s, g_SystemConfig.m_nInputLevel[s]);
  for (int o = 0; o < kOutputs; ++o) m_pOutput->PutLevel(o, g_SystemConfig.m_nOutputLevel[o]);
  // Sets the mixing levels of inputs 6 and up to off in the link's table; inputs 0 to 5 keep what
  // they have.
  if (m_pNetwork)
    for (int o = 0; o < kOutputs; ++o)
      for (int c = 6; c < kStrips; ++c) m_pNetwork->m_nMixLevel[o][c] = LEVEL_CODE_OFF;
  for (int o = 0; o < kOutputs; ++o)
    for (int b = 0; b < kBands; ++b)
      m_pEQ->m_nPosition[o][b] = std::clamp(g_SystemConfig.m_nOutputEq[o][b].load(), 0, kMaxEq);
  m_pEQ->ShowOutput(m_pEQ->m_nShownOutput);
  // Must follow the PutLevel calls, since it sends the controls' own tables. It includes the pause
  // of about half a second.
  SendAllLevels();
  RefreshToolTips();
  if (!m_pNetwork) return;
  // The client message takes byte arrays, so the int tables are narrowed first; outputs are passed
  // before inputs.
  BYTE outputs[kOutputs], inputs[kStrips];
  for (int o = 0; o < kOutputs; ++o) outputs[o] = static_cast<BYTE>(m_pOutput->m_nLevel[o]);
  for (int s = 0; s < kStrips; ++s) inputs[s] = static_cast<BYTE>(m_pInput->m_nLevel[s]);
  m_pNetwork->SendLevelsToClients(outputs, inputs);
}

int CManager_Control_Wnd::InputFaderIndex(int f) const {
  // The result 0 can also be a strip's real level, so a caller cannot tell a bad index or a
  // missing control from it.
  if (!m_pInput || f < 0 || f >= kStrips) return 0;
  return m_pInput->m_nLevel[f];
}

int CManager_Control_Wnd::OutputFaderIndex(int o) const {
  if (!m_pOutput || o < 0 || o >= kOutputs) return 0;
  return m_pOutput->m_nLevel[o];
}
