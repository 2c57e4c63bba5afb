#include "platform/profile/profile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cwchar>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/fs/fs.h"

namespace {

// ---- the parsed file ----

enum class Encoding { Utf16Bom, Utf8Bom, Narrow };

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring_view Trim(std::wstring_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

wchar_t Fold(wchar_t c) {
  if (static_cast<std::uint32_t>(c) < 0x80) return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c;
  return kfs::FoldCase(c);
}

std::uint64_t FoldHash(std::wstring_view s) {
  std::uint64_t h = 1469598103934665603ull;
  for (wchar_t c : s) h = (h ^ static_cast<std::uint64_t>(Fold(c))) * 1099511628211ull;
  return h;
}

// Names (of the sections of a file, of the keys of a section) to the first live item of each
// name, matched without regard to case: open addressing over the folded hash, one flat array.
// The names themselves stay with the items; nameOf(i) gives the name of item i.
class NameIndex {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  template <class NameOf>
  std::size_t Find(std::wstring_view name, const NameOf& nameOf) const {
    if (slots_.empty()) return npos;
    const std::uint64_t h = FoldHash(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = h & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.item == 0) return npos;
      if (slot.hash == h && kfs::EqualNoCase(nameOf(slot.item - 1), name)) return slot.item - 1;
    }
  }
  // Adds item under its name unless the name has an item already.
  template <class NameOf>
  void Add(std::wstring_view name, std::size_t item, const NameOf& nameOf) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const std::uint64_t h = FoldHash(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = h & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.item == 0) {
        slot.hash = h;
        slot.item = static_cast<std::uint32_t>(item + 1);
        ++count_;
        return;
      }
      if (slot.hash == h && kfs::EqualNoCase(nameOf(slot.item - 1), name)) return;
    }
  }
  void Clear() {
    slots_.clear();
    count_ = 0;
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t item = 0;  // item + 1; 0: empty
  };
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.item == 0) continue;
      std::size_t at = slot.hash & mask;
      while (slots_[at].item != 0) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

struct Entry {
  std::wstring key;    // trimmed, as written
  std::wstring value;  // as written after '=' (blanks are trimmed on reading); set with SetValue
  std::uint32_t readAt = 0, readLen = 0;  // the part of value that reads give (see SetValue)
  std::wstring raw;    // the line itself; empty for a key line written as key=value
  bool isKey = false;
  bool deleted = false;
};

// A value and the part of it that reads give: blanks trimmed, one pair of enclosing double
// quotes removed.
void SetValue(Entry& e, std::wstring_view v) {
  e.value.assign(v);
  std::wstring_view r = Trim(e.value);
  if (r.size() >= 2 && r.front() == L'"' && r.back() == L'"') r = r.substr(1, r.size() - 2);
  e.readAt = static_cast<std::uint32_t>(r.data() - e.value.data());
  e.readLen = static_cast<std::uint32_t>(r.size());
}

struct Section {
  std::wstring name;
  std::wstring header;  // the header line as it stands; empty for "[name]"
  std::vector<Entry> entries;
  NameIndex keys;              // first live line of each key
  std::wstring_view KeyOf(std::size_t i) const { return entries[i].key; }
  std::size_t FindKey(std::wstring_view key) const {
    return keys.Find(key, [this](std::size_t i) { return KeyOf(i); });
  }
  void IndexKey(std::size_t i) {
    keys.Add(entries[i].key, i, [this](std::size_t j) { return KeyOf(j); });
  }
  std::size_t contentEnd = 0;  // new keys go here: after the last line that is not blank or a comment
  bool deleted = false;
};

struct Doc {
  Encoding enc = Encoding::Utf16Bom;
  std::vector<std::wstring> preamble;  // lines before the first section
  std::vector<Section> sections;
  NameIndex index;  // first live section of each name
  std::size_t FindSection(std::wstring_view name) const {
    return index.Find(name, [this](std::size_t i) { return std::wstring_view(sections[i].name); });
  }
  void IndexSection(std::size_t i) {
    index.Add(sections[i].name, i, [this](std::size_t j) { return std::wstring_view(sections[j].name); });
  }
  // Set when a write put text into the file that the parser would split differently (a line
  // break in a value, '=' in a key...): the cached form is then taken from the bytes written.
  bool reparse = false;
};

