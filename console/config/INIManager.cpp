/*
 * Maps a file id to a stored path and passes reads, writes, clearing and deletion on to the
 * profile and file functions. One constant table decides which operation accepts which id, and
 * every operation asks Serves before it touches a path. SetFilePath has to run for an id first,
 * since the other operations use whatever path is stored. A refused call has no effect and returns
 * zero or an empty string.
 */
#include "console/config/INIManager.h"

#include "platform/fs/fs.h"
#include "platform/profile/profile.h"

namespace {

// One row per file id: its name and, per operation in the order of CINIManager::Op, whether
// the operation serves it.
struct FileRow {
  const wchar_t* name;
  bool ops[CINIManager::OpCount];  // SetFilePath, GetInt, GetString, WriteString, ClearSection, RemoveFile
};

constexpr bool x = true;
constexpr bool o = false;

// A row's position is its file id and also the index into m_strFilePath, so rows cannot be moved
// or removed without renumbering the callers.
constexpr FileRow kFiles[CINIManager::kFileCount] = {
    {L"System_Cfg", {x, x, x, x, x, o}},      // 0
    {L"Device_Cfg", {x, x, x, x, x, o}},      // 1
    {nullptr, {o, o, o, o, o, o}},            // 2
    {L"Login_Cfg", {x, x, x, x, x, x}},       // 3
    {L"Zone_Cfg", {x, x, x, x, x, x}},        // 4
    {L"Group_Cfg", {x, x, x, x, x, x}},       // 5
    {nullptr, {o, o, o, o, o, o}},            // 6
    {L"Preset_Cfg", {x, x, x, x, x, x}},      // 7
    {L"RM1_Cfg", {x, x, x, x, x, x}},         // 8
    {L"RM2_Cfg", {x, x, x, x, x, x}},         // 9
    {L"RM3_Cfg", {x, x, x, x, x, x}},         // 10
    {L"RM4_Cfg", {x, x, x, x, x, x}},         // 11
    {L"Scheduler_Cfg", {x, x, x, x, x, x}},   // 12
    {L"Scenario_Cfg", {x, x, x, x, x, x}},    // 13
    {L"EM_Cfg", {x, o, o, o, o, o}},          // 14
    {L"Tuner_Cfg", {x, x, x, x, x, x}},       // 15
    {L"Mixing_Cfg", {x, x, o, x, x, x}},      // 16
    {L"FIRE_Cfg", {x, x, x, x, x, x}},        // 17
    {L"Mp3List", {x, x, x, x, x, x}},         // 18
    {L"First_Name", {x, x, x, x, x, o}},      // 19
    {L"Normal_Macro", {x, x, x, x, o, o}},    // 20
    {L"EPTIMER_Cfg", {x, x, x, x, x, x}},     // 21
    {L"Language", {x, o, x, o, o, o}},        // 22
    {L"Sch_mp3_Cfg", {x, x, x, x, x, x}},     // 23
    {L"Sch_mp3_tmp", {x, x, x, x, x, x}},     // 24
    {L"Monitoring_Cfg", {x, x, x, x, o, o}},  // 25
    {L"Scheduler_SUN", {x, x, x, x, x, x}},   // 26
    {L"Scheduler_MON", {x, x, x, x, x, x}},   // 27
    {L"Scheduler_TUE", {x, x, x, x, x, x}},   // 28
    {L"Scheduler_WED", {x, x, x, x, x, x}},   // 29
    {L"Scheduler_THU", {x, x, x, x, x, x}},   // 30
    {L"Scheduler_FRI", {x, x, x, x, x, x}},   // 31
    {L"Scheduler_SAT", {x, x, x, x, x, x}},   // 32
};

// Values are read through a buffer of this many characters, terminator included.
constexpr DWORD kValueBuffer = 1024;

}  // namespace

CINIManager::CINIManager() = default;
CINIManager::~CINIManager() = default;

// Both indexes are checked before the lookup, so OpCount or id 33 gives false instead of reading
// past the table.
bool CINIManager::Serves(Op op, int id) {
  if (id < 0 || id >= kFileCount || op < 0 || op >= OpCount) return false;
  return kFiles[id].ops[op];
}

const wchar_t* CINIManager::GetFileName(int id) {
  if (id < 0 || id >= kFileCount) return nullptr;
  return kFiles[id].name;
}

// Checks the range only, not Serves, so the path of id 14 can be fetched although GetInt and
// GetString refuse that id.
CString CINIManager::GetFilePath(int id) const {
  if (id < 0 || id >= kFileCount) return CString();
  return m_strFilePath[id];
}

void CINIManager::SetFilePath(int id, CString path) {
  if (!Serves(OpSetFilePath, id)) return;
  m_strFilePath[id] = path;
}

// A refused id gives 0, not def: GetInt(14, section, key, 5) returns 0. The default counts only
// for a served id whose key is missing.
int CINIManager::GetInt(int id, CString section, CString key, int def) {
  if (!Serves(OpGetInt, id)) return 0;
  // The profile function returns an unsigned number; the cast turns a stored -3 back into -3.
  return static_cast<int>(GetPrivateProfileIntW(section, key, def, m_strFilePath[id]));
}

// As in GetInt, a refused id ignores def and gives an empty string.
CString CINIManager::GetString(int id, CString section, CString key, CString def) {
  if (!Serves(OpGetString, id)) return CString();
  wchar_t buf[kValueBuffer];  // always ended by the profile function
  // A value longer than 1023 characters is cut to fit the buffer.
  GetPrivateProfileStringW(section, key, def, buf, kValueBuffer, m_strFilePath[id]);
  return CString(buf);
}

void CINIManager::WriteString(int id, CString section, CString key, CString value) {
  if (!Serves(OpWriteString, id)) return;
  WritePrivateProfileStringW(section, key, value, m_strFilePath[id]);
}

void CINIManager::ClearSection(int id, CString section) {
  if (!Serves(OpClearSection, id)) return;
  // Empty data replaces all keys of this section; the file's other sections stay.
  WritePrivateProfileSectionW(section, L"", m_strFilePath[id]);
}

// The stored path is kept, so a later WriteString for the id creates the file again.
void CINIManager::RemoveFile(int id) {
  if (!Serves(OpRemoveFile, id)) return;
  DeleteFileW(m_strFilePath[id]);
}
