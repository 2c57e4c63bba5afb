#pragma once
// Tuner_Cfg: the console's own labels of the tuner's presets. Section "Preset" holds "Last" (the
// preset the tuner panel showed at exit) and "Max" (entries 1..Max); section "n" holds preset
// n's "Band" ("FM" exactly means FM), "Freq" and "Name". A missing file, section or key reads as
// its default; "Max" is read within 0..99, the room of the preset dialog.
#include "platform/base/CString.h"

namespace ktuner {

constexpr int kFileId = 15;
constexpr int kMaxEntries = 99;

CString FilePath();
int ReadLast();
void WriteLast(int preset);
// "Max" within 0..kMaxEntries.
int ReadCount();
CString ReadText(int preset, const wchar_t* key, const wchar_t* def);

}  // namespace ktuner
