/*
 * Binds C++ objects to windows and turns window messages into typed member calls. A message enters
 * at WindowProc, OnWndMsg looks it up in a chain of static tables built by the macros, and the
 * matching entry unpacks wParam and lParam and calls the member; what nobody handles goes to
 * DefWindowProc. Notifications from a control are offered to the control's own object before the
 * parent's table. The handlers in CWnd replay the current message through the default procedure,
 * so they are meant to be called while a message is being handled.
 */
#pragma once
// CWnd: the C++ object bound to a window, with message maps.
//
// A class declares its handlers with the framework's names and signatures and lists them in a
// message map:
//
//   class CMyWnd : public CWnd {
//    protected:
//     afx_msg void OnPaint();
//     afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
//     afx_msg LRESULT OnMyMessage(WPARAM wParam, LPARAM lParam);
//     afx_msg void OnOkClicked();
//     DECLARE_MESSAGE_MAP()
//   };
//
//   BEGIN_MESSAGE_MAP(CMyWnd, CWnd)
//     ON_WM_PAINT()
//     ON_WM_LBUTTONDOWN()
//     ON_MESSAGE(WM_USER + 7, &CMyWnd::OnMyMessage)
//     ON_BN_CLICKED(IDOK, &CMyWnd::OnOkClicked)
//   END_MESSAGE_MAP()
//
// Each entry compiles to a call of the member with the message's arguments cracked, so a wrong
// signature is a compile error. A handler that wants the default processing calls the base
// class's handler (CWnd::OnLButtonDown(nFlags, point)), which runs the window's default
// procedure for the message being handled.
#include <memory>
#include <type_traits>

#include "platform/gdi/gdi.h"
#include "platform/ui/winuser.h"

class CScrollBar;
class CWnd;

namespace kui {

// A message-map entry: the message, for WM_COMMAND / WM_NOTIFY the notification code and control
// id range, and the cracker that calls the member. The cracker returns false when the entry
// declines the message (the _EX reflections), so that processing goes on.
using MsgFn = bool (*)(CWnd* self, WPARAM wp, LPARAM lp, LRESULT* result);
// One row of a table. For plain messages only the number is compared; code and ids count for
// WM_COMMAND and WM_NOTIFY, and code alone for their reflected forms.
struct MsgMapEntry {
  UINT message;
  UINT code;
  // First id of an inclusive range; for a single control it equals lastId.
  UINT id;
  UINT lastId;
  // Null marks the end of the table, so a real entry must have a function.
  MsgFn fn;
};
// The table of one class with the way to its base class's table; CWnd::FindEntry follows the chain
// from derived to base.
struct MsgMap {
  // A function and not a pointer to the map, because each map is a static inside a function and is
  // set up at first use. The chain therefore does not depend on the order in which source files
  // are initialised. Null ends it.
  const MsgMap* (*base)();
  const MsgMapEntry* entries;
};

}  // namespace kui

// Leaves the class in its protected section, so members declared after it are protected unless
// another access label follows.
#define DECLARE_MESSAGE_MAP()                                       \
 protected:                                                         \
  static const ::kui::MsgMap* GetThisMessageMap();                  \
  const ::kui::MsgMap* GetMessageMap() const override;

// Opens the body of GetThisMessageMap and its entry array, which END_MESSAGE_MAP closes; nothing
// but entry macros may stand between the two. The alias ThisClass is what the entries cast the
// object to, and TheBaseClass supplies the link to the next map. A wrong base class here would
// skip the entries of the classes in between.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
  const ::kui::MsgMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const ::kui::MsgMap* theClass::GetThisMessageMap() {                               \
    using ThisClass [[maybe_unused]] = theClass;                                     \
    using TheBaseClass = baseClass;                                                  \
    static const ::kui::MsgMapEntry kMessageEntries[] = {
// Adds the null entry that stops the search, links the base class's map and closes the function
// opened by BEGIN_MESSAGE_MAP.
#define END_MESSAGE_MAP()                                                                     \
  {0, 0, 0, 0, nullptr}};                                                                     \
  static const ::kui::MsgMap kMessageMap = {&TheBaseClass::GetThisMessageMap, &kMessageEntries[0]}; \
  return &kMessageMap;                                                                        \
  }

