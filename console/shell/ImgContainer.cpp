/*
 * Owns the console's skin pictures and fills them from the image folder, with a placeholder for a
 * picture that cannot be loaded. One table describes the slots, and construction, loading and
 * unloading all walk it through ForEachSkinSlot. LoadAll reports its progress to m_hWndNotify as
 * it goes. UnloadAll must run before the container is destroyed, since the destructor frees
 * nothing.
 */
#include "console/shell/ImgContainer.h"

#include <set>
#include <string>

#include "console/config/AppPath.h"
#include "console/config/EventLog.h"
#include "common/skin/SkinSlots.h"
#include "platform/fs/fs.h"
#include "platform/ui/winuser.h"

namespace {

// The included list is expanded by these macros, one entry per line of it. A single picture has -1
// for both bounds; a set carries its first and last number, and its getter returns the address of
// element 0.
const CImgContainer::Entry kList[] = {
#define SKIN_ONE(member, file) {#member, file, -1, -1, nullptr, false, [](CImgContainer& c) { return &c.member; }},
#define SKIN_ONE_TEXT(member, file, text) \
  {#member, file, -1, -1, text, false, [](CImgContainer& c) { return &c.member; }},
#define SKIN_SET(member, pattern, first, last) \
  {#member, pattern, first, last, nullptr, false, [](CImgContainer& c) { return &c.member[0]; }},
#define SKIN_SHORT(member, pattern, first, last) \
  {#member, pattern, first, last, nullptr, true, [](CImgContainer& c) { return &c.member[0]; }},
#define SKIN_SET_TEXT(member, pattern, first, last, text) \
  {#member, pattern, first, last, text, false, [](CImgContainer& c) { return &c.member[0]; }},
#include "console/shell/ImgContainerList.h"
#undef SKIN_ONE
#undef SKIN_ONE_TEXT
#undef SKIN_SET
#undef SKIN_SHORT
#undef SKIN_SET_TEXT
};

}  // namespace

CImgContainer g_ImgContainer;  // after the list its constructor walks

CImgContainer::CImgContainer() : m_bLoaded(false), m_hWndNotify(nullptr) {
  kskin::ForEachSkinSlot(List(), *this, [](const Entry&, int, COnlyBmp*& slot) { slot = nullptr; });
}

CImgContainer::~CImgContainer() = default;  // UnloadAll has freed the pictures

std::span<const CImgContainer::Entry> CImgContainer::List() { return kList; }

CString CImgContainer::FailureText(const CString& path) {
  const bool present = kfs::Exists(std::wstring_view(path.GetString()));
  return L"<" + DiskPath(path) + (present ? L"> loading failed.. (not a readable 24-bit BMP)"
                                          : L"> loading failed.. (file missing)");
}

// Returns -1 when no step is due. Step 1 falls on picture 48 + 418 / 100 = 52 in whole numbers, so
// pictures 49 to 51 give -1, and step 100 falls on 466.
int CImgContainer::ProgressStepAfter(int pictures) {
  // Steps 0..100 spread from the 48th to the 466th picture, then 101 and 102.
  if (pictures == 499) return 101;
  if (pictures == 575) return 102;
  if (pictures < 48 || pictures > 466) return -1;
  for (int step = 0; step <= 100; ++step) {
    int at = 48 + step * (466 - 48) / 100;
    if (at == pictures) return step;
    if (at > pictures) break;
  }
  return -1;
}

void CImgContainer::LoadAll() {
  // Allocates all slots before the first file is read, so a window that handles a progress message
  // finds an object in each of them. A second call needs UnloadAll first, or the earlier pictures
  // are lost.
  kskin::ForEachSkinSlot(List(), *this, [](const Entry&, int, COnlyBmp*& slot) { slot = new COnlyBmp(); });
  CString dir;
  dir.Format(L"%s\\ImageData", g_szAppPath);
  const CString folder = dir + L"\\";
  // Each file that cannot be used is named once by where it lies; without the folder, the
  // folder alone is named.
  const CString system(L" System : ");
  const bool noFolder = !kfs::IsDirectory(std::wstring_view(dir.GetString()));
  if (noFolder) {
    const CString text = L"<" + DiskPath(dir) + L"> folder missing: every skin picture shows the placeholder";
    g_EventLog.LogEvent(system, L"%s", text);
    g_EventLog.LogDebug(system, L"%s", text);
  }
  std::set<std::wstring> named;
  int loaded = 0;
  kskin::ForEachSkinSlot(List(), *this, [&](const Entry& e, int i, COnlyBmp*& slot) {
    const CString path = kskin::SkinFilePath(folder, e.pattern, e.first, i);
    if (!slot->LoadFile(path)) {
      slot->LoadDefaultBitmap();
      // Several slots may use the same file; folding the case of the path makes the set recognise
      // it, so it is logged once.
      if (!noFolder && named.insert(kfs::FoldCase(path.GetString())).second) {
        const CString text = FailureText(path);
        g_EventLog.LogEvent(system, L"%s", text);
        g_EventLog.LogDebug(system, L"%s", text);
      }
    }
    // Placeholders count too, so missing files do not hold back the progress.
    int step = ProgressStepAfter(++loaded);
    if (step >= 0) ::SendMessage(m_hWndNotify, WM_STARTUP_PROGRESS, static_cast<WPARAM>(step), 0);
  });
  m_bLoaded = true;
}

// Nulling each slot makes a repeated call harmless, as deleting a null pointer does nothing.
void CImgContainer::UnloadAll() {
  kskin::ForEachSkinSlot(List(), *this, [](const Entry&, int, COnlyBmp*& slot) {
    delete slot;
    slot = nullptr;
  });
}
