/*
 * Maps the programs' wide, case-insensitive paths onto POSIX calls. Calls taking a wide path first
 * run it through Resolve, which finds the existing spelling on disk, and then work on the native
 * path. Replacing writes and copies fill a scratch file beside the target and rename it into
 * place; the names come from ScratchName and are recognised again by RemoveLeftScratchFiles.
 * Failures are reported by return value, and half-made files are unlinked on the way out. The
 * platform-named functions at the end are built on the same helpers.
 */
#include "platform/fs/fs.h"

#include <dirent.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/base/codepage.h"

namespace kfs {
namespace {

// Follows symbolic links, so a dangling link counts as missing here, unlike in the lstat checks
// elsewhere.
bool StatPath(const std::string& p, struct stat& st) { return !p.empty() && ::stat(p.c_str(), &st) == 0; }

FileStamp StampOf(const struct stat& st) {
  FileStamp s;
  s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  s.size = static_cast<std::int64_t>(st.st_size);
  s.inode = static_cast<std::uint64_t>(st.st_ino);
  return s;
}

// write may accept only part of the data or be interrupted by a signal, so the loop carries on
// from the first unwritten byte. On false, part of the data may already be in the file.
bool WriteFully(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The entries of a native folder ("" is the current folder), without "." and "..".
std::vector<std::string> ReadFolder(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  // A folder that can't be opened looks the same as an empty one.
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    names.push_back(std::move(n));
  }
  ::closedir(d);
  return names;
}

// For x/y/z the result is x/y, for /z it is the root, and for a bare z it is the current folder.
std::string ParentOf(const std::string& p) {
  auto slash = p.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

// A name for a scratch file beside the target, unique across threads and processes.
std::string ScratchName(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();
  std::string dir = ParentOf(target);
  auto slash = target.find_last_of('/');
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  char tail[64];
  // Log/a.ini becomes Log/.a.ini.PID.SALT.N.tmp. Staying in the target's folder keeps the later
  // rename on one file system, where it is atomic. RemoveLeftScratchFiles parses this layout, so
  // both must change together.
  std::snprintf(tail, sizeof tail, ".%d.%x.%u.tmp", static_cast<int>(::getpid()), salt, counter.fetch_add(1));
  return (dir == "/" ? std::string("/") : dir + "/") + "." + base + tail;
}

}  // namespace

// Folds to upper case, one character to one character, independent of the locale. Characters
// outside the listed ranges come back unchanged.
wchar_t FoldCase(wchar_t c) {
  auto u = static_cast<std::uint32_t>(c);
  if (u < 0x80) return (u >= 'a' && u <= 'z') ? static_cast<wchar_t>(u - 32) : c;
  // 0xF7 is the division sign, which has no case although it lies among the letters.
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<wchar_t>(u - 32);  // Latin-1
  if (u == 0xFF) return static_cast<wchar_t>(0x178);
  if (u >= 0x100 && u <= 0x17F) {  // Latin Extended-A: pairs, with the odd stretches
    // In these stretches the capital has the odd code, so 0x13A folds to 0x139; in the rest of the
    // block it has the even one, so 0x101 folds to 0x100.
    if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E)) return (u % 2 == 0) ? static_cast<wchar_t>(u - 1) : c;
    if (u == 0x130 || u == 0x131 || u == 0x138 || u == 0x149 || u == 0x17F) return c;
    return (u % 2 == 1) ? static_cast<wchar_t>(u - 1) : c;
  }
  if (u >= 0x3B1 && u <= 0x3C9 && u != 0x3C2) return static_cast<wchar_t>(u - 32);  // Greek
  // Final sigma folds to the same capital as the ordinary sigma; subtracting 32 would give 0x3A2,
  // which is no letter.
  if (u == 0x3C2) return static_cast<wchar_t>(0x3A3);
  if (u >= 0x430 && u <= 0x44F) return static_cast<wchar_t>(u - 32);  // Cyrillic
  if (u >= 0x450 && u <= 0x45F) return static_cast<wchar_t>(u - 80);
  if (u >= 0xFF41 && u <= 0xFF5A) return static_cast<wchar_t>(u - 32);  // full-width Latin
  return c;
}