std::wstring Decode(const std::vector<std::uint8_t>& b, Encoding& enc) {
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    enc = Encoding::Utf16Bom;
    return kbase::Utf16LeToWide(b.data() + 2, b.size() - 2);
  }
  if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    enc = Encoding::Utf8Bom;
    return kbase::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(b.data()) + 3, b.size() - 3));
  }
  enc = Encoding::Narrow;
  return kbase::NarrowToWide(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

// One line of a section (also an item of a section list) into an entry.
Entry ParseLine(std::wstring_view line, bool& content) {
  Entry e;
  std::wstring_view t = Trim(line);
  content = !t.empty() && t.front() != L';';
  auto eq = line.find(L'=');
  if (!content || eq == std::wstring_view::npos) {
    e.raw.assign(line);
    return e;
  }
  e.isKey = true;
  e.key.assign(Trim(line.substr(0, eq)));
  SetValue(e, Trim(line.substr(eq + 1)));
  if (line.size() != e.key.size() + 1 + e.value.size()) e.raw.assign(line);
  return e;
}

void AddEntry(Section& s, Entry e, bool content) {
  s.entries.push_back(std::move(e));
  const Entry& last = s.entries.back();
  if (last.isKey) s.IndexKey(s.entries.size() - 1);
  if (content) s.contentEnd = s.entries.size();
}

Doc Parse(const std::vector<std::uint8_t>& bytes) {
  Doc d;
  std::wstring text = Decode(bytes, d.enc);
  std::wstring_view rest(text);
  while (!rest.empty()) {
    auto nl = rest.find(L'\n');
    std::wstring_view line = rest.substr(0, nl);
    rest.remove_prefix(nl == std::wstring_view::npos ? rest.size() : nl + 1);
    if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
    std::wstring_view t = Trim(line);
    if (!t.empty() && t.front() == L'[') {
      Section s;
      auto close = t.find(L']');
      s.name.assign(Trim(t.substr(1, close == std::wstring_view::npos ? std::wstring_view::npos : close - 1)));
      if (line != L"[" + s.name + L"]") s.header.assign(line);
      d.sections.push_back(std::move(s));
      d.IndexSection(d.sections.size() - 1);
    } else if (d.sections.empty()) {
      d.preamble.emplace_back(line);
    } else {
      bool content;
      Entry e = ParseLine(line, content);
      AddEntry(d.sections.back(), std::move(e), content);
    }
  }
  return d;
}

void AppendLine(std::wstring& out, std::wstring_view a, std::wstring_view b = {}, std::wstring_view c = {}) {
  out.append(a);
  out.append(b);
  out.append(c);
  out.append(L"\r\n");
}

std::vector<std::uint8_t> Serialize(const Doc& d) {
  std::wstring text;
  for (auto& l : d.preamble) AppendLine(text, l);
  for (auto& s : d.sections) {
    if (s.deleted) continue;
    if (s.header.empty()) AppendLine(text, L"[", s.name, L"]");
    else AppendLine(text, s.header);
    for (auto& e : s.entries) {
      if (e.deleted) continue;
      if (e.isKey && e.raw.empty()) AppendLine(text, e.key, L"=", e.value);
      else AppendLine(text, e.raw);
    }
  }
  std::vector<std::uint8_t> out;
  switch (d.enc) {
    case Encoding::Utf16Bom: {
      out.reserve(text.size() * 2 + 2);
      out = {0xFF, 0xFE};
      auto body = kbase::WideToUtf16Le(text);
      out.insert(out.end(), body.begin(), body.end());
      break;
    }
    case Encoding::Utf8Bom: {
      std::string body = kbase::WideToUtf8(text);
      out = {0xEF, 0xBB, 0xBF};
      out.insert(out.end(), body.begin(), body.end());
      break;
    }
    case Encoding::Narrow: {
      std::string body = kbase::WideToNarrow(text);
      out.assign(body.begin(), body.end());
      break;
    }
  }
  return out;
}

// ---- lookups ----

const Section* FindSection(const Doc& d, std::wstring_view name) {
  std::size_t i = d.FindSection(name);
  return i == NameIndex::npos ? nullptr : &d.sections[i];
}

const Entry* FindKey(const Section& s, std::wstring_view key) {
  std::size_t i = s.FindKey(key);
  return i == NameIndex::npos ? nullptr : &s.entries[i];
}

// A value as the programs read it: blanks trimmed, one pair of enclosing double quotes removed.
std::wstring_view ReadValue(const Entry& e) { return std::wstring_view(e.value).substr(e.readAt, e.readLen); }

// Every live key of a section, or every live section of a file, indexed anew: after a deletion a
// second item of the same name answers.
void Reindex(Section& s) {
  s.keys.Clear();
  for (std::size_t i = 0; i < s.entries.size(); ++i)
    if (s.entries[i].isKey && !s.entries[i].deleted) s.IndexKey(i);
}
void Reindex(Doc& d) {
  d.index.Clear();
  for (std::size_t i = 0; i < d.sections.size(); ++i)
    if (!d.sections[i].deleted) d.IndexSection(i);
}

// ---- changes; each says whether the file changed ----

bool HasLineBreak(std::wstring_view s) { return s.find_first_of(L"\r\n") != std::wstring_view::npos; }

Section& SectionForWrite(Doc& d, std::wstring_view name) {
  std::size_t at = d.FindSection(name);
  if (at != NameIndex::npos) return d.sections[at];
  Section s;
  s.name.assign(name);
  if (HasLineBreak(name) || name.find(L']') != std::wstring_view::npos || Trim(name) != name) d.reparse = true;
  d.sections.push_back(std::move(s));
  d.IndexSection(d.sections.size() - 1);
  return d.sections.back();
}

bool SetKey(Doc& d, std::wstring_view section, std::wstring_view key, std::wstring_view value) {
  Section& s = SectionForWrite(d, section);
  if (HasLineBreak(key) || HasLineBreak(value) || key.find(L'=') != std::wstring_view::npos || Trim(key) != key ||
      (!key.empty() && (key.front() == L'[' || key.front() == L';')))
    d.reparse = true;
  std::size_t at = s.FindKey(key);
  if (at != NameIndex::npos) {
    Entry& e = s.entries[at];
    if (e.value == value) return false;
    SetValue(e, value);
    e.raw.clear();
    return true;
  }
  Entry e;
  e.isKey = true;
  e.key.assign(key);
  SetValue(e, value);
  // Only blank and comment lines follow contentEnd, none of them indexed: inserting there
  // leaves every index valid.
  s.entries.insert(s.entries.begin() + static_cast<std::ptrdiff_t>(s.contentEnd), std::move(e));
  s.IndexKey(s.contentEnd);
  ++s.contentEnd;
  return true;
}

bool DeleteKey(Doc& d, std::wstring_view section, std::wstring_view key) {
  std::size_t si = d.FindSection(section);
  if (si == NameIndex::npos) return false;
  Section& s = d.sections[si];
  std::size_t at = s.FindKey(key);
  if (at == NameIndex::npos) return false;
  s.entries[at].deleted = true;
  Reindex(s);
  return true;
}

// Every section of the name goes: a second one (a hand-edited file) would otherwise answer in
// its place after the deletion.
bool DeleteSection(Doc& d, std::wstring_view section) {
  if (d.FindSection(section) == NameIndex::npos) return false;
  for (Section& s : d.sections)
    if (!s.deleted && kfs::EqualNoCase(s.name, section)) s.deleted = true;
  Reindex(d);
  return true;
}

std::wstring LineText(const Entry& e) { return e.isKey && e.raw.empty() ? e.key + L"=" + e.value : e.raw; }

// Replaces the lines of a section with the items given; no item leaves the header alone.
bool SetSection(Doc& d, std::wstring_view section, const std::vector<std::wstring>& items) {
  if (const Section* old = FindSection(d, section)) {
    std::size_t i = 0;
    bool same = true;
    for (auto& e : old->entries) {
      if (e.deleted) continue;
      if (i >= items.size() || LineText(e) != items[i]) {
        same = false;
        break;
      }
      ++i;
    }
    if (same && i == items.size()) return false;
  }
  Section& s = SectionForWrite(d, section);
  s.entries.clear();
  s.keys.Clear();
  s.contentEnd = 0;
  for (auto& item : items) {
    bool content;
    Entry e = ParseLine(item, content);
    std::wstring_view t = Trim(item);
    if (HasLineBreak(item) || (!t.empty() && t.front() == L'[')) d.reparse = true;
    AddEntry(s, std::move(e), content);
  }
  return true;
}

std::vector<std::wstring> SplitList(const wchar_t* data) {
  std::vector<std::wstring> items;
  if (!data) return items;
  for (const wchar_t* p = data; *p; p += std::wcslen(p) + 1) items.emplace_back(p);
  return items;
}

// ---- the cache ----
//
// Every call checks that the cached file is still the file on disk. The check is an fstat of a
// descriptor held on the file that was parsed: a rewrite by rename leaves that file with no
// link, an edit in place moves its modification time, size or change time, a rename away moves
// its change time. A stat through the path (stamp: modification time, size, inode) backs this
// up at least every kPathCheckEvery, while the file's change time is too close to the last path
// check for a coarse file-system clock to tell two changes apart, and wherever no descriptor is
// held. A path that led to no file is checked through its folder (see Input).

struct Held {
  std::int64_t mtimeNs = 0, ctimeNs = 0, size = -1;
  std::uint64_t inode = 0, links = 0;
  bool operator==(const Held&) const = default;
};

bool FstatHeld(int fd, Held& h) {
  struct stat st;
#ifdef SYS_fstat
  // The plain call, where there is one: the C library's goes through the path-taking one.
  if (::syscall(SYS_fstat, fd, &st) != 0) return false;
#else
  if (::fstat(fd, &st) != 0) return false;
#endif
  h.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  h.ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
  h.size = static_cast<std::int64_t>(st.st_size);
  h.inode = static_cast<std::uint64_t>(st.st_ino);
  h.links = static_cast<std::uint64_t>(st.st_nlink);
  return S_ISREG(st.st_mode);
}

constexpr auto kPathCheckEvery = std::chrono::milliseconds(50);
constexpr std::int64_t kClockGrainNs = 20'000'000;  // coarser than any file-system clock tick

std::int64_t RealNowNs() {
  timespec t;
  ::clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}
constexpr int kMaxHeld = 128;  // descriptors kept open at most

struct Cached {
  std::optional<kfs::FileStamp> stamp;  // of the file parsed into doc
  std::shared_ptr<const Doc> doc;       // null: missing
  int fd = -1;
  Held held;
  std::chrono::steady_clock::time_point pathChecked;
  std::int64_t pathCheckedRealNs = 0;

  void PathChecked() {
    pathChecked = std::chrono::steady_clock::now();
    pathCheckedRealNs = RealNowNs();
  }
  // Whether the held descriptor alone may vouch for the file.
  bool HeldSuffices() const {
    return fd >= 0 && std::chrono::steady_clock::now() - pathChecked < kPathCheckEvery &&
           pathCheckedRealNs - held.ctimeNs >= kClockGrainNs;
  }
};

struct PathHash {
  using is_transparent = void;
  std::size_t operator()(std::wstring_view s) const { return std::hash<std::wstring_view>()(s); }
};

// A folder's identity: the path still leads to the same folder while it is unchanged.
struct FolderId {
  std::uint64_t dev = 0, inode = 0;
  bool operator==(const FolderId&) const = default;
};

bool StatFolder(const std::string& path, FolderId& f) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  f.dev = static_cast<std::uint64_t>(st.st_dev);
  f.inode = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

// A path as a caller writes it. A path that led to no file is checked through its folder: the
// folder is watched for names coming in (the kernel queues the news before the call that made
// the name returns), and a stat of the folder's path shows that it still leads to the same
// folder. While both hold, the search for the name in any case would find nothing again. The
// full check still runs at least every kPathCheckEvery.
struct Input {
  Cached* cached = nullptr;
  bool exact = false;   // the file was found at the very path written, native
  std::string native;
  bool absent = false;  // the path led to no file when the watch below was in place
  int watch = -1;
  std::string folder;  // the path's folder as written
  std::wstring name;   // the file's name as written
  FolderId folderId;
  std::chrono::steady_clock::time_point absentChecked;
};

std::mutex g_lock;                              // guards everything below
std::unordered_map<std::string, Cached> g_docs;  // by resolved path; entries are never erased
// A caller's path and its entry (nodes of g_docs do not move).
std::unordered_map<std::wstring, Input, PathHash, std::equal_to<>> g_inputs;
// A caller's path to its resolved form, when it differs.
std::unordered_map<std::wstring, std::string, PathHash, std::equal_to<>> g_paths;
int g_heldCount = 0;

// The watch on the folders of absent paths (inotify, read without blocking).
int g_watchFd = -1;
bool g_watchFailed = false;
std::vector<Input*> g_absent;  // the inputs known absent
bool g_forked = false;         // set in a child process: the watch is the parent's

void ForgetAbsent(Input& i) {
  if (!i.absent) return;
  i.absent = false;
  g_absent.erase(std::find(g_absent.begin(), g_absent.end(), &i));
}

void ForgetAllAbsent() {
  for (Input* i : g_absent) i->absent = false;
  g_absent.clear();
}

// The watch's descriptor; a child process leaves its parent's queue alone and starts its own.
int WatchFd() {
  if (g_forked) {
    g_forked = false;
    ForgetAllAbsent();
    if (g_watchFd >= 0) ::close(g_watchFd);
    g_watchFd = -1;
    g_watchFailed = false;
  }
  if (g_watchFd < 0 && !g_watchFailed) {
    static const bool atFork = [] { return ::pthread_atfork(nullptr, nullptr, [] { g_forked = true; }) == 0; }();
    g_watchFd = atFork ? ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1;
    g_watchFailed = g_watchFd < 0;
  }
  return g_watchFd;
}

// Whether the watch hears of every change to a folder: only where every change is made by this
// machine's kernel (not on network or user-space file systems, whose other clients go unheard).
bool WatchHearsAll(const std::string& folder) {
  struct statfs fs;
  if (::statfs(folder.c_str(), &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0xF2F52010:  // f2fs
    case 0x01021994:  // tmpfs
      return true;
    default:
      return false;
  }
}

constexpr std::uint32_t kWatchMask = IN_CREATE | IN_MOVED_TO | IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;

// Reads what the watch has queued: a name coming into a watched folder ends the absence of the
// paths of that name (in any case) there; a folder moved or gone ends every absence in it.
void DrainWatch() {
  int fd = WatchFd();
  if (fd < 0) return;
  alignas(inotify_event) char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      // The watch is broken: every absent path goes back to the full check.
      ForgetAllAbsent();
      g_watchFd = -1;
      g_watchFailed = true;
    }
    if (n <= 0) return;
    for (ssize_t at = 0; at < n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      if (ev->mask & IN_Q_OVERFLOW) {
        ForgetAllAbsent();
        continue;
      }
      bool whole = !(ev->mask & (IN_CREATE | IN_MOVED_TO)) || ev->len == 0;
      std::wstring name = whole ? std::wstring() : kbase::Utf8ToWide(ev->name);
      for (std::size_t k = 0; k < g_absent.size();) {
        Input& i = *g_absent[k];
        if (i.watch == ev->wd && (whole || kfs::EqualNoCase(i.name, name))) {
          i.absent = false;
          g_absent.erase(g_absent.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
          ++k;
        }
      }
    }
  }
}

bool StillAbsent(Input& i) {
  if (std::chrono::steady_clock::now() - i.absentChecked >= kPathCheckEvery) return false;
  DrainWatch();
  FolderId id;
  return i.absent && StatFolder(i.folder, id) && id == i.folderId;
}
std::mutex g_writeLock;  // one writer at a time in this process

void Release(Cached& c) {
  if (c.fd >= 0) {
    ::close(c.fd);
    c.fd = -1;
    --g_heldCount;
  }
}

void Forget(Cached& c) {
  Release(c);
  c.doc.reset();
  c.stamp.reset();
}

// Takes fd (open on the file just parsed or written) as the entry's held descriptor.
void Hold(Cached& c, int fd, const Held& h) {
  Release(c);
  if (g_heldCount >= kMaxHeld) {
    ::close(fd);
    return;
  }
  c.fd = fd;
  c.held = h;
  ++g_heldCount;
}

// The resolved path of a caller's path (native: the path as written, in native form) and the
// stamp of the file there (nullopt: missing). The exact path costs one stat; a path of another
// case is remembered once resolved.
std::string Locate(std::wstring_view file, const std::string& native, std::optional<kfs::FileStamp>& stamp) {
  stamp = kfs::Stamp(native);
  if (stamp) return native;
  auto it = g_paths.find(file);
  if (it != g_paths.end()) {
    stamp = kfs::Stamp(it->second);
    if (stamp) return it->second;
  }
  std::string resolved = kfs::Resolve(native);
  stamp = kfs::Stamp(resolved);
  if (stamp) g_paths[std::wstring(file)] = resolved;
  return resolved;
}

std::string FolderOf(const std::string& native) {
  auto slash = native.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : native.substr(0, slash);
}

// Brings an entry up to the file whose path stamp is given: kept when it is the same file,
// parsed anew otherwise.
std::shared_ptr<const Doc> Refresh(Cached& c, const std::string& resolved, const std::optional<kfs::FileStamp>& stamp) {
  if (!stamp) {
    Forget(c);
    return nullptr;
  }
  Held h;
  if (c.doc && c.stamp == *stamp && (c.fd < 0 || (FstatHeld(c.fd, h) && h == c.held))) {
    c.PathChecked();
    return c.doc;
  }
  Forget(c);
  int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (!FstatHeld(fd, h)) {
    ::close(fd);
    return nullptr;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(h.size));
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) bytes.resize(bytes.size() + 4096);
    ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return nullptr;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  c.doc = std::make_shared<const Doc>(Parse(bytes));
  c.stamp = kfs::FileStamp{h.mtimeNs, h.size, h.inode};
  c.PathChecked();
  Hold(c, fd, h);
  return c.doc;
}

