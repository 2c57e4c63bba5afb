/*
 * Keeps a menu as a plain list of items and runs one tracking session at a time over it. Tracking
 * takes one of two routes: the calling thread's hook gets a copy of the items and answers with an
 * id, or a popup window takes the mouse and focus while a modal loop waits for its done flag. Both
 * routes end in the same chosen id, where zero means nothing was chosen, and it is then returned
 * or posted to the owner. A menu must be created before items can be appended or tracked.
 */
#include "platform/ui/menu.h"

#include <algorithm>

#include "platform/ui/internal.h"
#include "platform/ui/paintdc.h"
#include "platform/ui/wnd.h"

namespace {

thread_local kui::MenuHook t_menuHook;

constexpr int kItemHeight = 22;
constexpr int kSeparatorHeight = 7;
constexpr int kMinWidth = 120;
constexpr int kPadding = 10;

// Sizing, painting and hit testing all take row heights from here, so a row is hit exactly where
// it is drawn.
int ItemHeight(const CMenu::Item& item) { return (item.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight; }
bool Selectable(const CMenu::Item& item) { return !(item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

// The shown menu: a popup window that holds the mouse while it is tracked.
class CMenuPopup : public CWnd {
 public:
  explicit CMenuPopup(const std::vector<CMenu::Item>& items) : items_(items) {}
  bool done = false;
  UINT_PTR chosen = 0;

  // Gives the item's index, -1 outside the window, or -2 inside it but on a border, separator or
  // disabled item. With rows of 22, 7 and 22 pixels, the third starts at 1 + 22 + 7 = 30, so y =
  // 30 gives 2 and y = 25 gives -2.
  int ItemAt(CPoint p) const {
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(p)) return -1;
    int y = 1;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const int h = ItemHeight(items_[i]);
      if (p.y >= y && p.y < y + h) return Selectable(items_[i]) ? static_cast<int>(i) : -2;
      y += h;
    }
    return -2;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_PAINT: {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(245, 245, 245));
        dc.Draw3dRect(&client, RGB(160, 160, 160), RGB(90, 90, 90));
        dc.SetBkMode(TRANSPARENT);
        int y = 1;
        for (std::size_t i = 0; i < items_.size(); ++i) {
          const CMenu::Item& item = items_[i];
          const int h = ItemHeight(item);
          CRect r(1, y, client.right - 1, y + h);
          if (item.flags & MF_SEPARATOR) {
            dc.FillSolidRect(r.left + 4, y + h / 2, r.Width() - 8, 1, RGB(170, 170, 170));
          } else {
            const bool hot = static_cast<int>(i) == hot_;
            if (hot) dc.FillSolidRect(&r, RGB(51, 153, 255));
            dc.SetTextColor(!Selectable(item) ? RGB(150, 150, 150) : hot ? RGB(255, 255, 255) : RGB(20, 20, 20));
            r.left += kPadding;
            dc.DrawText(item.text, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
          }
          y += h;
        }
        return 0;
      }
      case WM_MOUSEMOVE: {
        // With the mouse captured, positions left of or above the window arrive as negatives; the
        // cast to short keeps -5 from being read as 65531.
        const int at = ItemAt(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        if (at != hot_) {
          hot_ = at;
          Invalidate(FALSE);
        }
        return 0;
      }
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
        // A press outside the menu dismisses it.
        if (ItemAt(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)))) == -1) done = true;
        return 0;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP: {
        const int at = ItemAt(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        // A release outside the menu or on an unselectable row leaves it open.
        if (at >= 0) {
          chosen = items_[static_cast<std::size_t>(at)].id;
          done = true;
        }
        return 0;
      }
      case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) done = true;
        return 0;
      case WM_CAPTURECHANGED:
        done = true;
        return 0;
      default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
  }

 private:
  const std::vector<CMenu::Item>& items_;
  int hot_ = -1;
};

}  // namespace

namespace kui {
MenuHook SetMenuHook(MenuHook hook) {
  MenuHook previous = std::move(t_menuHook);
  t_menuHook = std::move(hook);
  return previous;
}
}  // namespace kui

BOOL CMenu::CreatePopupMenu() {
  created_ = true;
  items_.clear();
  return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCTSTR text) {
  if (!created_) return FALSE;
  items_.push_back(Item{flags, id, text ? CString(text) : CString()});
  return TRUE;
}

BOOL CMenu::DestroyMenu() {
  created_ = false;
  items_.clear();
  return TRUE;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* pWnd, LPCRECT) {
  if (!created_ || items_.empty()) return FALSE;
  const HWND owner = pWnd ? pWnd->m_hWnd : nullptr;
  UINT_PTR chosen = 0;
  if (t_menuHook) {
    kui::MenuInfo info;
    info.owner = owner;
    info.at = POINT{x, y};
    info.items = items_;
    chosen = t_menuHook(info);
  } else {
    // The 2 is the top and bottom border: two items and a separator need 2 + 22 + 7 + 22 = 53.
    int height = 2;
    for (const Item& item : items_) height += ItemHeight(item);
    int width = kMinWidth;
    {
      CDC measure;
      measure.CreateCompatibleDC(nullptr);
      for (const Item& item : items_)
        width = std::max(width, static_cast<int>(measure.GetTextExtent(item.text).cx) + 2 * kPadding + 2);
    }
    // The popup refers to this menu's own list, so the items must stay unchanged while it is
    // tracked.
    CMenuPopup popup(items_);
    if (!popup.CreateEx(WS_EX_TOPMOST, nullptr, L"", WS_POPUP | WS_VISIBLE, x, y, width, height, owner, 0))
      return FALSE;
    const HWND h = popup.m_hWnd;
    ::SetCapture(h);
    ::SetFocus(h);
    kui::detail::RunModalLoop(h, [&popup] { return !popup.done; });
    // Another window may have taken the mouse during the loop; its capture is left alone.
    if (::GetCapture() == h) ::ReleaseCapture();
    chosen = popup.chosen;
    if (::IsWindow(h)) popup.DestroyWindow();
  }
  if (!chosen) return FALSE;
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  // Posted, not sent, so the owner handles the command after this call has returned.
  if (owner) ::PostMessage(owner, WM_COMMAND, chosen, 0);
  return TRUE;
}