std::wstring FoldCase(std::wstring_view s) {
  std::wstring out(s);
  for (auto& c : out) c = FoldCase(c);
  return out;
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
  // Folding keeps the length, so texts of different length can't be equal.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

bool NameLess(std::wstring_view a, std::wstring_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    wchar_t x = FoldCase(a[i]), y = FoldCase(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Names differing only in case still get a fixed order, LOG before log, which keeps listings and
  // the choice in Resolve repeatable.
  return a < b;
}

std::string ToNative(std::wstring_view path) {
  std::string s = kbase::WideToUtf8(path);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

std::string Resolve(const std::string& nativePath) {
  struct stat st;
  // A path that exists as written returns at once without reading folders. lstat is used so that a
  // dangling link also counts as existing.
  if (nativePath.empty() || ::lstat(nativePath.c_str(), &st) == 0) return nativePath;

  // cur is the part resolved so far; empty means relative to the current folder. With data/log on
  // disk, Data/LOG/new.txt turns cur into data, then data/log, and new.txt is appended as written.
  std::string cur = nativePath[0] == '/' ? "/" : "";
  std::size_t pos = 0;
  while (pos < nativePath.size()) {
    std::size_t end = nativePath.find('/', pos);
    if (end == std::string::npos) end = nativePath.size();
    std::string part = nativePath.substr(pos, end - pos);
    pos = end + 1;
    // Leading and doubled slashes give empty parts, which are dropped.
    if (part.empty()) continue;
    auto join = [&](const std::string& name) {
      return cur.empty() ? name : (cur.back() == '/' ? cur + name : cur + "/" + name);
    };
    std::string exact = join(part);
    // Dot parts are taken literally, since ReadFolder leaves them out and a search would not find
    // them.
    if (part == "." || part == ".." || ::lstat(exact.c_str(), &st) == 0) {
      cur = exact;
      continue;
    }
    // The first case-insensitive match in name order, so the choice does not depend on the
    // order the file system keeps.
    std::wstring want = kbase::Utf8ToWide(part);
    std::wstring best;
    std::string bestNative;
    for (auto& name : ReadFolder(cur)) {
      std::wstring w = kbase::Utf8ToWide(name);
      if (EqualNoCase(w, want) && (bestNative.empty() || NameLess(w, best))) {
        best = w;
        bestNative = name;
      }
    }
    if (bestNative.empty()) {
      // Missing from here on: keep the rest as written.
      return exact + nativePath.substr(end);
    }
    cur = join(bestNative);
  }
  // The loop drops a trailing slash, so it is put back: LOG/ becomes log/.
  if (nativePath.size() > 1 && nativePath.back() == '/' && (cur.empty() || cur.back() != '/')) cur += '/';
  return cur;
}

std::string Resolve(std::wstring_view path) { return Resolve(ToNative(path)); }

bool Exists(std::wstring_view path) {
  struct stat st;
  return StatPath(Resolve(path), st);
}

bool IsFile(std::wstring_view path) {
  struct stat st;
  return StatPath(Resolve(path), st) && S_ISREG(st.st_mode);
}

bool IsDirectory(std::wstring_view path) {
  struct stat st;
  return StatPath(Resolve(path), st) && S_ISDIR(st.st_mode);
}

std::optional<FileStamp> Stamp(const std::string& nativePath) {
  struct stat st;
  if (!StatPath(nativePath, st)) return std::nullopt;
  return StampOf(st);
}

std::optional<FileStamp> Stamp(std::wstring_view path) { return Stamp(Resolve(path)); }

std::optional<std::vector<std::uint8_t>> ReadAll(const std::string& nativePath, FileStamp* stamp) {
  // Opened without waiting: a FIFO or a device at the path is refused below, never waited on.
  int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  // The reported size is only a first guess, as the file may grow or shrink while being read.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  for (;;) {
    // Reading ends only when read returns 0, so there must be room for one more call. A 10-byte
    // file fills the buffer, grows it to 4106, reads 0 and is cut back to 10.
    if (got == out.size()) out.resize(out.size() + 4096);
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  ::close(fd);
  // This stamp was taken from the open descriptor before the bytes were read, so it belongs to
  // this file even if the path has been replaced since.
  if (stamp) *stamp = StampOf(st);
  return out;
}

std::optional<std::vector<std::uint8_t>> ReadAll(std::wstring_view path) { return ReadAll(Resolve(path)); }

bool CreateNew(std::wstring_view path, const void* data, std::size_t size) {
  std::string p = Resolve(path);
  // O_EXCL makes the existence check and the creation one step, so of two simultaneous callers
  // only one succeeds.
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = WriteFully(fd, data, size);
  // Some write errors are reported only at close, so its result counts too.
  if (::close(fd) != 0) ok = false;
  // The exclusive open succeeded, so the partial file removed here is one this call created.
  if (!ok) ::unlink(p.c_str());
  return ok;
}

bool WriteWholeFile(const std::string& nativePath, const void* data, std::size_t size, FileStamp* stamp) {
  if (nativePath.empty()) return false;
  struct stat old;
  bool hadOld = StatPath(nativePath, old);
  if (hadOld && S_ISDIR(old.st_mode)) return false;
  std::string tmp = ScratchName(nativePath);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = WriteFully(fd, data, size);
  // The scratch file starts with default permissions, so the replaced file's mode is carried over.
  if (ok && hadOld) {
    ::fchmod(fd, old.st_mode & 07777);
    // Keep the modification time moving forward, so that a reader holding the old stamp always
    // notices the change even when the clock's grain is coarser than two quick rewrites.
    struct stat now;
    if (::fstat(fd, &now) == 0) {
      auto ns = [](const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec; };
      if (ns(now.st_mtim) <= ns(old.st_mtim)) {
        // One nanosecond past the old time. The division below carries over: 5 s 999999999 ns
        // becomes 6 s 0 ns.
        std::int64_t next = ns(old.st_mtim) + 1;
        timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = static_cast<time_t>(next / 1000000000LL);
        times[1].tv_nsec = static_cast<long>(next % 1000000000LL);
        ::futimens(fd, times);
      }
    }
  }
  // The data must reach the disk before the rename, or a crash could leave the final name pointing
  // at incomplete content.
  if (ok && ::fsync(fd) != 0) ok = false;
  struct stat fin;
  // Taken after the time adjustment and before the rename, which keeps inode, size and
  // modification time, so it equals what Stamp later reports.
  if (ok && stamp && ::fstat(fd, &fin) == 0) *stamp = StampOf(fin);
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), nativePath.c_str()) != 0) ok = false;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

bool WriteWholeFile(std::wstring_view path, const void* data, std::size_t size) {
  return WriteWholeFile(Resolve(path), data, size, nullptr);
}

namespace {

bool RenameNoReplaceNative(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Other errors, such as an existing target, are final; only lack of support for the flag leads
  // to the fallback.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: link then unlink gives the same for files.
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) return false;
  // link itself fails if the target has appeared since the check above, so nothing is overwritten.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

bool RenameNoReplace(std::wstring_view from, std::wstring_view to) {
  return RenameNoReplaceNative(Resolve(from), Resolve(to));
}

bool Rename(std::wstring_view from, std::wstring_view to) {
  std::string f = Resolve(from);
  return !f.empty() && ::rename(f.c_str(), Resolve(to).c_str()) == 0;
}

bool Delete(std::wstring_view path) {
  std::string p = Resolve(path);
  struct stat st;
  // lstat looks at the entry itself, so deleting a symbolic link removes the link and not its
  // target. Folders are refused.
  if (p.empty() || ::lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(p.c_str()) == 0;
}

bool MakeDirectory(std::wstring_view path) {
  std::string p = Resolve(path);
  // Creates one level only. A folder that exists in another case makes this fail, because Resolve
  // has already turned the path into that folder.
  return !p.empty() && ::mkdir(p.c_str(), 0777) == 0;
}

Kind KindOf(std::wstring_view path) {
  std::string p = Resolve(path);
  struct stat st;
  // lstat reports the link itself; with stat, kLink could not occur.
  if (p.empty() || ::lstat(p.c_str(), &st) != 0) return Kind::kMissing;
  if (S_ISLNK(st.st_mode)) return Kind::kLink;
  if (S_ISREG(st.st_mode)) return Kind::kFile;
  if (S_ISDIR(st.st_mode)) return Kind::kFolder;
  return Kind::kOther;
}

bool SetModifiedTime(std::wstring_view path, std::int64_t mtimeNs) {
  std::string p = Resolve(path);
  if (p.empty() || mtimeNs < 0) return false;
  timespec times[2];
  times[0].tv_sec = 0;
  // The access time is left as it is; only the second entry, the modification time, is set.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(mtimeNs / 1000000000LL);
  times[1].tv_nsec = static_cast<long>(mtimeNs % 1000000000LL);
  return ::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

std::vector<std::wstring> RemoveLeftScratchFiles(std::wstring_view folder, const std::vector<std::wstring>& names) {
  std::vector<std::wstring> removed;
  const std::string dir = Resolve(folder);
  for (const std::string& entry : ReadFolder(dir)) {
    // "." + name + ".<pid>.<hex>.<n>.tmp", as ScratchName makes them.
    if (entry.size() < 6 || entry[0] != '.' || entry.compare(entry.size() - 4, 4, ".tmp") != 0) continue;
    const std::string body = entry.substr(1, entry.size() - 5);
    // The dots are searched from the right because the name may contain dots itself. For
    // .a.ini.12.ff.0.tmp the body is a.ini.12.ff.0 and a, b, c are 5, 8 and 11, giving name a.ini,
    // pid 12, salt ff and counter 0.
    const std::size_t c = body.rfind('.'), b = c == std::string::npos || c == 0 ? std::string::npos : body.rfind('.', c - 1),
                      a = b == std::string::npos || b == 0 ? std::string::npos : body.rfind('.', b - 1);
    if (a == std::string::npos || a == 0) continue;
    auto all = [](const std::string& s, const char* set) {
      // The length limit also keeps the pid within a 64-bit long, so std::stol below does not
      // throw.
      return !s.empty() && s.size() <= 16 && s.find_first_not_of(set) == std::string::npos;
    };
    const std::string pid = body.substr(a + 1, b - a - 1), salt = body.substr(b + 1, c - b - 1), n = body.substr(c + 1);
    if (!all(pid, "0123456789") || !all(salt, "0123456789abcdef") || !all(n, "0123456789")) continue;
    const std::wstring name = kbase::Utf8ToWide(body.substr(0, a));
    // Only scratch files of the names asked for are touched, compared without regard to case.
    if (std::none_of(names.begin(), names.end(), [&](const std::wstring& w) { return EqualNoCase(w, name); })) continue;
    // A scratch file of a program still running is its own write under way.
    const long owner = std::stol(pid);
    // Signal 0 delivers nothing and only asks whether the process exists. This process is left out
    // too, since another of its threads may be writing.
    if (owner == static_cast<long>(::getpid()) || (owner > 0 && ::kill(static_cast<pid_t>(owner), 0) == 0)) continue;
    const std::string path = (dir.empty() ? std::string(".") : dir) + "/" + entry;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlink(path.c_str()) == 0) removed.push_back(kbase::Utf8ToWide(entry));
  }
  return removed;
}

std::vector<std::wstring> ListFolder(std::wstring_view path) {
  std::string dir = Resolve(path);
  std::vector<std::wstring> names;
  struct stat st;
  // A missing path or a plain file gives an empty list, which callers can't tell from an empty
  // folder.
  if (!StatPath(dir.empty() ? std::string(".") : dir, st) || !S_ISDIR(st.st_mode)) return names;
  for (auto& n : ReadFolder(dir)) names.push_back(kbase::Utf8ToWide(n));
  std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) { return NameLess(a, b); });
  return names;
}

}  // namespace kfs