// The parsed file of a caller's path; null when missing or unreadable. Caller holds g_lock, and
// the file stays valid while it does.
const Doc* Current(const wchar_t* file) {
  if (!file || !*file) return nullptr;
  std::wstring_view key(file);
  auto in = g_inputs.find(key);
  if (in != g_inputs.end()) {
    const Input& i = in->second;
    Cached& c = *i.cached;
    Held h;
    if (c.doc && c.HeldSuffices() && FstatHeld(c.fd, h) && h == c.held) return c.doc.get();
    if (i.absent && StillAbsent(in->second)) return nullptr;
    // The path check of a file found at the very path written: what Locate and Refresh below
    // would do for an unchanged file, without converting or copying the path.
    if (c.doc && i.exact) {
      auto stamp = kfs::Stamp(i.native);
      if (stamp && c.stamp == *stamp && (c.fd < 0 || (FstatHeld(c.fd, h) && h == c.held))) {
        c.PathChecked();
        return c.doc.get();
      }
    }
  }
  std::string native = kfs::ToNative(key);
  // A path that may turn out missing: its folder is watched before the search, so that any
  // name the search could miss is in the watch's queue.
  std::string folder;
  FolderId folderId;
  int watch = -1;
  if (in == g_inputs.end() || !in->second.cached->doc) {
    folder = FolderOf(native);
    int fd = WatchFd();
    if (fd >= 0 && WatchHearsAll(folder)) watch = ::inotify_add_watch(fd, folder.c_str(), kWatchMask);
    if (watch >= 0) DrainWatch();
    if (watch >= 0 && !StatFolder(folder, folderId)) watch = -1;
  }
  std::optional<kfs::FileStamp> stamp;
  std::string resolved = Locate(key, native, stamp);
  Cached& c = g_docs[resolved];
  if (in == g_inputs.end()) in = g_inputs.emplace(std::wstring(key), Input{}).first;
  Input& i = in->second;
  i.cached = &c;
  i.exact = resolved == native;
  if (i.exact && i.native.empty()) i.native = native;
  ForgetAbsent(i);
  const Doc* doc = Refresh(c, resolved, stamp).get();
  // Known absent only when nothing of the name, in any case, is in the folder: the search went
  // no further up (the folder is the path's own), and no entry stands there unreadable.
  struct stat st;
  if (!stamp && watch >= 0 && resolved == native && g_paths.find(key) == g_paths.end() &&
      ::lstat(native.c_str(), &st) != 0 && errno == ENOENT) {
    i.absent = true;
    i.watch = watch;
    i.folder = std::move(folder);
    i.name = kbase::Utf8ToWide(std::string_view(native).substr(native.find_last_of('/') + 1));
    i.folderId = folderId;
    i.absentChecked = std::chrono::steady_clock::now();
    g_absent.push_back(&i);
  }
  return doc;
}

