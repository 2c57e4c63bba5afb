/*
 * Reads and writes the tuner preset labels in a profile file whose path comes from g_INIManager.
 * Single values are read and written directly, while WritePresets rebuilds the whole file and
 * replaces it in one step.
 */
#include "console/devices/TunerCfg.h"

#include <algorithm>

#include "console/config/INIManager.h"
#include "console/config/ModelFileText.h"
#include "platform/profile/profile.h"

namespace ktuner {

CString FilePath() { return g_INIManager.GetFilePath(kFileId); }

int ReadLast() { return kmodel::ReadInt(L"Preset", L"Last", 0, FilePath()); }

void WriteLast(int preset) {
  CString value;
  value.Format(L"%d", preset);
  ::WritePrivateProfileStringW(L"Preset", L"Last", value, FilePath());
}

std::vector<StoredPreset> ReadPresets() {
  const CString path = FilePath();
  std::vector<StoredPreset> presets;
  // Without a path there is nothing to read, and the list stays empty.
  if (path.IsEmpty()) return presets;
  for (long long n : kmodel::ReadCountedSections(L"Preset", L"Max", L"", 1, kMaxEntries, path)) {
    StoredPreset p;
    p.number = static_cast<int>(n);
    p.band = ReadText(p.number, L"Band", L"FM");
    p.freq = ReadText(p.number, L"Freq", L"00.0");
    p.name = ReadText(p.number, L"Name", L"No Name");
    presets.push_back(std::move(p));
  }
  return presets;
}

int ReadCount() {
  // Bounded by the dialog's room, as the presets a remote key or the scheduler's list may name.
  const std::vector<StoredPreset> presets = ReadPresets();
  // The list is in number order, so its last entry has the highest number: sections 2 and 7 give
  // 7, not 2.
  return presets.empty() ? 0 : std::min(presets.back().number, kMaxEntries);
}

CString ReadText(int preset, const wchar_t* key, const wchar_t* def) {
  CString section;
  section.Format(L"%d", preset);
  return kmodel::ReadString(section, key, def, FilePath());
}

bool WritePresets(int last, const std::vector<StoredPreset>& presets) {
  // The old file stays until the one rename at the end.
  kprofile::ProfileRewrite file(FilePath());
  file.WriteSection(L"Preset", L"");
  file.WriteString(L"Preset", L"Last", kmodel::Decimal(last));
  file.WriteString(L"Preset", L"Max", kmodel::Decimal(static_cast<long long>(presets.size())));
  for (std::size_t i = 0; i < presets.size(); ++i) {
    // Sections are numbered by place in the list, and StoredPreset::number is ignored: entries
    // read as 2 and 7 are written as 1 and 2.
    const CString section = kmodel::Decimal(static_cast<long long>(i) + 1);
    file.WriteSection(section, L"");
    file.WriteString(section, L"Band", presets[i].band);
    file.WriteString(section, L"Freq", presets[i].freq);
    file.WriteString(section, L"Name", presets[i].name);
  }
  return file.Commit();
}

}  // namespace ktuner