// ---- the platform calls ----

BOOL DeleteFileW(const wchar_t* path) { return path && kfs::Delete(path) ? TRUE : FALSE; }

BOOL CopyFileW(const wchar_t* from, const wchar_t* to, BOOL failIfExists) {
  if (!from || !to) return FALSE;
  std::string src = kfs::Resolve(from);
  std::string dst = kfs::Resolve(to);
  // O_NONBLOCK keeps the open from hanging on a FIFO, which the regular-file check below then
  // refuses.
  int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return FALSE;
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return FALSE;
  }
  struct stat dstSt;
  // Refuses early, before any data is copied; the final rename decides again for a target that
  // appears meanwhile.
  if (::stat(dst.c_str(), &dstSt) == 0 && (failIfExists || S_ISDIR(dstSt.st_mode))) {
    ::close(in);
    return FALSE;
  }
  // Copy under a scratch name and rename, so that a reader of the target never sees half a copy.
  std::string tmp = kfs::ScratchName(dst);
  int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) {
    ::close(in);
    return FALSE;
  }
  bool ok = true;
  std::vector<char> buf(1 << 16);
  for (;;) {
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) { ok = false; break; }
    if (n == 0) break;
    if (!kfs::WriteFully(out, buf.data(), static_cast<std::size_t>(n))) { ok = false; break; }
  }
  ::close(in);
  if (ok) {
    // The copy keeps the source's modification time and permissions, as the platform's copy does.
    ::fchmod(out, st.st_mode & 07777);
    // Set after the last write, since writing would move the modification time again.
    timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
  }
  if (::close(out) != 0) ok = false;
  // With failIfExists the no-replace rename is used, so a target created during the copy survives
  // and the call fails.
  if (ok) ok = failIfExists ? kfs::RenameNoReplaceNative(tmp, dst) : ::rename(tmp.c_str(), dst.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok ? TRUE : FALSE;
}