// Run-time classes: only creation by the framework is needed (the document template creates the
// document, frame and view). DECLARE_DYNCREATE / IMPLEMENT_DYNCREATE give a class a creation
// function that may use a protected constructor; RUNTIME_CLASS names it.
class CDocument;
class CWnd;
// Creates objects of a class known only at run time. Both functions are always present, and the
// one that does not fit the class returns null, so callers have to test the result.
struct CRuntimeClass {
  const char* m_lpszClassName;
  // Returns a new object that the caller takes over, or null when the class is not a CWnd.
  CWnd* (*m_pfnCreateWnd)();
  // The same for documents: null when the class is not a CDocument.
  CDocument* (*m_pfnCreateDoc)();
};
// This and the next three expand to nothing, so they do not provide the GetThisClass that
// RUNTIME_CLASS needs.
#define DECLARE_DYNAMIC(c)
#define IMPLEMENT_DYNAMIC(c, b)
#define DECLARE_SERIAL(c)
#define IMPLEMENT_SERIAL(c, b, v)
// Leaves the class in its public section; members that follow are public unless another label is
// given.
#define DECLARE_DYNCREATE(c) \
 public:                     \
  static ::CRuntimeClass* GetThisClass();
// The creators are lambdas inside a member function of the class, which gives them access to a
// protected constructor. The inner generic lambda makes T a dependent type, so the branch that
// does not fit is dropped; in ordinary code both return statements would have to compile. The
// class needs a constructor without arguments.
#define IMPLEMENT_DYNCREATE(c, b)                                                                \
  ::CRuntimeClass* c::GetThisClass() {                                                           \
    static ::CRuntimeClass rc{#c,                                                                \
                              []() -> CWnd* {                                                    \
                                return [](auto* tag) -> CWnd* {                                  \
                                  using T = std::remove_pointer_t<decltype(tag)>;                \
                                  if constexpr (std::is_base_of_v<CWnd, T>) return new T;        \
                                  else return nullptr;                                           \
                                }(static_cast<c*>(nullptr));                                     \
                              },                                                                 \
                              []() -> CDocument* {                                               \
                                return [](auto* tag) -> CDocument* {                             \
                                  using T = std::remove_pointer_t<decltype(tag)>;                \
                                  if constexpr (std::is_base_of_v<CDocument, T>) return new T;   \
                                  else return nullptr;                                           \
                                }(static_cast<c*>(nullptr));                                     \
                              }};                                                                \
    return &rc;                                                                                  \
  }
// A class that lacks its own DECLARE_DYNCREATE but inherits from one that has it resolves to the
// base's function, and would create a base object.
#define RUNTIME_CLASS(c) (c::GetThisClass())

// One entry; the body sees self_ (the object as ThisClass*), wParam_, lParam_ and pResult_.
#define KUI_MSG_ENTRY(msg, code, id, lastId, ...)                                                  \
  {(msg), static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(lastId),               \
   [](CWnd* pWnd_, WPARAM wParam_, LPARAM lParam_, LRESULT* pResult_) -> bool {                    \
     [[maybe_unused]] ThisClass* self_ = static_cast<ThisClass*>(pWnd_);                           \
     (void)wParam_;                                                                                \
     (void)lParam_;                                                                                \
     (void)pResult_;                                                                               \
     __VA_ARGS__                                                                                   \
   }},

// x is the low word and y the high word, both signed, since a point can lie left of or above the
// origin: 0x000AFFFB is (-5, 10). Works only inside an entry body, where lParam_ exists.
#define KUI_POINT_ CPoint(GET_X_LPARAM(lParam_), GET_Y_LPARAM(lParam_))
// Mouse handlers have no result, so the message answers 0 and counts as handled. The default
// procedure runs only if the member calls it.
#define KUI_MOUSE_ENTRY_(msg, fn) \
  KUI_MSG_ENTRY(msg, 0, 0, 0, self_->fn(static_cast<UINT>(wParam_), KUI_POINT_); return true;)
