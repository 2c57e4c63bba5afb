/*
 * Connects this process's windows with a title registry shared between processes, in both
 * directions. Outgoing, a window's title is registered with a callback that posts each incoming
 * request to the window, where RunTitleRequest turns it into ordinary window calls. Incoming,
 * FindRemoteWindow gives a foreign window a made-up handle, and RemoteWindowRequest maps that
 * handle back to an endpoint and title to send to. One mutex guards both tables and is released
 * before any call that publishes, withdraws or sends.
 */
#include "platform/ui/titles_ui.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/ui/internal.h"

namespace kui::detail {

namespace {

struct Published {
  std::uint64_t id = 0;
  std::wstring title;
};

struct Remote {
  std::wstring title;
  std::string endpoint;
};

// The mutex and both maps are allocated once and never freed, so they stay usable while static
// objects are destroyed at exit.
std::mutex& TableMu() {
  static auto* m = new std::mutex;
  return *m;
}
std::map<HWND, Published>& PublishedWindows() {
  static auto* m = new std::map<HWND, Published>;
  return *m;
}
std::map<std::uintptr_t, Remote>& Remotes() {
  static auto* m = new std::map<std::uintptr_t, Remote>;
  return *m;
}

}  // namespace

void PublishWindowTitle(HWND h) {
  std::wstring title;
  bool eligible = false;
  {
    // The title is copied under the tree lock, which is released before TableMu is taken, so the
    // two locks are never nested here.
    std::lock_guard lk(TreeMutex());
    if (auto w = Find(h); w && !w->IsChild() && !(w->style & WS_CHILD) && !w->owner) {
      title = w->text;
      eligible = !title.empty();
    }
  }
  std::uint64_t old = 0;
  {
    std::lock_guard lk(TableMu());
    auto it = PublishedWindows().find(h);
    if (it != PublishedWindows().end()) {
      // An unchanged title keeps its registration; a changed one is withdrawn and published anew
      // under another id.
      if (eligible && it->second.title == title) return;
      old = it->second.id;
      PublishedWindows().erase(it);
    }
  }
  ksys::WithdrawTitle(old);
  if (!eligible) return;
  std::uint64_t id = ksys::PublishTitle(title, [h](ksys::TitleRequest request, int arg) {
    ::PostMessage(h, kTitleRequest, static_cast<WPARAM>(request), static_cast<LPARAM>(arg));
  });
  if (!id) return;
  std::lock_guard lk(TableMu());
  PublishedWindows()[h] = Published{id, title};
}

void WithdrawWindowTitle(HWND h) {
  std::uint64_t id = 0;
  {
    std::lock_guard lk(TableMu());
    auto it = PublishedWindows().find(h);
    if (it == PublishedWindows().end()) return;
    id = it->second.id;
    PublishedWindows().erase(it);
  }
  ksys::WithdrawTitle(id);
}

LRESULT RunTitleRequest(HWND h, WPARAM request, LPARAM arg) {
  switch (static_cast<ksys::TitleRequest>(request)) {
    case ksys::TitleRequest::Front:
      // A program started again while it runs minimised brings it back to the screen.
      if (::IsIconic(h)) ::ShowWindow(h, SW_RESTORE);
      ::SetForegroundWindow(h);
      ::BringWindowToTop(h);
      return 1;
    case ksys::TitleRequest::Show:
      ::ShowWindow(h, static_cast<int>(arg));
      return 1;
    case ksys::TitleRequest::Close:
      return ::SendMessage(h, WM_CLOSE, 0, 0);
    default:
      return 0;
  }
}

HWND FindRemoteWindow(const wchar_t* className, const wchar_t* title) {
  if (className || !title || !*title) return nullptr;
  auto found = ksys::FindTitledWindows(title);
  if (found.empty()) return nullptr;
  std::lock_guard lk(TableMu());
  // The same endpoint and title give the same handle again, so repeated lookups compare equal and
  // the table doesn't grow.
  for (auto& [value, r] : Remotes())
    if (r.endpoint == found[0] && r.title == title) return reinterpret_cast<HWND>(value);
  // The low two bits must stay 2 for IsRemoteWindow: 0x7E000002 is followed by 0x7E000006, and
  // steps of 4 keep the remainder.
  static std::uintptr_t next = 0x7E000002;
  std::uintptr_t value = next;
  next += 4;
  Remotes()[value] = Remote{title, found[0]};
  return reinterpret_cast<HWND>(value);
}

BOOL RemoteWindowRequest(HWND h, ksys::TitleRequest request, int arg) {
  Remote r;
  {
    std::lock_guard lk(TableMu());
    auto it = Remotes().find(reinterpret_cast<std::uintptr_t>(h));
    if (it == Remotes().end()) return FALSE;
    // Copied so that the lock isn't held while the request is sent.
    r = it->second;
  }
  return ksys::SendTitleRequest(r.endpoint, r.title, request, arg) ? TRUE : FALSE;
}

BOOL RemoteWindowAlive(HWND h) { return RemoteWindowRequest(h, ksys::TitleRequest::Ping, 0); }

}  // namespace kui::detail
