/*
 * Plays the marked files of the shared list in g_SystemConfig by sending link commands with the
 * current index, and shows title, elapsed and total time. Buttons end in DoCommand, which picks a
 * file, sends the packet and starts or stops the second timer; that timer counts the time and runs
 * the next command at the end of a file. A schedule play has its own length and position, which
 * replace the player's on the panel while m_bSchedulePlay is set. Failures replace the title until
 * another play. Init must come first: without m_bCreated neither Draw nor Redraw paints.
 */
#include "console/devices/Manager_Control_PC.h"

#include <algorithm>
#include <utility>

#include "console/config/EventLog.h"
#include "console/config/GrobalControl.h"
#include "console/config/SharedFunctions.h"
#include "console/config/SystemConfig.h"
#include "common/panels/PanelCommon.h"
#include "console/link/Network_Wnd.h"
#include "console/scheduler/DlgSourceFiles.h"
#include "console/shell/ImgContainer.h"
#include "console/config/LanguageText.h"
#include "console/shell/Message_Dlg.h"
#include "common/skin/SkinDraw.h"
#include "platform/ui/paintdc.h"

namespace {

// Link command ids of the player packets.
constexpr int kPlayFile = 1050, kStopFile = 1051, kPauseFile = 1052, kPlayPrevious = 1053, kResumeFile = 1089,
              kReloadList = 1085, kTrackList = 1091;
// The gap is also the visible width of the title, measured from the left edge of kTitleRect.
constexpr int kTickerGap = 235, kTickerHeight = 16;
const CRect kTitleRect(70, 10, 304, 25), kElapsedRect(65, 25, 149, 52), kTotalRect(150, 36, 200, 48);
const CRect kTrackListArea(190, 36, 210, 48);
constexpr COLORREF kTitleColour = RGB(128, 128, 255), kElapsedColour = RGB(250, 250, 250),
                   kTotalColour = RGB(250, 250, 0);
// Each button's command and its cell of "pc_control.bmp" (15 x 13; pressed above, normal below).
constexpr int kCommand[CManager_Control_PC::kButtons] = {0, 1, 2, 3, 4, 5, 6};
// The cells do not follow the button order: button 3 (pause) takes x 90, while 4, 5 and 6 take 45,
// 60 and 75.
constexpr int kCellX[CManager_Control_PC::kButtons] = {0, 15, 30, 90, 45, 60, 75};
constexpr int kCellWidth = 15, kCellHeight = 13;
const wchar_t* const kSchedulePlaying = L"Schedule Playing";
// A file that could not be played is named in the title in this colour.
constexpr COLORREF kFailureColour = RGB(255, 96, 96);
constexpr int kTextCannotPlay = 260, kTextScheduleCannotPlay = 261;

// The later of the two separators counts, so "C:\a/b.mp3" gives "b.mp3"; ReverseFind returns -1
// for a missing one, and a path with neither comes back whole.
CString FileName(const CString& path) {
  const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  return slash < 0 ? path : path.Mid(slash + 1);
}

// A reference to the configuration's own list: changes made through it are what SaveMp3List is
// later called on.
Mp3Array& Files() { return g_SystemConfig.m_Mp3List; }

// Minutes are not carried into hours: 75 gives 01:15 and 3600 gives 60:00.
CString Clock(int seconds) {
  CString s;
  s.Format(L"%02d:%02d", seconds / 60, seconds % 60);
  return s;
}

}  // namespace

