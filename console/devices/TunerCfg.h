#pragma once
// Tuner_Cfg: the console's own labels of the tuner's presets. Section "Preset" holds "Last" (the
// preset the tuner panel showed at exit) and "Max" (the number of entries); section "n" holds
// preset n's "Band" ("FM" exactly means FM), "Freq" and "Name". The entries are the numbered
// sections the file holds, whatever "Max" says (a "Max" that disagrees is logged and written right
// at the next save); a missing key of an entry reads as its default.
#include <vector>

#include "platform/base/CString.h"

namespace ktuner {

constexpr int kFileId = 15;
constexpr int kMaxEntries = 99;

// One entry as the file holds it: its section number and its texts as read.
struct StoredPreset {
  int number = 0;
  CString band, freq, name;
};

CString FilePath();
int ReadLast();
void WriteLast(int preset);
// The entries, in the order of their numbers; at most kMaxEntries (the lowest numbers), the room
// of the preset dialog.
std::vector<StoredPreset> ReadPresets();
// The highest preset number the file labels (0 with none), at most kMaxEntries: presets
// 1..ReadCount() reach every entry within the dialog's room.
int ReadCount();
CString ReadText(int preset, const wchar_t* key, const wchar_t* def);
// The whole file anew: "Preset" with "Last" and "Max", then the entries as sections 1..n in the
// order given. False when it could not be written (the old file stays).
bool WritePresets(int last, const std::vector<StoredPreset>& presets);

}  // namespace ktuner
