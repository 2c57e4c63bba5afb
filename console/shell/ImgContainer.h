#pragma once
// The skin store: every skin picture of the console, read once from the folder "ImageData" at
// start-up and read directly by every window. A file that cannot be read shows the built-in
// placeholder and is named, once, in the operation and debug logs.
#include <span>

#include "console/config/messages.h"  // WM_STARTUP_PROGRESS, sent to m_hWndNotify while loading
#include "common/skin/OnlyBmp.h"
#include "platform/base/CString.h"

class CImgContainer {
 public:
  CImgContainer();
  virtual ~CImgContainer();
  CImgContainer(const CImgContainer&) = delete;
  CImgContainer& operator=(const CImgContainer&) = delete;

  // Creates every picture, then loads each from its file (placeholder and log entry on
  // failure), sending the progress steps to m_hWndNotify; sets m_bLoaded.
  void LoadAll();
  // Destroys every picture and clears its member; m_bLoaded stays set.
  void UnloadAll();

  bool m_bLoaded;
  HWND m_hWndNotify;

#define SKIN_ONE(member, file) COnlyBmp* member;
#define SKIN_ONE_TEXT(member, file, text) COnlyBmp* member;
#define SKIN_SET(member, pattern, first, last) COnlyBmp* member[(last) - (first) + 1];
#define SKIN_SHORT(member, pattern, first, last) COnlyBmp* member[(last) - (first) + 1];
#define SKIN_SET_TEXT(member, pattern, first, last, text) COnlyBmp* member[(last) - (first) + 1];
#include "console/shell/ImgContainerList.h"
#undef SKIN_ONE
#undef SKIN_ONE_TEXT
#undef SKIN_SET
#undef SKIN_SHORT
#undef SKIN_SET_TEXT

  // One line of the skin list: a file or a numbered family and the member(s) it fills.
  struct Entry {
    const char* member;
    const wchar_t* pattern;  // file name, or with "%d" / "%02d" for a family
    int first, last;         // numbers of a family; -1, -1 for a single file
    const wchar_t* text;     // failure text given explicitly, else null
    bool shortText;          // the failure text drops the '_' before the number too
    COnlyBmp** (*slots)(CImgContainer&);  // the member, or the family's first element
  };
  static std::span<const Entry> List();
  // The log line for a picture file that could not be loaded: where it lies and whether it is
  // missing or not a picture the store can read.
  static CString FailureText(const CString& path);
  // The progress step sent after that many pictures, or -1.
  static int ProgressStepAfter(int pictures);
};

extern CImgContainer g_ImgContainer;