BEGIN_MESSAGE_MAP(CManager_Control_PC, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CManager_Control_PC::CManager_Control_PC()
    : m_bCreated(0),
      m_nState(kStopped),
      m_nTotal(0),
      m_nScheduleLength(0),
      m_nCurrent(0),
      m_nPressed(-1),
      m_nReportedPos(0),
      m_pNetwork(nullptr),
      m_bSchedulePaused(0),
      m_bUserPaused(0),
      m_nTicker(0),
      m_nElapsed(0),
      m_nScheduleElapsed(0),
      m_bSchedulePlay(0) {}

CManager_Control_PC::~CManager_Control_PC() {
  m_TitleFont.DeleteObject();
  m_TotalFont.DeleteObject();
  m_ElapsedFont.DeleteObject();
}

void CManager_Control_PC::Init(CNetwork_Wnd* pNetwork) {
  m_pNetwork = pNetwork;
  kskin::CreatePixelFont(m_TitleFont, L"Microsoft Sans Serif", 14, 500);
  kskin::CreatePixelFont(m_TotalFont, L"Microsoft Sans Serif", 12, 500);
  kskin::CreatePixelFont(m_ElapsedFont, L"Arial Black", 30, 500);
  m_rcButton[0].SetRect(18, 24, 33, 37);
  // Five buttons 15 wide at a pitch of 18: button 3 covers x 255 to 270.
  for (int b = 1; b <= 5; ++b) m_rcButton[b].SetRect(219 + 18 * (b - 1), 36, 234 + 18 * (b - 1), 49);
  m_rcButton[6].SetRect(18, 42, 33, 55);
  m_bCreated = 1;
  if (Files().GetSize() > 0) m_strPath.Format(L"%s", Files()[0].szText);
}

// ---- drawing -------------------------------------------------------------------------------------

void CManager_Control_PC::Compose(CDC* dc, int x, int y, bool title, bool elapsed, bool total) {
  // The whole panel is built off screen and then copied, so the window never shows a half-drawn
  // state. The bitmap is made from the target DC because a new memory DC holds a monochrome one,
  // and a bitmap compatible with that would lose the colours.
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(dc, kWidth, kHeight);
  CBitmap* oldBmp = mem.SelectObject(&bmp);
  mem.FillSolidRect(0, 0, kWidth, kHeight, RGB(0, 0, 0));
  kskin::DrawPicture(&mem, g_ImgContainer.m_Bmp_Control_PC_bk, 0, 0);
  mem.SetBkMode(TRANSPARENT);
  // The rectangle is taken by value since DrawText wants a pointer it may write through, and the
  // layout rectangles are constants.
  auto time = [&](CFont& font, COLORREF colour, CRect r, int seconds) {
    CFont* old = mem.SelectObject(&font);
    mem.SetTextColor(colour);
    mem.DrawText(Clock(seconds), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    mem.SelectObject(old);
  };
  // Every part is drawn, so that the parts not asked for are copied back as they were.
  time(m_TotalFont, kTotalColour, kTotalRect, m_bSchedulePlay ? m_nScheduleLength : m_nTotal);
  time(m_ElapsedFont, kElapsedColour, kElapsedRect, m_bSchedulePlay ? m_nScheduleElapsed : m_nElapsed);
  {
    CFont* old = mem.SelectObject(&m_TitleFont);
    mem.SetTextColor(kTitleColour);
    // The order of precedence is list loading, then a failure, then the title; a failure stays
    // stored and shows once the loading ends.
    const bool sync = m_pNetwork && m_pNetwork->m_bListLoading;
    if (!sync && !m_strFailure.IsEmpty()) {
      CRect r(kTitleRect.left, kTitleRect.top, kTitleRect.left + kTickerGap, kTitleRect.top + 1 + kTickerHeight);
      mem.SetTextColor(kFailureColour);
      // DT_NOPREFIX keeps an ampersand in a file name from being taken as an underline mark. A
      // failure does not scroll, so a long one ends in an ellipsis.
      mem.DrawText(m_strFailure, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    } else if (sync || m_strTitle.IsEmpty()) {
      CRect r = kTitleRect;
      const CString text = sync ? CString(L"Sync") : (m_bSchedulePlay ? CString(kSchedulePlaying) : m_strTitle);
      mem.DrawText(text, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    } else {
      // The scrolling title: the text on a strip as wide as the text plus the visible width,
      // shown from the ticker offset.
      const CString text = m_bSchedulePlay ? CString(kSchedulePlaying) : m_strTitle;
      kdev::DrawTitleStrip(&mem, kTitleRect.left, kTitleRect.top + 1, kTickerGap, kTickerHeight, &m_TitleFont,
                           kTitleColour, text, m_nTicker);
    }
    mem.SelectObject(old);
  }
  if (title && elapsed && total) {
    dc->BitBlt(x, y, kWidth, kHeight, &mem, 0, 0, SRCCOPY);
  } else {
    // Only the parts asked for: a key held down keeps its pressed picture.
    const CRect titleArea(kTitleRect.left, kTitleRect.top, kTitleRect.left + kTickerGap, kTitleRect.top + 1 + kTickerHeight);
    for (const auto& [wanted, r] : {std::pair{title, titleArea}, std::pair{elapsed, kElapsedRect}, std::pair{total, kTotalRect}})
      if (wanted) dc->BitBlt(x + r.left, y + r.top, r.Width(), r.Height(), &mem, r.left, r.top, SRCCOPY);
  }
  // The bitmap is destroyed before the memory DC, and GDI does not delete a bitmap that is still
  // selected, so the old one goes back first.
  mem.SelectObject(oldBmp);
}

void CManager_Control_PC::Draw(CDC* pDC) {
  if (!m_bCreated) return;
  // The page's content DC: the panel's place is (0,204) of it.
  Compose(pDC, 0, 204, true, true, true);
}

void CManager_Control_PC::Redraw(bool title, bool elapsed, bool total) {
  if (!m_bCreated || !m_hWnd || !IsWindowVisible()) return;
  CClientDC dc(this);
  Compose(&dc, 0, 0, title, elapsed, total);
}

void CManager_Control_PC::DrawButton(int b, bool pressed) {
  COnlyBmp* cells = g_ImgContainer.m_Bmp_Control_pc_control;
  if (!cells || !m_hWnd) return;
  CClientDC dc(this);
  const CRect& r = m_rcButton[b];
  const int top = pressed ? 0 : kCellHeight;
  cells->DrawPart(&dc, r, CRect(kCellX[b], top, kCellX[b] + kCellWidth, top + kCellHeight));
}

// ---- commands ------------------------------------------------------------------------------------

void CManager_Control_PC::SendPacket(int id) {
  // A new play takes the place of an earlier failure.
  if (id == kPlayFile || id == kPlayPrevious) m_strFailure.Empty();
  // The packet is given m_nCurrent as it stands now, so callers set the index before they send.
  if (m_pNetwork) m_pNetwork->SendPlayerCommand(m_nCurrent, id);
}

CString CManager_Control_PC::ClientText(const CString& schedule) const {
  return m_bSchedulePlay ? schedule : m_strTitle;
}

// Times go out as 16-bit seconds, which holds up to 65535, a little over 18 hours.
void CManager_Control_PC::TellClients(int elapsed, int total, int state, const CString& text) {
  if (m_pNetwork)
    m_pNetwork->SendPcPlayerStateToClients(static_cast<WORD>(elapsed), static_cast<WORD>(total),
                                           static_cast<BYTE>(state), text);
}

// Makes file k current without sending anything; k must be a valid index of the list, as it is not
// checked here. The total comes from the entry's stored length.
void CManager_Control_PC::Select(int k) {
  m_nCurrent = k;
  m_strPath.Format(L"%s", Files()[k].szText);
  m_strTitle = PathFileName(m_strPath);
  m_nTotal = Files()[k].nValue;
  m_nElapsed = 0;
}

// Lets the user edit the list, then plays its first marked file, or stops the player if none is
// marked. Cancel keeps the list, with its entries already measured.
void CManager_Control_PC::Choose() {
  CDlgPCSource dlg;
  Mp3Array& files = Files();
  for (int i = 0; i < files.GetSize(); ++i) {
    _mp3_list item = files[i];
    dlg.MeasurePlayLength(item);
    files[i] = item;
  }
  dlg.LoadPlayerList();
  if (dlg.DoModal() != IDOK) return;
  files.RemoveAll();
  for (int i = 0; i < dlg.m_FileList.GetSize(); ++i) files.Add(dlg.m_FileList[i]);

  if (files.GetSize() == 0) {
    m_nTotal = 0;
    m_strTitle.Empty();
    m_nElapsed = 0;
    Redraw(true, false, true);
    g_SystemConfig.SaveMp3List();
    m_nState = kStopped;
    KillTimer(kSecondTimer);
    return;
  }
  KillTimer(kTickerTimer);
  m_nTicker = 0;
  for (int i = 0; i < files.GetSize(); ++i) {
    if (!files[i].byMark) continue;
    Select(i);
    Redraw(true, false, true);
    // The reload goes out ahead of the play, because the index sent with the play counts in the
    // new list.
    SendPacket(kReloadList);
    g_SystemConfig.SaveMp3List();
    SendPacket(kPlayFile);
    m_nState = kPlaying;
    SetTimer(kSecondTimer, kSecondMs, nullptr);
    return;
  }
  m_nTotal = 0;
  m_strTitle.Empty();
  m_nElapsed = 0;
  Redraw(true, true, true);
  SendPacket(kReloadList);
  g_SystemConfig.SaveMp3List();
  if (m_nCurrent >= 0) {
    // The current index may lie beyond the new list: the stop packet itself names no file.
    if (m_nCurrent >= files.GetSize()) m_nCurrent = 0;
    SendPacket(kStopFile);
  }
  m_nState = kStopped;
  KillTimer(kSecondTimer);
}

// Commands 1 to 5 are previous, play, pause, stop and next, and 7 resumes after a schedule pause.
// The three searches consider marked files only and wrap round the list. The second timer also
// calls command 5, so next must work without a button press.
void CManager_Control_PC::DoCommand(int nCommand) {
  Mp3Array& files = Files();
  const int count = static_cast<int>(files.GetSize());
  switch (nCommand) {
    case 0:
      Choose();
      break;
    case 1: {
      KillTimer(kTickerTimer);
      m_nTicker = 0;
      if (count == 0) return;
      int found = -1;
      // Searches down from the file before the current one, then from the end. With files 0 and 3
      // of five marked and 0 current, the first loop finds nothing and the second gives 3. The
      // test against count is needed because the current index may lie beyond a shortened list.
      for (int i = m_nCurrent - 1; i >= 0 && found < 0; --i)
        if (i < count && files[i].byMark) found = i;
      for (int i = count - 1; i >= 0 && found < 0; --i)
        if (files[i].byMark) found = i;
      if (found >= 0) {
        Select(found);
        SendPacket(kPlayPrevious);
        m_nState = kPlaying;
        Redraw(true, true, true);
        SetTimer(kSecondTimer, kSecondMs, nullptr);
      } else {
        m_nState = kStopped;
        m_nTotal = m_nScheduleLength = m_nElapsed = m_nScheduleElapsed = 0;
        Redraw(true, true, false);
        KillTimer(kSecondTimer);
      }
      break;
    }
    case 2: {
      if (count == 0) return;
      // After the user's pause, play resumes the same file: no search, and the elapsed time goes
      // on from where the pause left it.
      if (m_bUserPaused) {
        m_bUserPaused = 0;
        SendPacket(kResumeFile);
        SetTimer(kSecondTimer, kSecondMs, nullptr);
        m_nState = kPlaying;
        Redraw(false, true, true);
        return;
      }
      int found = -1;
      // Unlike next, play tries the current file itself first. With 2 current and files 1 and 4
      // marked it takes 4; with only 1 marked the second loop finds it.
      for (int i = std::max(m_nCurrent, 0); i < count && found < 0; ++i)
        if (files[i].byMark) found = i;
      for (int i = 0; i < std::min(m_nCurrent, count) && found < 0; ++i)
        if (files[i].byMark) found = i;
      if (found < 0) return;
      m_nCurrent = found;
      KillTimer(kTickerTimer);
      m_nTicker = m_nTotal = m_nScheduleLength = m_nElapsed = m_nScheduleElapsed = 0;
      SendPacket(kPlayFile);
      Redraw(true, false, false);
      m_nTotal = files[found].nValue;
      SetTimer(kSecondTimer, kSecondMs, nullptr);
      m_nState = kPlaying;
      Redraw(false, true, true);
      break;
    }
    case 3:
      if (count == 0) return;
      SendPacket(kPauseFile);
      m_nState = kPaused;
      // The clock is set to the last position reported through ShowSchedulePlay, not to the
      // panel's own count, and stands there once the timer is gone.
      m_nElapsed = m_nReportedPos;
      KillTimer(kSecondTimer);
      break;
    case 4:
      KillTimer(kTickerTimer);
      // Stop has no test for an empty list, so it resets the panel and tells the clients even
      // then.
      if (m_nCurrent >= 0) SendPacket(kStopFile);
      m_nTicker = 0;
      m_nState = kStopped;
      // A stopped player is no longer paused: a later play starts the file again.
      m_bUserPaused = 0;
      KillTimer(kSecondTimer);
      m_nElapsed = 0;
      m_nTotal = 0;
      Redraw(true, true, true);
      TellClients(0, 0, kStopped, ClientText(L"Schedule playing."));
      break;
    case 5: {
      KillTimer(kTickerTimer);
      m_nTicker = 0;
      if (count == 0) return;
      int found = -1;
      // The wrapped search includes the current file, so a single marked file is played again and
      // again. With 0 and 2 of four marked and 2 current, file 3 is passed over and 0 is found.
      for (int i = m_nCurrent + 1; i < count && found < 0; ++i)
        if (i >= 0 && files[i].byMark) found = i;
      for (int i = 0; i < count && found < 0; ++i)
        if (files[i].byMark) found = i;
      if (found >= 0) {
        Select(found);
        SendPacket(kPlayFile);
        m_nState = kPlaying;
        SetTimer(kSecondTimer, kSecondMs, nullptr);
      } else {
        m_nState = kStopped;
        KillTimer(kSecondTimer);
      }
      Redraw(true, true, true);
      break;
    }
    case 7:
      // Resumes only what a schedule paused: a pause made by the user stays until the user presses
      // play or stop.
      if (count == 0 || m_bUserPaused || m_bSchedulePaused != 1) return;
      m_nElapsed = m_nReportedPos;
      SendPacket(kResumeFile);
      SetTimer(kSecondTimer, kSecondMs, nullptr);
      Redraw(true, true, true);
      m_nState = kPlaying;
      break;
    default:
      break;
  }
}

// Takes a play position with its length; a zero length is ignored. With nShow 0 the position is
// only kept, for pause and resume to read, and nothing is redrawn.
void CManager_Control_PC::ShowSchedulePlay(int nLength, int nPosition, int nShow) {
  if (nLength == 0) return;
  if (nShow == 0) {
    m_nReportedPos = nPosition;
    return;
  }
  // The schedule's times have fields of their own, so the player's elapsed and total survive and
  // return in EndSchedulePlay.
  m_nScheduleElapsed = nPosition;
  m_bSchedulePlay = 1;
  m_strFailure.Empty();
  m_nScheduleLength = nLength;
  TellClients(nPosition, nLength, m_nState, L"Schedule play..");
  Redraw(true, true, true);
}

void CManager_Control_PC::ShowPlayFailed() {
  Mp3Array& files = Files();
  if (m_nCurrent < 0 || m_nCurrent >= files.GetSize()) return;
  // The refusal of this play was shown already (the server refuses each command of one play).
  if (m_nState == kStopped && !m_strFailure.IsEmpty()) return;
  // Reached once per play: SendPacket empties the failure text on a new play, which lets the next
  // refusal through the test above.
  const CString path = files[m_nCurrent].szText;
  KillTimer(kTickerTimer);
  KillTimer(kSecondTimer);
  m_nTicker = 0;
  m_nState = kStopped;
  m_bUserPaused = 0;
  m_nElapsed = 0;
  m_nTotal = 0;
  m_strFailure = GetLanguageText(kTextCannotPlay) + L" " + FileName(path);
  g_EventLog.LogEvent(L" System : ", L"PC player file play error [%s]", static_cast<const wchar_t*>(path));
  Redraw(true, true, true);
  // The clients receive the failure text in the place where they otherwise get the title.
  TellClients(0, 0, kStopped, m_strFailure);
}

// Drops the schedule's display but leaves the player's state, times and timers alone. The message
// stays until another play, by the player or a schedule, clears it.
void CManager_Control_PC::ShowScheduleFailed(const CString& path) {
  m_bSchedulePlay = 0;
  m_nScheduleElapsed = 0;
  m_nScheduleLength = 0;
  m_strFailure = GetLanguageText(kTextScheduleCannotPlay) + L" " + FileName(path);
  Redraw(true, true, true);
}

// Clearing the flag is enough to bring back the player's own title and times, which are then sent
// to the clients in place of the schedule's.
void CManager_Control_PC::EndSchedulePlay() {
  m_bSchedulePlay = 0;
  m_nScheduleElapsed = 0;
  m_nScheduleLength = 0;
  Redraw(true, true, true);
  TellClients(m_nElapsed, m_nTotal, m_nState, m_strTitle);
}

// ---- mouse and timers ------------------------------------------------------------------------------

void CManager_Control_PC::OnLButtonDown(UINT, CPoint point) {
  if (g_GrolbalControl.m_bLocked) {
    ShowLockedBox();
    return;
  }
  // During a schedule play the buttons and the track list area do not respond to the mouse.
  if (m_bSchedulePlay == 1) return;
  for (int b = 0; b < kButtons; ++b)
    if (m_rcButton[b].PtInRect(point)) {
      DrawButton(b, true);
      m_nPressed = b;
      SetCapture();  // the release comes here wherever it is
      break;
    }
  // This area lies left of buttons 1 to 5 and acts on the press itself, with no pressed picture
  // and no DoCommand.
  if (kTrackListArea.PtInRect(point) && Files().GetSize() > 0) SendPacket(kTrackList);
}

void CManager_Control_PC::OnLButtonUp(UINT, CPoint) {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (m_nPressed < 0) return;
  const int b = m_nPressed;
  DrawButton(b, false);
  // Set here and not in DoCommand, so that only a pause from the button counts as the user's;
  // commands 2 and 7 decide by this flag.
  if (b == 3) m_bUserPaused = 1;
  DoCommand(kCommand[b]);
  m_nPressed = -1;
}

void CManager_Control_PC::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kTickerTimer) {
    m_nTicker += 5;
    Redraw(true, false, false);
    return;
  }
  if (nIDEvent != kSecondTimer) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  // True once elapsed has reached the total: with a total of 3 the ticks count 1, 2, 3 and the
  // fourth moves on. A total of 0 moves on at the first tick.
  if (m_nElapsed > m_nTotal - 1) {
    KillTimer(kSecondTimer);
    m_nElapsed = 0;
    m_nTotal = 0;
    TellClients(0, 0, kStopped, ClientText(L"Schedule playing.."));
    // The next command starts the second timer again if it finds a marked file; otherwise the
    // timer killed above stays off and the state becomes stopped.
    DoCommand(5);
  } else {
    ++m_nElapsed;
  }
  // A title over 30 characters starts to scroll after ten seconds of play; one of exactly 30 stays
  // still. The equality starts the ticker once per pass, and previous, next, stop and a fresh play
  // end it.
  if (m_nElapsed == 10 && m_strTitle.GetLength() > 30) SetTimer(kTickerTimer, kTickerMs, nullptr);
  Redraw(false, true, false);
  // Sent on each second tick, so the clients follow the clock without counting themselves; after a
  // change of file this carries the new file's total.
  TellClients(m_nElapsed, m_nTotal, m_nState, ClientText(L"Schedule playing.."));
}