// Records what was just written at a resolved path, so the writer's own next read costs no parse.
void Publish(const std::wstring& file, const std::string& resolved, const kfs::FileStamp& stamp,
             std::shared_ptr<const Doc> doc) {
  Cached& c = g_docs[resolved];
  Input& in = g_inputs[file];
  in.cached = &c;
  in.exact = false;
  ForgetAbsent(in);
  Forget(c);
  int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  Held h;
  if (!FstatHeld(fd, h) || h.inode != stamp.inode || h.mtimeNs != stamp.mtimeNs || h.size != stamp.size) {
    ::close(fd);  // replaced again already: the next read parses it
    return;
  }
  c.doc = std::move(doc);
  c.stamp = stamp;
  c.PathChecked();
  Hold(c, fd, h);
}

// Serialises writers of a folder across processes: an flock on the folder itself, so no lock
// file shows up among the configuration files.
class FolderLock {
 public:
  explicit FolderLock(const std::string& filePath) {
    auto slash = filePath.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : filePath.substr(0, slash));
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

enum class Base { Current, Empty };

// Whether the file at a resolved path holds exactly these bytes; stamp: of the file compared.
bool Holds(const std::string& resolved, const std::vector<std::uint8_t>& bytes, kfs::FileStamp& stamp) {
  auto now = kfs::Stamp(resolved);
  if (!now || now->size != static_cast<std::int64_t>(bytes.size())) return false;
  auto content = kfs::ReadAll(resolved, &stamp);
  return content && *content == bytes;
}

// Reads the file's present content under the folder lock, lets change edit a copy, and writes
// the result as a whole new file. A change that changes nothing writes nothing; so does a
// deletion in a missing file, and a result the file holds byte for byte already.
template <class Change>
bool Modify(const wchar_t* file, Base base, bool createIfMissing, bool alwaysWrite, Change&& change) {
  if (!file || !*file) return false;
  std::lock_guard<std::mutex> w(g_writeLock);
  std::string resolved;
  {
    std::lock_guard<std::mutex> g(g_lock);
    std::optional<kfs::FileStamp> stamp;
    resolved = Locate(file, kfs::ToNative(file), stamp);
  }
  FolderLock folder(resolved);
  if (!folder.ok()) return false;
  std::shared_ptr<const Doc> old;
  if (base == Base::Current) {
    std::lock_guard<std::mutex> g(g_lock);
    old = Refresh(g_docs[resolved], resolved, kfs::Stamp(resolved));
  }
  if (!old && !createIfMissing) return true;
  auto doc = std::make_shared<Doc>(old ? *old : Doc());
  doc->reparse = false;
  bool changed = change(*doc);
  if (!changed && !alwaysWrite) return true;
  auto bytes = Serialize(*doc);
  kfs::FileStamp stamp;
  if (!Holds(resolved, bytes, stamp) && !kfs::WriteWholeFile(resolved, bytes.data(), bytes.size(), &stamp)) return false;
  std::shared_ptr<const Doc> published = doc;
  if (doc->reparse) published = std::make_shared<const Doc>(Parse(bytes));
  std::lock_guard<std::mutex> g(g_lock);
  Publish(file, resolved, stamp, std::move(published));
  return true;
}

// ---- buffers ----

DWORD CopyOut(std::wstring_view s, wchar_t* buf, DWORD size) {
  std::size_t n = std::min<std::size_t>(s.size(), size - 1);
  std::copy_n(s.data(), n, buf);
  buf[n] = L'\0';
  return static_cast<DWORD>(n);
}

// A double-NUL list; too long a list is cut and still ends with two NULs.
DWORD CopyList(const std::vector<std::wstring>& items, wchar_t* buf, DWORD size) {
  std::wstring all;
  for (auto& i : items) {
    all += i;
    all += L'\0';
  }
  if (all.size() + 1 <= size) {
    std::copy(all.begin(), all.end(), buf);
    buf[all.size()] = L'\0';
    if (all.empty() && size >= 2) buf[1] = L'\0';  // an empty list still ends with two NULs
    return static_cast<DWORD>(all.size());
  }
  if (size < 2) {
    buf[0] = L'\0';
    return 0;
  }
  std::copy_n(all.data(), size - 2, buf);
  buf[size - 2] = L'\0';
  buf[size - 1] = L'\0';
  return size - 2;
}

bool ApplyString(Doc& d, const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  if (!key) return DeleteSection(d, section);
  if (!value) return DeleteKey(d, section, key);
  return SetKey(d, section, key, value);
}

}  // namespace

