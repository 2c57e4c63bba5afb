#include "console/shell/ImgContainer.h"

#include "console/config/AppPath.h"
#include "console/config/EventLog.h"
#include "console/shell/SkinSlots.h"
#include "platform/ui/winuser.h"

namespace {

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

CString CImgContainer::FailureText(const Entry& e) {
  if (e.text) return CString(e.text);
  std::wstring name(e.pattern);
  if (e.first >= 0) {
    std::size_t at = name.find(L'%');
    std::size_t end = name.find(L'd', at);
    if (at != std::wstring::npos && end != std::wstring::npos) {
      name.erase(at, end - at + 1);
      if (e.shortText && at > 0 && name[at - 1] == L'_') name.erase(at - 1, 1);
    }
  }
  return CString(L"<" + name + L"> loading failed..");
}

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
  kskin::ForEachSkinSlot(List(), *this, [](const Entry&, int, COnlyBmp*& slot) { slot = new COnlyBmp(); });
  CString folder;
  folder.Format(L"%s\\ImageData\\", g_szAppPath);
  int loaded = 0;
  kskin::ForEachSkinSlot(List(), *this, [&](const Entry& e, int i, COnlyBmp*& slot) {
    if (!slot->LoadFile(kskin::SkinFilePath(folder, e.pattern, e.first, i))) {
      slot->LoadDefaultBitmap();
      g_EventLog.LogEvent(CString(L" System : "), L"%s", FailureText(e));
    }
    int step = ProgressStepAfter(++loaded);
    if (step >= 0) ::SendMessage(m_hWndNotify, WM_STARTUP_PROGRESS, static_cast<WPARAM>(step), 0);
  });
  m_bLoaded = true;
}

void CImgContainer::UnloadAll() {
  kskin::ForEachSkinSlot(List(), *this, [](const Entry&, int, COnlyBmp*& slot) {
    delete slot;
    slot = nullptr;
  });
}
