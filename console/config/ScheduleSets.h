#pragma once
// The named schedule sets as files: the folder INI\SAVE\<name> of each set with its copies of the
// nine files of the week. A set is a real folder (not a link) with a plain name, as the sets
// dialog takes and lists them; the layout save carries exactly those, and a save into a set or a
// load from one replaces its nine files all or none (through the save journal).
#include <vector>

#include "platform/base/CString.h"

namespace kmodel {

// The nine files of a set, in the order of every check and copy: the seven day files from
// Sunday, the play lists, the scheduler file.
extern const wchar_t* const kScheduleSetFiles[9];

// A name the sets dialog takes for a set's folder: not empty, no leading dot, no "..", no path
// separator or other character the installations' file system refuses, no control character.
bool IsScheduleSetName(const CString& name);
// A folder of its own, not a link to one elsewhere.
bool IsRealFolder(const CString& path);
// A file of its own: not a link, a folder, a FIFO or a device.
bool IsPlainFile(const CString& path);

// The folder of the named sets (INI\SAVE of the program folder) and of one set.
CString ScheduleSetsFolder();
CString ScheduleSetFolder(const CString& name);
// The live file of the configuration folder by its name ("%s\INI\%s").
CString LiveScheduleFile(const wchar_t* file);
// The names of the sets as the dialog lists them, in name order.
std::vector<CString> ListScheduleSets();

// The outcome of a save into a set or a load from one. On failure `failed` names what could not
// be read or written, and `notRestored` the files that could not be put back as they were.
struct SetCopyResult {
  bool ok = false;
  CString failed;
  std::vector<CString> notRestored;
};
// The nine live files copied into the set, all or none; every live file must be a plain file.
SetCopyResult SaveScheduleSetFiles(const CString& name);
// The nine files of the set copied over the live ones, all or none.
SetCopyResult LoadScheduleSetFiles(const CString& name);

}  // namespace kmodel