DWORD GetPrivateProfileStringW(const wchar_t* section, const wchar_t* key, const wchar_t* def, wchar_t* buf,
                               DWORD size, const wchar_t* file) {
  if (!buf || size == 0) return 0;
  std::lock_guard<std::mutex> g(g_lock);
  auto doc = Current(file);
  if (!section) {
    std::vector<std::wstring> names;
    if (doc)
      for (std::size_t i = 0; i < doc->sections.size(); ++i) {
        auto& s = doc->sections[i];
        if (!s.deleted && doc->FindSection(s.name) == i) names.push_back(s.name);
      }
    return CopyList(names, buf, size);
  }
  const Section* s = doc ? FindSection(*doc, section) : nullptr;
  if (!key) {
    std::vector<std::wstring> keys;
    if (s)
      for (std::size_t i = 0; i < s->entries.size(); ++i) {
        auto& e = s->entries[i];
        if (!e.isKey || e.deleted) continue;
        if (s->FindKey(e.key) == i) keys.push_back(e.key);
      }
    return CopyList(keys, buf, size);
  }
  const Entry* e = s ? FindKey(*s, key) : nullptr;
  if (e) return CopyOut(ReadValue(*e), buf, size);
  std::wstring_view d = def ? def : L"";
  while (!d.empty() && IsBlank(d.back())) d.remove_suffix(1);
  return CopyOut(d, buf, size);
}