// Splits lParam into the repeat count, low word, and the key flags, high word: 0x001E0001 is one
// press with flags 0x1E.
#define KUI_KEY_ENTRY_(msg, fn)                                                                    \
  KUI_MSG_ENTRY(msg, 0, 0, 0,                                                                      \
                self_->fn(static_cast<UINT>(wParam_), LOWORD(static_cast<std::uintptr_t>(lParam_)), \
                          HIWORD(static_cast<std::uintptr_t>(lParam_)));                           \
                return true;)

// Entries write through pResult_ without a null test, because the calls in CWnd always pass the
// address of a local that starts at 0. In Win32, -1 from OnCreate calls the creation off.
#define ON_WM_CREATE() \
  KUI_MSG_ENTRY(WM_CREATE, 0, 0, 0, *pResult_ = self_->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam_)); return true;)
#define ON_WM_DESTROY() KUI_MSG_ENTRY(WM_DESTROY, 0, 0, 0, self_->OnDestroy(); return true;)
#define ON_WM_NCDESTROY() KUI_MSG_ENTRY(WM_NCDESTROY, 0, 0, 0, self_->OnNcDestroy(); return true;)
#define ON_WM_CLOSE() KUI_MSG_ENTRY(WM_CLOSE, 0, 0, 0, self_->OnClose(); return true;)
#define ON_WM_SYSCOMMAND() \
  KUI_MSG_ENTRY(WM_SYSCOMMAND, 0, 0, 0, self_->OnSysCommand(static_cast<UINT>(wParam_), lParam_); return true;)
#define ON_WM_ENDSESSION() KUI_MSG_ENTRY(WM_ENDSESSION, 0, 0, 0, self_->OnEndSession(static_cast<BOOL>(wParam_)); return true;)
#define ON_WM_PAINT() KUI_MSG_ENTRY(WM_PAINT, 0, 0, 0, self_->OnPaint(); return true;)
#define ON_WM_NCPAINT() KUI_MSG_ENTRY(WM_NCPAINT, 0, 0, 0, self_->OnNcPaint(); return true;)
// The result tells the system whether the background was erased; a handler that paints everything
// itself returns TRUE.
#define ON_WM_ERASEBKGND() \
  KUI_MSG_ENTRY(WM_ERASEBKGND, 0, 0, 0, *pResult_ = self_->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam_))); return true;)
#define ON_WM_TIMER() KUI_MSG_ENTRY(WM_TIMER, 0, 0, 0, self_->OnTimer(static_cast<UINT_PTR>(wParam_)); return true;)
// The new client size is packed as two words: 0x01E00280 is 640 wide and 480 high.
#define ON_WM_SIZE()                                                                                         \
  KUI_MSG_ENTRY(WM_SIZE, 0, 0, 0,                                                                            \
                self_->OnSize(static_cast<UINT>(wParam_), static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam_))), \
                              static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam_))));             \
                return true;)
// The words are signed, so a window partly off the left or top edge reports negative coordinates.
#define ON_WM_MOVE() KUI_MSG_ENTRY(WM_MOVE, 0, 0, 0, self_->OnMove(GET_X_LPARAM(lParam_), GET_Y_LPARAM(lParam_)); return true;)
#define ON_WM_SHOWWINDOW() \
  KUI_MSG_ENTRY(WM_SHOWWINDOW, 0, 0, 0, self_->OnShowWindow(static_cast<BOOL>(wParam_), static_cast<UINT>(lParam_)); return true;)
