// The profile layer at the sizes of the largest configuration files: the schedule play lists
// hold 600 sections. (1) 10,000 key reads over 600 sections of one UTF-16 file, cache warm;
// (2) one rewrite of 600 sections with 10 keys each, committed.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/profile/profile.h"

namespace {

constexpr int kSections = 600;
constexpr int kKeys = 10;
constexpr int kReads = 10000;

// Owns a fresh temporary directory for one benchmark run; the destructor deletes it with
// everything written inside.
struct Folder {
  Folder() {
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/keldra-bench-XXXXXX";
    // mkdtemp replaces the X's inside tmpl and returns a pointer into it, so the name is copied to
    // path before tmpl goes out of scope.
    path = mkdtemp(tmpl.data());
    std::filesystem::create_directories(path + "/INI");
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::wstring File(const char* name) const { return kbase::Utf8ToWide(path) + L"\\INI\\" + kbase::Utf8ToWide(name); }
  std::string path;
};

std::wstring Section(int s) { return L"Schedule " + std::to_wstring(s + 1); }
std::wstring Key(int k) { return k == 0 ? std::wstring(L"Count") : std::to_wstring(k - 1); }
// The track number is unique per section and key: s = 2, k = 3 gives track 23.
std::wstring Value(int s, int k) { return L"C:\\Keldra\\MP3 Source\\track " + std::to_wstring(s * kKeys + k) + L".mp3"; }

void WriteAll(const std::wstring& file) {
  kprofile::ProfileRewrite rw(file.c_str());
  for (int s = 0; s < kSections; ++s)
    for (int k = 0; k < kKeys; ++k) rw.WriteString(Section(s).c_str(), Key(k).c_str(), Value(s, k).c_str());
  if (!rw.Commit()) abort();
}

void BM_ReadKeysWarm(benchmark::State& state) {
  Folder dir;
  std::wstring file = dir.File("Sch_mp3_Cfg.QXF");
  WriteAll(file);
  std::vector<std::pair<std::wstring, std::wstring>> names;
  for (int i = 0; i < kReads; ++i) {
    // 7 and 600 share no factor, so 600 reads in a row visit each section once, out of file order.
    // The key moves on by one per lap: i = 1 reads section 7 with key 1, i = 601 section 7 with
    // key 2. Pairs repeat only after 6,000 reads.
    int s = (i * 7) % kSections;
    names.emplace_back(Section(s), Key((i / kSections + i) % kKeys));
  }
  wchar_t buf[1024];
  // One untimed read, so that parsing the file is not charged to the first iteration.
  GetPrivateProfileStringW(names[0].first.c_str(), names[0].second.c_str(), L"", buf, 1024, file.c_str());
  for (auto _ : state) {
    DWORD total = 0;
    for (auto& [sec, key] : names) total += GetPrivateProfileStringW(sec.c_str(), key.c_str(), L"", buf, 1024, file.c_str());
    // The default is empty, so a zero sum of lengths means that no key was found.
    if (total == 0) abort();
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_ReadKeysWarm)->Unit(benchmark::kMillisecond);

void BM_RewriteCommit(benchmark::State& state) {
  Folder dir;
  std::wstring file = dir.File("Sch_mp3_Cfg.QXF");
  // Built before the loop to keep string formatting out of the timing; values is flat, indexed s *
  // kKeys + k.
  std::vector<std::wstring> sections, keys, values;
  for (int s = 0; s < kSections; ++s) sections.push_back(Section(s));
  for (int k = 0; k < kKeys; ++k) keys.push_back(Key(k));
  for (int s = 0; s < kSections; ++s)
    for (int k = 0; k < kKeys; ++k) values.push_back(Value(s, k));
  // Every commit changes the file (a commit of the bytes the file holds writes nothing).
  int round = 0;
  for (auto _ : state) {
    kprofile::ProfileRewrite rw(file.c_str());
    for (int s = 0; s < kSections; ++s)
      for (int k = 0; k < kKeys; ++k) rw.WriteString(sections[s].c_str(), keys[k].c_str(), values[s * kKeys + k].c_str());
    rw.WriteString(L"Round", L"Count", std::to_wstring(++round).c_str());
    if (!rw.Commit()) abort();
  }
}
BENCHMARK(BM_RewriteCommit)->Unit(benchmark::kMillisecond);

}  // namespace
