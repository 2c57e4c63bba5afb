#pragma once
// Popup menus: a list of items shown at a screen point and tracked until the person chooses an
// item (its id goes to the owner as WM_COMMAND) or dismisses the menu (Escape, a click outside).
// Tests see each tracked menu through the menu hook and choose for the person.
#include <functional>
#include <vector>

#include "platform/base/CString.h"
#include "platform/ui/winuser.h"

class CWnd;

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

class CMenu {
 public:
  CMenu() = default;
  ~CMenu() = default;
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  BOOL CreatePopupMenu();
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCTSTR text = nullptr);
  BOOL DestroyMenu();
  UINT GetMenuItemCount() const { return static_cast<UINT>(items_.size()); }
  // Shows the menu with its top-left corner at the screen point and tracks it. The chosen item's
  // id is posted to the owner as WM_COMMAND, or with TPM_RETURNCMD returned; 0 when none.
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* pWnd, LPCRECT rect = nullptr);

  struct Item {
    UINT flags;
    UINT_PTR id;
    CString text;
  };
  const std::vector<Item>& Items() const { return items_; }

 private:
  bool created_ = false;
  std::vector<Item> items_;
};

namespace kui {
struct MenuInfo {
  HWND owner = nullptr;
  POINT at{};
  std::vector<CMenu::Item> items;
};
// For the calling thread: the hook sees each tracked menu and returns the id chosen (0 for
// none) instead of a person. Returns the previous hook.
using MenuHook = std::function<UINT_PTR(const MenuInfo&)>;
MenuHook SetMenuHook(MenuHook hook);
}  // namespace kui