#define ON_WM_ENABLE() KUI_MSG_ENTRY(WM_ENABLE, 0, 0, 0, self_->OnEnable(static_cast<BOOL>(wParam_)); return true;)
#define ON_WM_LBUTTONDOWN() KUI_MOUSE_ENTRY_(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() KUI_MOUSE_ENTRY_(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() KUI_MOUSE_ENTRY_(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() KUI_MOUSE_ENTRY_(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() KUI_MOUSE_ENTRY_(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() KUI_MOUSE_ENTRY_(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MOUSEMOVE() KUI_MOUSE_ENTRY_(WM_MOUSEMOVE, OnMouseMove)
// The turn of the wheel is the signed high word of wParam: 0xFF88 is -120, one notch towards the
// user. The point is in screen coordinates, unlike that of the button messages.
#define ON_WM_MOUSEWHEEL()                                                                                \
  KUI_MSG_ENTRY(WM_MOUSEWHEEL, 0, 0, 0,                                                                   \
                *pResult_ = self_->OnMouseWheel(LOWORD(wParam_), static_cast<short>(HIWORD(wParam_)), KUI_POINT_); \
                return true;)
// wParam carries the hit-test code and not key flags, and the point is in screen coordinates.
#define ON_WM_NCLBUTTONDOWN() \
  KUI_MSG_ENTRY(WM_NCLBUTTONDOWN, 0, 0, 0, self_->OnNcLButtonDown(static_cast<UINT>(wParam_), KUI_POINT_); return true;)
// The answer is the hit-test code itself, so a handler that covers only part of the window should
// return CWnd::OnNcHitTest for the rest. The point is in screen coordinates.
#define ON_WM_NCHITTEST() KUI_MSG_ENTRY(WM_NCHITTEST, 0, 0, 0, *pResult_ = self_->OnNcHitTest(KUI_POINT_); return true;)
#define ON_WM_KEYDOWN() KUI_KEY_ENTRY_(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() KUI_KEY_ENTRY_(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() KUI_KEY_ENTRY_(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() KUI_KEY_ENTRY_(WM_SYSKEYDOWN, OnSysKeyDown)
// wParam names the window that loses the focus. It may have no object of its own, in which case
// the handler gets a temporary wrapper.
#define ON_WM_SETFOCUS() \
  KUI_MSG_ENTRY(WM_SETFOCUS, 0, 0, 0, self_->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_))); return true;)
// Here wParam is the window that receives the focus.
#define ON_WM_KILLFOCUS() \
  KUI_MSG_ENTRY(WM_KILLFOCUS, 0, 0, 0, self_->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_))); return true;)
// The window gaining the capture comes in lParam, not in wParam as with the focus messages.
#define ON_WM_CAPTURECHANGED() \
  KUI_MSG_ENTRY(WM_CAPTURECHANGED, 0, 0, 0, self_->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lParam_))); return true;)
// A menu asked for from the keyboard comes with the point (-1, -1), so the handler has to choose a
// position of its own then.
#define ON_WM_CONTEXTMENU() \
  KUI_MSG_ENTRY(WM_CONTEXTMENU, 0, 0, 0, self_->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_)), KUI_POINT_); return true;)
// The data belongs to the sender and is good only during the call; a handler that needs it later
// must copy it.
#define ON_WM_COPYDATA()                                                                            \
  KUI_MSG_ENTRY(WM_COPYDATA, 0, 0, 0,                                                               \
                *pResult_ = self_->OnCopyData(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_)),    \
                                              reinterpret_cast<COPYDATASTRUCT*>(lParam_));          \
                return true;)
#define ON_WM_GETDLGCODE() KUI_MSG_ENTRY(WM_GETDLGCODE, 0, 0, 0, *pResult_ = self_->OnGetDlgCode(); return true;)
// The low word of lParam is the hit-test code and the high word the mouse message that caused the
// query. Returning TRUE says that the cursor has been set and stops further processing.
#define ON_WM_SETCURSOR()                                                                                     \
  KUI_MSG_ENTRY(WM_SETCURSOR, 0, 0, 0,                                                                        \
                *pResult_ = self_->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_)),             \
                                               LOWORD(static_cast<std::uintptr_t>(lParam_)), HIWORD(static_cast<std::uintptr_t>(lParam_))); \
                return true;)
