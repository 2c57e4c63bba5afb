/*
 * Registers one-colour pictures for the faders, builds fader windows from picture numbers and
 * makes tool tips that show a level in dB. The arrow-and-track form of CreateFader only fills in a
 * FaderPictures and hands it to the general form, which does the work. Tip texts come from the
 * volume table through IndexToAttenuation.
 */
#include "common/panels/FaderParts.h"

#include <memory>
#include <mutex>

#include "common/panels/VolumeSteps.h"
#include "platform/gdi/resources.h"
#include "platform/gdi/surface.h"

namespace kdevices {

namespace {
constexpr int kTipWidth = 50;
constexpr COLORREF kTipBack = RGB(250, 250, 0);

}  // namespace

void RegisterSolid(UINT id, int width, int height, COLORREF fill) {
  if (kgdi::LoadBitmapResource(id)) return;
  kgdi::RegisterBitmapResource(
      id, [width, height, fill] { return std::make_shared<kgdi::Surface>(width, height, kgdi::ToPixel(fill)); });
}

void RegisterFaderBitmaps() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterSolid(kLevelTrack, 10, 108, RGB(60, 60, 60));
    RegisterSolid(kEqTrack, 10, 96, RGB(60, 60, 60));
    RegisterSolid(kThumb, 10, 15, RGB(220, 220, 220));
    for (UINT arrow : {kInputArrow, kOutputArrow, kEqArrow}) RegisterSolid(arrow, 10, 1, RGB(60, 60, 60));
  });
}

BOOL CreateFader(CImgScrollBar& fader, CWnd* parent, CPoint at, UINT id, UINT arrow, UINT track, int max,
                 int position) {
  return CreateFader(fader, parent, at, id, FaderPictures{arrow, kThumb, arrow, track, arrow, arrow}, max, position);
}

BOOL CreateFader(CImgScrollBar& fader, CWnd* parent, CPoint at, UINT id, const FaderPictures& p, int max,
                 int position) {
  if (!fader.Create(at.x, at.y, parent, id, p.up, p.thumb, p.down, p.track, p.upPressed, p.downPressed)) return FALSE;
  // Set after Create, which resets the range to 0 and the steps to 1 and 10, and before SetPos,
  // which cannot move a bar whose range is 0.
  fader.m_nMax = max;
  fader.m_nLineStep = max;
  fader.m_nPageStep = 1;
  fader.m_bInputEnabled = TRUE;
  fader.SetPos(position);
  fader.ShowWindow(SW_HIDE);
  return TRUE;
}

CString LevelTipText(int level) {
  // Level 1 gives "-80.00db"; a level outside 0..50 takes the middle step's 15 dB and reads
  // "-15.00db".
  const float a = IndexToAttenuation(level);
  CString text;
  // Exact comparison works because the value comes unchanged from the table's constants.
  if (a == 100.0f)
    text = L"Mute";
  else if (a == 0.0f)
    text = L"0db";
  else
    text.Format(L"-%.02fdb", static_cast<double>(a));
  return text;
}

BOOL CreateLevelTip(CToolTipCtrl& tip, CWnd* owner, CWnd* fader, int level) {
  if (!tip.Create(owner)) return FALSE;
  tip.SetMaxTipWidth(kTipWidth);
  tip.SetTipBkColor(kTipBack);
  tip.SetTipTextColor(RGB(0, 0, 0));
  tip.AddTool(fader, LevelTipText(level));
  tip.Activate(TRUE);
  return TRUE;
}

}  // namespace kdevices