UINT GetPrivateProfileIntW(const wchar_t* section, const wchar_t* key, int def, const wchar_t* file) {
  if (!section || !key) return static_cast<UINT>(def);
  std::lock_guard<std::mutex> g(g_lock);
  auto doc = Current(file);
  const Section* s = doc ? FindSection(*doc, section) : nullptr;
  const Entry* e = s ? FindKey(*s, key) : nullptr;
  if (!e) return static_cast<UINT>(def);
  std::wstring_view v = ReadValue(*e);
  std::size_t i = 0;
  bool negative = false;
  if (i < v.size() && (v[i] == L'+' || v[i] == L'-')) negative = v[i++] == L'-';
  UINT n = 0;
  for (; i < v.size() && v[i] >= L'0' && v[i] <= L'9'; ++i) n = n * 10 + static_cast<UINT>(v[i] - L'0');
  return negative ? 0u - n : n;
}

BOOL WritePrivateProfileStringW(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                                const wchar_t* file) {
  if (!section) return FALSE;
  bool creates = key && value;
  return Modify(file, Base::Current, creates, false,
                [&](Doc& d) { return ApplyString(d, section, key, value); })
             ? TRUE
             : FALSE;
}

BOOL WritePrivateProfileSectionW(const wchar_t* section, const wchar_t* data, const wchar_t* file) {
  if (!section) return FALSE;
  auto items = SplitList(data);
  return Modify(file, Base::Current, true, false, [&](Doc& d) { return SetSection(d, section, items); }) ? TRUE
                                                                                                         : FALSE;
}