// The position has only the 16 bits of wParam's high word, so it ranges from 0 to 65535. For the
// window's own scroll bar lParam is null, as no control is involved.
#define ON_WM_HSCROLL()                                                                                     \
  KUI_MSG_ENTRY(WM_HSCROLL, 0, 0, 0,                                                                        \
                self_->OnHScroll(LOWORD(wParam_), HIWORD(wParam_), reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam_)))); \
                return true;)
#define ON_WM_VSCROLL()                                                                                     \
  KUI_MSG_ENTRY(WM_VSCROLL, 0, 0, 0,                                                                        \
                self_->OnVScroll(LOWORD(wParam_), HIWORD(wParam_), reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam_)))); \
                return true;)
// The low word of wParam is the activation state; a nonzero high word means that the window is
// minimised.
#define ON_WM_ACTIVATE()                                                                                     \
  KUI_MSG_ENTRY(WM_ACTIVATE, 0, 0, 0,                                                                        \
                self_->OnActivate(LOWORD(wParam_), CWnd::FromHandle(reinterpret_cast<HWND>(lParam_)), HIWORD(wParam_) != 0); \
                return true;)
#define ON_WM_WINDOWPOSCHANGED() \
  KUI_MSG_ENTRY(WM_WINDOWPOSCHANGED, 0, 0, 0, self_->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam_)); return true;)
// The handler answers by changing the struct in place; there is no result to return.
#define ON_WM_GETMINMAXINFO() \
  KUI_MSG_ENTRY(WM_GETMINMAXINFO, 0, 0, 0, self_->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam_)); return true;)
// HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor), for every WM_CTLCOLOR* message.
#define ON_WM_CTLCOLOR()                                                                                  \
  KUI_MSG_ENTRY(::kui::kCtlColorAny, 0, 0, 0,                                                             \
                *pResult_ = reinterpret_cast<LRESULT>(self_->OnCtlColor(                                  \
                    CDC::FromHandle(reinterpret_cast<HDC>(wParam_)), CWnd::FromHandle(reinterpret_cast<HWND>(lParam_)),   \
                    ::kui::CtlColorKind()));                                                              \
                return true;)
// HBRUSH CtlColor(CDC* pDC, UINT nCtlColor) in the control itself.
#define ON_WM_CTLCOLOR_REFLECT()                                                                          \
  KUI_MSG_ENTRY(WM_REFLECT_BASE + ::kui::kCtlColorAny, 0, 0, 0,                                           \
                { auto* b_ = self_->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam_)), ::kui::CtlColorKind());      \
                  *pResult_ = reinterpret_cast<LRESULT>(b_);                                             \
                  return b_ != nullptr; })

// LRESULT fn(WPARAM, LPARAM)
#define ON_MESSAGE(msg, memberFxn) \
  KUI_MSG_ENTRY(msg, 0, 0, 0, *pResult_ = (self_->*(memberFxn))(wParam_, lParam_); return true;)
// void fn()
#define ON_COMMAND(id, memberFxn) KUI_MSG_ENTRY(WM_COMMAND, 0, id, id, (self_->*(memberFxn))(); return true;)
// void fn(UINT id)
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  KUI_MSG_ENTRY(WM_COMMAND, 0, id, idLast, (self_->*(memberFxn))(LOWORD(wParam_)); return true;)
// One control and one code. ON_COMMAND builds the same kind of entry with code 0, so two entries
// with equal code and id in one map leave the second unreachable.
#define ON_CONTROL(code, id, memberFxn) KUI_MSG_ENTRY(WM_COMMAND, code, id, id, (self_->*(memberFxn))(); return true;)
// The member receives the id from wParam, which is how one handler tells the controls apart.
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn) \
  KUI_MSG_ENTRY(WM_COMMAND, code, id, idLast, (self_->*(memberFxn))(LOWORD(wParam_)); return true;)
