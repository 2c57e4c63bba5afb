#pragma once
// The remote client's skin store: 220 pictures from 110 file names, each read once at start-up
// from the folder "Monitor_img" of the working folder and drawn from here by every window. A
// file that cannot be read leaves its picture empty: it draws nothing, with no replacement and
// no report, so the window shows what lies under it.
#include <span>

#include "common/skin/OnlyBmp.h"

class CImgContainer {
 public:
  CImgContainer();
  virtual ~CImgContainer();  // frees nothing: UnloadAll does
  CImgContainer(const CImgContainer&) = delete;
  CImgContainer& operator=(const CImgContainer&) = delete;

  // Creates every picture and loads it from its file (failures leave it empty); sets m_bLoaded.
  void LoadAll();
  // Deletes every picture and clears its member; m_bLoaded stays set.
  void UnloadAll();

  bool m_bLoaded;

#define SKIN_ONE(member, file) COnlyBmp* member;
#define SKIN_SET(member, pattern, first, last) COnlyBmp* member[(last) - (first) + 1];
#include "remoteclient/ImgContainerList.h"
#undef SKIN_ONE
#undef SKIN_SET

  // One line of the list: a file or a numbered family and the member(s) it fills.
  struct Entry {
    const char* member;
    const wchar_t* pattern;  // file name, or with "%d" for a family
    int first, last;         // numbers of a family; -1, -1 for a single file
    COnlyBmp** (*slots)(CImgContainer&);
  };
  static std::span<const Entry> List();
};

extern CImgContainer g_ImgContainer;