DWORD GetPrivateProfileSectionW(const wchar_t* section, wchar_t* buf, DWORD size, const wchar_t* file) {
  if (!buf || size == 0) return 0;
  std::lock_guard<std::mutex> g(g_lock);
  auto doc = Current(file);
  const Section* s = doc && section ? FindSection(*doc, section) : nullptr;
  std::vector<std::wstring> lines;
  if (s)
    for (auto& e : s->entries)
      if (e.isKey && !e.deleted) lines.push_back(e.key + L"=" + std::wstring(Trim(e.value)));
  return CopyList(lines, buf, size);
}

namespace kprofile {

struct ProfileRewrite::Impl {
  struct Op {
    bool isSection = false;
    std::wstring section, key, value;
    bool hasKey = false, hasValue = false;
    std::vector<std::wstring> items;
  };
  CString path;
  Start start;
  std::vector<Op> ops;

  void Replay(Doc& d) const {
    d.enc = Encoding::Utf16Bom;
    for (auto& op : ops) {
      if (op.isSection) SetSection(d, op.section, op.items);
      else ApplyString(d, op.section.c_str(), op.hasKey ? op.key.c_str() : nullptr,
                       op.hasValue ? op.value.c_str() : nullptr);
    }
  }
};

ProfileRewrite::ProfileRewrite(const CString& path, Start start) : impl_(std::make_unique<Impl>()) {
  impl_->path = path;
  impl_->start = start;
}

ProfileRewrite::~ProfileRewrite() = default;

void ProfileRewrite::WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  if (!section) return;
  Impl::Op op;
  op.section = section;
  op.hasKey = key != nullptr;
  op.hasValue = value != nullptr;
  if (key) op.key = key;
  if (value) op.value = value;
  impl_->ops.push_back(std::move(op));
}