// void fn(NMHDR*, LRESULT*)
#define ON_NOTIFY(code, id, memberFxn)                                                                    \
  KUI_MSG_ENTRY(WM_NOTIFY, code, id, id, (self_->*(memberFxn))(reinterpret_cast<NMHDR*>(lParam_), pResult_); \
                return true;)
// Passes the sender's id before the NMHDR. The result is 0 unless the handler writes to the
// LRESULT pointer.
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                                      \
  KUI_MSG_ENTRY(WM_NOTIFY, code, id, idLast,                                                              \
                (self_->*(memberFxn))(static_cast<UINT>(reinterpret_cast<NMHDR*>(lParam_)->idFrom),       \
                                      reinterpret_cast<NMHDR*>(lParam_), pResult_);                        \
                return true;)
// Notifications a control sent to its parent, handled by the control itself.
#define ON_CONTROL_REFLECT(code, memberFxn) \
  KUI_MSG_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, (self_->*(memberFxn))(); return true;)
// BOOL fn(): TRUE keeps the notification from the parent.
#define ON_CONTROL_REFLECT_EX(code, memberFxn) \
  KUI_MSG_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, return (self_->*(memberFxn))() != FALSE;)
// Always counts as handled, so the parent does not see the notification; use the _EX form to let
// it through. No id is given because reflected entries are matched by code alone.
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                       \
  KUI_MSG_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0,                                         \
                (self_->*(memberFxn))(reinterpret_cast<NMHDR*>(lParam_), pResult_); return true;)
// FALSE declines: the parent's own entries are then tried, and whatever the handler wrote to the
// result is dropped.
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                                                    \
  KUI_MSG_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0,                                         \
                return (self_->*(memberFxn))(reinterpret_cast<NMHDR*>(lParam_), pResult_) != FALSE;)

// This and the following shorthands take void fn() and match one id each. For a row of controls
// with one handler use ON_CONTROL_RANGE.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

namespace kui {
// ON_WM_CTLCOLOR entries match every WM_CTLCOLOR* message; the handler learns which from this.
constexpr UINT kCtlColorAny = 0x0019;
// The values are the distances of the WM_CTLCOLOR* messages from 0x0132, which is how CtlColorKind
// computes them, so they must keep this order: message 0x0135 is 3, CTLCOLOR_BTN.
constexpr UINT CTLCOLOR_MSGBOX = 0, CTLCOLOR_EDIT = 1, CTLCOLOR_LISTBOX = 2, CTLCOLOR_BTN = 3, CTLCOLOR_DLG = 4,
               CTLCOLOR_SCROLLBAR = 5, CTLCOLOR_STATIC = 6;
UINT CtlColorKind();  // the CTLCOLOR_* of the message being handled
}  // namespace kui
using kui::CTLCOLOR_BTN;
using kui::CTLCOLOR_DLG;
using kui::CTLCOLOR_EDIT;
using kui::CTLCOLOR_LISTBOX;
using kui::CTLCOLOR_MSGBOX;
using kui::CTLCOLOR_SCROLLBAR;
using kui::CTLCOLOR_STATIC;

// A window has at most one bound object, and an object at most one window. Destroying the bound
// object destroys the window when that is done on the window's own queue, so a CWnd must live as
// long as the window should, or be detached first.
class CWnd {
 public:
  // Null while no window is bound. Set by Attach, during creation, and in the wrappers FromHandle
  // makes; having a handle here therefore does not prove that the window is bound to this object.
  HWND m_hWnd = nullptr;