BOOL MoveFileW(const wchar_t* from, const wchar_t* to) {
  if (!from || !to) return FALSE;
  std::string src = kfs::Resolve(from);
  std::string dst = kfs::Resolve(to);
  struct stat st;
  if (::lstat(src.c_str(), &st) != 0) return FALSE;
  if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
  // errno still belongs to renameat2 here, so no other call may come between. Only regular files
  // can cross volumes; a folder falls through to FALSE.
  if (errno == EXDEV && S_ISREG(st.st_mode)) {
    // Another volume: a file moves by copy and delete.
    if (!CopyFileW(from, to, TRUE)) return FALSE;
    // If the source can't be removed the result is FALSE, although the finished copy remains at
    // the target.
    return ::unlink(src.c_str()) == 0 ? TRUE : FALSE;
  }
  if (errno == EINVAL || errno == ENOSYS) return kfs::RenameNoReplaceNative(src, dst) ? TRUE : FALSE;
  return FALSE;
}

BOOL CreateDirectoryW(const wchar_t* path, void*) { return path && kfs::MakeDirectory(path) ? TRUE : FALSE; }

DWORD GetCurrentDirectoryW(DWORD size, wchar_t* buf) {
  std::vector<char> tmp(4096);
  while (!::getcwd(tmp.data(), tmp.size())) {
    // ERANGE means the path did not fit, so the buffer doubles and the call is repeated; other
    // errors give 0.
    if (errno != ERANGE) return 0;
    tmp.resize(tmp.size() * 2);
  }
  std::wstring w = kbase::Utf8ToWide(tmp.data());
  // Too small a buffer: the size needed, terminator included, and the buffer untouched.
  if (!buf || size <= w.size()) return static_cast<DWORD>(w.size() + 1);
  std::copy(w.begin(), w.end(), buf);
  buf[w.size()] = L'\0';
  return static_cast<DWORD>(w.size());
}

// The empty path is refused before any lookup.
BOOL PathFileExistsW(const wchar_t* path) { return path && *path && kfs::Exists(path) ? TRUE : FALSE; }
