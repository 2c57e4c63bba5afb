#pragma once
// What the four source device panels of the control page's device tab share: the shown flag, the
// link, the key held, the rule that only an administrator or a manager works the keys, and the
// drawing of changed cells straight into the panel's own window.
#include "platform/ui/paintdc.h"
#include "platform/ui/ui.h"

class CNetwork_Wnd;

class CDevicePanel : public CWnd {
 public:
  static constexpr int kWidth = 319, kHeight = 65;
  // The panel's slot in the page's picture of the device tab, by kind.
  static constexpr int kCdSlotY = 0, kTunerSlotY = 68, kDeckSlotY = 136, kPcSlotY = 204;

  BYTE m_bShown = 0;  // nothing is drawn while 0
  CNetwork_Wnd* m_pNetwork = nullptr;
  int m_nKeyHeld = -1;

 protected:
  // Roles 0 and 1 (administrator, manager) may press a key; a press of any other role is ignored.
  static bool KeysAllowed();
  // The first of the rectangles holding the point, -1 for none.
  static int HitTest(const CRect* rects, int count, CPoint point);
  // The two fixed labels of the tuner and deck panels ("CDP_channel.bmp" cells 41 and 82).
  static void PaintChannelLabels(CDC* dc);
  // A text on a black fill of its rectangle, on one line, vertically centred, with the alignment.
  static void PaintText(CDC* dc, const CRect& r, CFont& font, COLORREF colour, const CString& text, UINT align);
  // The press of a key (-1: none): for roles 0 and 1 the key is held and drawn held by
  // paint(dc, key, held); for any other role the press is ignored and nothing is held.
  template <typename Paint>
  void PressKey(int key, Paint paint) {
    if (key < 0) return;
    if (!KeysAllowed()) {
      m_nKeyHeld = -1;
      return;
    }
    m_nKeyHeld = key;
    Redraw([&](CDC* dc) { paint(dc, key, true); });
  }
  // The release anywhere in the panel: the key held drawn released, its action run, none held.
  template <typename Paint, typename Action>
  void ReleaseKey(Paint paint, Action action) {
    if (m_nKeyHeld < 0) return;
    const int key = m_nKeyHeld;
    Redraw([&](CDC* dc) { paint(dc, key, false); });
    action(key);
    m_nKeyHeld = -1;
  }
  // Paints into the panel's own window at once, while the panel is shown and visible.
  template <typename F>
  void Redraw(F paint) {
    if (!m_bShown || !m_hWnd || !IsWindowVisible()) return;
    CClientDC dc(this);
    paint(&dc);
  }
};