  CWnd();
  virtual ~CWnd();
  // Copying is ruled out because the window points back to a single object; a copy would hold the
  // handle without receiving any messages.
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // Lets an object be passed straight to the flat functions. It yields null for an unbound object.
  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }
  // Compares windows and not objects: two different objects without a window are equal, as both
  // handles are null.
  bool operator==(const CWnd& o) const { return m_hWnd == o.m_hWnd; }

  // The object bound to a window; for a window without one, a wrapper that lives as long as the
  // window does (its messages still go to the window's class behaviour).
  static CWnd* FromHandle(HWND h);
  // Null when the window has no object of its own; use it to ask whether a window is bound.
  static CWnd* FromHandlePermanent(HWND h);
  // Fails if either side is already taken. The object then owns the window in the sense that its
  // destructor destroys it; call Detach first to prevent that.
  BOOL Attach(HWND h);
  HWND Detach();

  // Creation. An empty class name makes a plain window whose behaviour is all in the message map.
  virtual BOOL Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect,
                      CWnd* parent, UINT id, void* context = nullptr);
  // A class that declares one CreateEx of its own hides both of these, so it needs a using
  // declaration to keep the other callable.
  virtual BOOL CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style,
                        const RECT& rect, CWnd* parent, UINT id, LPVOID param = nullptr);
  // The overload that does the work; parent and id come as raw handles, so the last one can also
  // be the menu of a top-level window.
  BOOL CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                int cx, int cy, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
  virtual BOOL DestroyWindow();
  // Binds this object to an existing window (a control of a dialog): its messages come here
  // first, and DefWindowProc still runs the control's own behaviour.
  BOOL SubclassWindow(HWND h);
  // FALSE when the parent is null, the dialog has no such control, or the control already has an
  // object.
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  // The control lives on with its class behaviour, and its handle is returned.
  HWND UnsubclassWindow();

  // Overridables.
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  // Runs after the binding is made, for set-up that needs the handle. It is called for subclassed
  // windows, not by CreateEx.
  virtual void PreSubclassWindow();
  // The place for an object allocated with new to delete itself. CreateEx also calls it when
  // PreCreateWindow refuses, so after a failed creation such an object must not be used again.
  virtual void PostNcDestroy();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Override this to see each message before the map does; call the base version for whatever is
  // not dealt with.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // TRUE means handled. It calls OnCommand and OnNotify for those two messages, so overriding them
  // is enough to intercept commands or notifications.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Called on the control's object by its parent, with the parent's message. TRUE keeps the
  // message from the parent. An override should pass what it does not want to the base version, or
  // the reflection entries stop working.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Usable only while a message is being handled; otherwise it returns 0 without doing anything.
  LRESULT Default();

  // Messages.
  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
  LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
  // With deep FALSE only the direct children get the message.
  void SendMessageToDescendants(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE) const;

  // Text.
  void SetWindowText(const wchar_t* text);
  int GetWindowText(wchar_t* buf, int max) const;
  void GetWindowText(CString& text) const;
  int GetWindowTextLength() const;
  void SetDlgItemText(int id, const wchar_t* text);
  int GetDlgItemText(int id, CString& text) const;
  // Fills a buffer of max characters, while the CString overload sizes itself to the text.
  int GetDlgItemText(int id, wchar_t* buf, int max) const;
  // Pass translated when 0 is a possible entry, since a failed conversion also returns 0.
  UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
  void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;

  // Relations.
  CWnd* GetDlgItem(int id) const;
  void GetDlgItem(int id, HWND* out) const;
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int id);
  CWnd* GetParent() const;
  // The parent of a child window, the owner of any other.
  CWnd* GetOwner() const;
  CWnd* SetParent(CWnd* newParent);
  CWnd* GetTopLevelParent() const;
  CWnd* GetWindow(UINT rel) const;
  CWnd* GetNextWindow(UINT rel = GW_HWNDNEXT) const { return GetWindow(rel); }
  CWnd* GetTopWindow() const;
  BOOL IsChild(const CWnd* wnd) const;
  CWnd* GetNextDlgTabItem(CWnd* ctl, BOOL previous = FALSE) const;

  // Position, visibility, state.
  void MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE);
  void MoveWindow(const RECT* rect, BOOL repaint = TRUE);
  // Null for insertAfter puts the window on top unless flags contain SWP_NOZORDER.
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
  BOOL ShowWindow(int cmd);
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL IsWindowVisible() const;
  BOOL IsIconic() const;
  // alternateOwner replaces the real owner as the reference and is ignored for child windows.
  void CenterWindow(CWnd* alternateOwner = nullptr);
  void BringWindowToTop();
  BOOL SetForegroundWindow();
  CWnd* SetActiveWindow();
  static CWnd* GetActiveWindow();
  static CWnd* GetForegroundWindow();
  void GetClientRect(RECT* rect) const;
  void GetWindowRect(RECT* rect) const;
  void ScreenToClient(POINT* pt) const;
  void ScreenToClient(RECT* rect) const;
  void ClientToScreen(POINT* pt) const;
  void ClientToScreen(RECT* rect) const;
  // Give null as the target to convert to screen coordinates.
  void MapWindowPoints(CWnd* to, RECT* rect) const;
  void MapWindowPoints(CWnd* to, POINT* pts, UINT count) const;
  static CWnd* WindowFromPoint(POINT pt);
  CWnd* ChildWindowFromPoint(POINT clientPt) const;
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  // FALSE means that nothing changed, including that swpFlags were not used. Pass SWP_FRAMECHANGED
  // when the new style alters the frame.
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);

  // Painting.
  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
  void ValidateRect(const RECT* rect);
  void UpdateWindow();
  BOOL RedrawWindow(const RECT* rect = nullptr, void* region = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  void SetRedraw(BOOL redraw = TRUE);
  BOOL GetUpdateRect(RECT* rect, BOOL erase = FALSE);
  // A DC on the window's client area (GetDC) or whole window (GetWindowDC); give it back with
  // ReleaseDC. Any thread may draw through one.
  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* dc);
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;

  // Timers and input.
  UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc = nullptr);
  BOOL KillTimer(UINT_PTR id);
  CWnd* SetCapture();
  static CWnd* GetCapture();
  CWnd* SetFocus();
  static CWnd* GetFocus();

  int MessageBox(const wchar_t* text, const wchar_t* caption = nullptr, UINT type = MB_OK);

  // Default handlers: each runs the window's default procedure for the current message.
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  // A derived handler of the same name is reached through its map entry, which casts the object to
  // that class; without the entry it is never called. The arguments are ignored here, because the
  // message is replayed from the stack.
  afx_msg void OnDestroy();
  afx_msg void OnNcDestroy();
  afx_msg void OnClose();
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnEndSession(BOOL bEnding);
  afx_msg void OnPaint();
  afx_msg void OnNcPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyData);
  afx_msg UINT OnGetDlgCode();
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  // The returned brush becomes the answer to the message; a class that sets only text colours can
  // call this version and return its brush.
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

 protected:
  // Static, so that a derived class's map can name it as its base link, and protected, so that
  // derived classes can reach it.
  static const ::kui::MsgMap* GetThisMessageMap();
  // Virtual, so the search in FindEntry starts at the most derived class that declares a map.
  virtual const ::kui::MsgMap* GetMessageMap() const;
  // The default work of OnChildNotify, open to derived classes that override that function and
  // still want their reflection entries used.
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

 private:
  friend struct CWndAccess;
  const kui::MsgMapEntry* FindEntry(UINT message, UINT code, UINT id) const;
};

// A window class of the program's own: its class style (CS_DBLCLKS or not) and background
// colour (from the brush, none when null). Returns the class name to pass to Create.
const wchar_t* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                   HICON icon = nullptr);

// The window layer's main-window and application hooks that free functions need.
CWnd* AfxGetMainWnd();
// Keeps the pointer without taking ownership. Null restores the application's own m_pMainWnd as
// the answer.
void AfxSetMainWnd(CWnd* wnd);
// The box is owned by the main window when there is one and has no owner otherwise. helpId has no
// effect.
int AfxMessageBox(const wchar_t* text, UINT type = MB_OK, UINT helpId = 0);