void ProfileRewrite::WriteSection(const wchar_t* section, const wchar_t* data) {
  if (!section) return;
  Impl::Op op;
  op.isSection = true;
  op.section = section;
  op.items = SplitList(data);
  impl_->ops.push_back(std::move(op));
}

bool ProfileRewrite::Commit() {
  // The writes are replayed on the file as it is at commit time (or on nothing), under the same
  // locks as every other writer, so nothing written meanwhile by others is lost.
  Base base = impl_->start == Start::Existing ? Base::Current : Base::Empty;
  return Modify(impl_->path.GetString(), base, true, true, [&](Doc& d) {
    impl_->Replay(d);
    return true;
  });
}

bool ProfileRewrite::SameAs(const CString& other) const {
  Doc d;
  const wchar_t* path = impl_->path.GetString();
  if (impl_->start == Start::Existing && path && *path) {
    std::lock_guard<std::mutex> g(g_lock);
    if (const Doc* base = Current(path)) d = *base;
  }
  d.reparse = false;
  impl_->Replay(d);
  const wchar_t* file = other.GetString();
  if (!file || !*file) return false;
  std::string resolved;
  {
    std::lock_guard<std::mutex> g(g_lock);
    std::optional<kfs::FileStamp> stamp;
    resolved = Locate(file, kfs::ToNative(file), stamp);
  }
  kfs::FileStamp stamp;
  return Holds(resolved, Serialize(d), stamp);
}

void FlushCache() {
  std::lock_guard<std::mutex> g(g_lock);
  for (auto& [path, c] : g_docs) Release(c);
  ForgetAllAbsent();
  g_inputs.clear();
  g_docs.clear();
  g_paths.clear();
}

}  // namespace kprofile
