/*
 * Sets, loads and deletes the skin pictures by walking kList, which expands from the same list
 * header as the class members, so one line there gives both. UnloadAll must run between two
 * LoadAll calls, because loading overwrites the pointers.
 */
#include "remoteclient/ImgContainer.h"

#include "common/skin/SkinSlots.h"
#include "platform/fs/fs.h"

namespace {

const CImgContainer::Entry kList[] = {
#define SKIN_ONE(member, file) {#member, file, -1, -1, [](CImgContainer& c) { return &c.member; }},
#define SKIN_SET(member, pattern, first, last) \
  {#member, pattern, first, last, [](CImgContainer& c) { return &c.member[0]; }},
#include "remoteclient/ImgContainerList.h"
#undef SKIN_ONE
#undef SKIN_SET
};

}  // namespace

CImgContainer g_ImgContainer;  // after the list its constructor walks

CImgContainer::CImgContainer() : m_bLoaded(false) {
  // The pointers have no initial value of their own; null lets UnloadAll run harmlessly even when
  // LoadAll never did.
  kskin::ForEachSkinSlot(List(), *this, [](const Entry&, int, COnlyBmp*& slot) { slot = nullptr; });
}

CImgContainer::~CImgContainer() = default;

std::span<const CImgContainer::Entry> CImgContainer::List() { return kList; }

void CImgContainer::LoadAll() {
  wchar_t cwd[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, cwd);
  const CString folder = CString(cwd) + L"\\Monitor_img\\";
  kskin::ForEachSkinSlot(List(), *this, [&](const Entry& e, int i, COnlyBmp*& slot) {
    slot = new COnlyBmp();
    slot->LoadFile(kskin::SkinFilePath(folder, e.pattern, e.first, i));  // a failure leaves it empty
  });
  m_bLoaded = true;
}

void CImgContainer::UnloadAll() {
  kskin::ForEachSkinSlot(List(), *this, [](const Entry&, int, COnlyBmp*& slot) {
    delete slot;
    slot = nullptr;
  });
}
