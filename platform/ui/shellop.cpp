/*
 * Carries out one copy or delete request on the calling thread. The entry point splits the path
 * lists, refuses malformed ones and hands over to Copy or Delete, each of which makes one
 * Operation holding the owner window, the flags and the aborted mark. Paths are turned into native
 * ones before the Operation sees them. Its public steps return 0 or a code whose error box has
 * already been shown, so callers just pass a code up and stop. A declined question also returns 0
 * and is remembered in aborted, which is copied to the caller's structure at the end.
 */
#include "platform/ui/shellop.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/fs/fs.h"

namespace {

// Reads strings until it meets an empty one, so the list needs a second zero after its last entry:
// "a", "b" and an empty string give two items. A null pointer gives an empty list.
std::vector<std::wstring> SplitList(const wchar_t* p) {
  std::vector<std::wstring> out;
  if (!p) return out;
  while (*p) {
    std::wstring item(p);
    p += item.size() + 1;
    out.push_back(std::move(item));
  }
  return out;
}

// The native path of a path as the programs write it, without trailing slashes.
std::string Native(const std::wstring& path) {
  // A trailing slash would spoil the splitting below: "/a/b/" would have an empty base name and
  // "/a/b" as its parent. The root keeps its single slash.
  std::string n = kfs::Resolve(std::wstring_view(path));
  while (n.size() > 1 && n.back() == '/') n.pop_back();
  return n;
}

// "/a/b" gives "/a", "/a" gives "/" and "a" gives ".". Both "/" and "." are their own parent,
// which is how the upward walks in MakeFolders and Inside know they have reached the end.
std::string Parent(const std::string& p) {
  auto slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

std::string BaseName(const std::string& p) {
  auto slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

int CodeOf(int err) {
  switch (err) {
    case ENOENT:
    // ENOTDIR means that a part of the path leading to the name is not a folder, so the name
    // cannot exist either.
    case ENOTDIR:
      return kShellNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kShellAccessDenied;
    case ENOSPC:
    case EDQUOT:
      return kShellDiskFull;
    case EEXIST:
    case EISDIR:
      return kShellAlreadyExists;
    default:
      return kShellFailed;
  }
}

const wchar_t* Reason(int code) {
  switch (code) {
    case kShellNotFound:
      return L"The system cannot find the file specified.";
    case kShellAccessDenied:
      return L"Access is denied.";
    case kShellDiskFull:
      return L"There is not enough space on the disk.";
    case kShellAlreadyExists:
      return L"A file or folder of that name is in the way.";
    case kShellSameFile:
      return L"The source and destination are the same file.";
    case kShellDestSubtree:
      return L"The destination folder is inside the source folder.";
    default:
      return L"The file system reported an error.";
  }
}

// Looks at the name itself and not through a link, so a link that points nowhere still counts as
// present.
bool Lstat(const std::string& p, struct stat& st) { return ::lstat(p.c_str(), &st) == 0; }

// One running operation: its owner, flags, questions and the first error.
class Operation {
 public:
  Operation(HWND owner, FILEOP_FLAGS flags, bool copying) : owner_(owner), flags_(flags), copying_(copying) {}

  bool aborted = false;

  // FOF_NOCONFIRMATION silences every question, alsoSilencedBy names a further flag for this one,
  // and 0 names none. Any answer but Yes sets aborted, which is not cleared again during the
  // operation.
  bool Confirmed(FILEOP_FLAGS alsoSilencedBy, const CString& text, const wchar_t* caption) {
    if (flags_ & (FOF_NOCONFIRMATION | alsoSilencedBy)) return true;
    if (::MessageBox(owner_, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES) return true;
    aborted = true;
    return false;
  }

  // Shows the error box for the path and returns the code.
  int Fail(int code, const std::string& path) {
    CString text;
    text.Format(L"Cannot %s %s: %s", copying_ ? L"copy" : L"delete", kbase::Utf8ToWide(path).c_str(), Reason(code));
    ::MessageBox(owner_, text, copying_ ? L"Error Copying File or Folder" : L"Error Deleting File or Folder",
                 MB_OK | MB_ICONERROR);
    return code;
  }
  int FailErrno(int err, const std::string& path) { return Fail(CodeOf(err), path); }

  // ---- copy ----
  int CopyItem(const std::string& src, const std::string& target) {
    struct stat sst;
    // Follows links, so a link named as a source is copied as the file or folder it leads to.
    // Links met deeper in a tree go through CopyLink instead.
    if (::stat(src.c_str(), &sst) != 0) return FailErrno(errno, src);
    // Checked before anything is created: copying /a to /a/b would otherwise make the new folder
    // inside the tree being read.
    if (S_ISDIR(sst.st_mode) && Inside(target, src)) return Fail(kShellDestSubtree, src);
    std::string parent = Parent(target);
    struct stat pst;
    if (::stat(parent.c_str(), &pst) != 0) {
      CString q;
      q.Format(L"The folder \"%s\" does not exist. Do you want to create it?", kbase::Utf8ToWide(parent).c_str());
      // A No leaves this source out but returns 0, so the sources after it still get their turn.
      if (!Confirmed(FOF_NOCONFIRMMKDIR, q, L"Confirm Folder Create")) return 0;
      if (int code = MakeFolders(parent)) return code;
    } else if (!S_ISDIR(pst.st_mode)) {
      return Fail(kShellAlreadyExists, parent);
    }
    if (S_ISDIR(sst.st_mode)) return CopyTree(src, target);
    if (S_ISREG(sst.st_mode)) return CopyFile(src, sst, target);
    return Fail(kShellFailed, src);  // a device, pipe or socket is no file to copy
  }

  // Climbs to the nearest existing folder, then creates downwards on the way back. If only /a
  // exists, a request for /a/b/c makes /a/b first and /a/b/c second.
  int MakeFolders(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : Fail(kShellAlreadyExists, folder);
    std::string parent = Parent(folder);
    if (parent != folder)
      if (int code = MakeFolders(parent)) return code;
    // EEXIST is accepted because another process may have made the folder since the check above.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return FailErrno(errno, folder);
    return 0;
  }

 private:
  // Whether the path lies in the folder or is the folder (by their real locations).
  static bool Inside(const std::string& path, const std::string& folder) {
    // Given a null buffer, realpath allocates the result, which has to be freed here.
    char* realFolder = ::realpath(folder.c_str(), nullptr);
    if (!realFolder) return false;
    std::string f(realFolder);
    std::free(realFolder);
    // The deepest existing part of the path decides; the rest is new names below it.
    std::string existing = path;
    char* real = nullptr;
    // Climbs until a part resolves: for /a/new/x with only /a present, the real location of /a is
    // what gets compared.
    while (!(real = ::realpath(existing.c_str(), nullptr))) {
      std::string up = Parent(existing);
      if (up == existing) return false;
      existing = up;
    }
    std::string p(real);
    std::free(real);
    // The character after the prefix must be a slash, or /data2 would pass for a part of /data.
    // The root needs no such check, as its own text already ends in one.
    return p == f || (p.size() > f.size() && p.compare(0, f.size(), f) == 0 && (f == "/" || p[f.size()] == '/'));
  }

  // Asks before a file in the way is replaced; 1 go on, 0 skip, else an error code.
  int MayReplace(const std::string& target, const struct stat* src, bool* proceed) {
    *proceed = true;
    struct stat tst;
    // The return value is 0 or an error code, while *proceed says whether to write. A free name
    // leaves it true and a question sets it to the answer. It is also true beside an error, so
    // callers test the code first.
    if (!Lstat(target, tst)) return 0;
    if (S_ISDIR(tst.st_mode)) return Fail(kShellAlreadyExists, target);
    // Device and inode together identify a file, which catches a hard link to the source under
    // another name. CopyLink passes no source and so skips this test.
    if (src && tst.st_dev == src->st_dev && tst.st_ino == src->st_ino) return Fail(kShellSameFile, target);
    CString q;
    q.Format(L"The file \"%s\" already exists. Do you want to replace it?", kbase::Utf8ToWide(target).c_str());
    *proceed = Confirmed(0, q, L"Confirm File Replace");
    return 0;
  }

  // The name lies in the target's own folder because rename cannot cross file systems. The process
  // id and the counter keep parallel copies apart: /d/a.txt in process 41 gives
  // /d/.a.txt.copy-41-0 for the first call.
  static std::string TempName(const std::string& target, const char* kind) {
    static std::atomic<unsigned> counter{0};
    std::string name(1, '.');  // appended piece by piece: GCC 12 at -O3 warns falsely on "." + ...
    name.append(BaseName(target)).append(".").append(kind).append("-").append(std::to_string(::getpid()));
    name.append("-").append(std::to_string(counter.fetch_add(1)));
    return Join(Parent(target), name);
  }

  int CopyFile(const std::string& src, const struct stat& sst, const std::string& target) {
    bool proceed;
    if (int code = MayReplace(target, &sst, &proceed); code || !proceed) return code;
    int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return FailErrno(errno, src);
    std::string temp = TempName(target, "copy");
    // O_EXCL refuses a name already in use instead of overwriting it. The copy stays readable by
    // its owner alone until the source's mode is applied at the end.
    int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
      // Saved first, as close may change errno.
      int err = errno;
      ::close(in);
      return FailErrno(err, target);
    }
    int err = 0;
    std::vector<char> buf(1 << 16);
    for (;;) {
      ssize_t n = ::read(in, buf.data(), buf.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        err = errno;
        break;
      }
      if (n == 0) break;
      // write may take fewer bytes than offered, so the rest is offered again until the block is
      // out.
      for (ssize_t done = 0; done < n;) {
        ssize_t w = ::write(out, buf.data() + done, static_cast<std::size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) {
          err = errno;
          break;
        }
        done += w;
      }
      if (err) break;
    }
    ::close(in);
    if (!err) {
      ::fchmod(out, sst.st_mode & 07777);
      // The times are set after the last write, which would otherwise renew the modification time.
      struct timespec times[2] = {sst.st_atim, sst.st_mtim};
      ::futimens(out, times);
      // The data is forced to disk before the rename, so that after a crash the target name does
      // not stand for content that was never written.
      if (::fsync(out) != 0) err = errno;
    }
    // close can be the first to report a failed write; an earlier error is kept in preference.
    if (::close(out) != 0 && !err) err = errno;
    if (!err && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err) {
      ::unlink(temp.c_str());
      // Lack of rights or space is put down to the target, any other error to the source; this
      // only decides which path the box names.
      return FailErrno(err, err == EACCES || err == EROFS || err == ENOSPC || err == EDQUOT ? target : src);
    }
    return 0;
  }

  int CopyLink(const std::string& src, const std::string& target) {
    std::vector<char> buf(4096);
    // readlink adds no terminator, so one byte is held back for the zero set below. The link's
    // text is copied unchanged, and a relative link is then resolved from its new place.
    ssize_t n = ::readlink(src.c_str(), buf.data(), buf.size() - 1);
    if (n < 0) return FailErrno(errno, src);
    buf[static_cast<std::size_t>(n)] = 0;
    bool proceed;
    if (int code = MayReplace(target, nullptr, &proceed); code || !proceed) return code;
    std::string temp = TempName(target, "link");
    // symlink cannot replace an existing name, so the link is made beside the target and renamed
    // over it.
    if (::symlink(buf.data(), temp.c_str()) != 0) return FailErrno(errno, target);
    if (::rename(temp.c_str(), target.c_str()) != 0) {
      int err = errno;
      ::unlink(temp.c_str());
      return FailErrno(err, target);
    }
    return 0;
  }

  int CopyTree(const std::string& src, const std::string& target) {
    struct stat tst;
    // An existing folder is merged into: its other entries stay. A link to a folder is not
    // accepted as one, since Lstat does not follow it.
    if (Lstat(target, tst)) {
      if (!S_ISDIR(tst.st_mode)) return Fail(kShellAlreadyExists, target);
    } else if (::mkdir(target.c_str(), 0777) != 0) {
      return FailErrno(errno, target);
    }
    DIR* d = ::opendir(src.c_str());
    if (!d) return FailErrno(errno, src);
    // All names are read and the folder closed before descending, so a deep tree does not keep one
    // open folder per level.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
      std::string from = Join(src, name), to = Join(target, name);
      struct stat st;
      if (!Lstat(from, st)) return FailErrno(errno, from);
      // Stays 0 for devices, pipes and sockets, which are passed over here, whereas CopyItem fails
      // when one is named as a source.
      int code = 0;
      if (S_ISLNK(st.st_mode)) {
        code = CopyLink(from, to);
      } else if (S_ISDIR(st.st_mode)) {
        code = CopyTree(from, to);
      } else if (S_ISREG(st.st_mode)) {
        code = CopyFile(from, st, to);
      }
      if (code) return code;
    }
    return 0;
  }

 public:
  // ---- delete ----
  int DeleteItem(const std::string& path) {
    std::string name = BaseName(path);
    // The root has an empty base name and is refused here along with "." and "..", before anything
    // is opened.
    if (name.empty() || name == "." || name == "..") return Fail(kShellInvalidFiles, path);
    int parentFd = ::open(Parent(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return FailErrno(errno, path);
    std::string failed = path;
    int err = RemoveAt(parentFd, name, path, &failed);
    ::close(parentFd);
    return err ? FailErrno(err, failed) : 0;
  }

 private:
  // Removes the entry of the folder: a folder with everything in it, anything else (a symbolic
  // link included) itself. 0 or the errno of the first failure, whose path goes to *failed.
  static int RemoveAt(int parentFd, const std::string& name, const std::string& path, std::string* failed) {
    struct stat st;
    if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      *failed = path;
      return errno;
    }
    if (!S_ISDIR(st.st_mode)) {
      if (::unlinkat(parentFd, name.c_str(), 0) == 0) return 0;
      *failed = path;
      return errno;
    }
    // O_NOFOLLOW makes the open fail if the folder was exchanged for a link after the check above,
    // so the removal cannot wander out of the tree.
    int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      *failed = path;
      return errno;
    }
    // On success the stream owns fd and closedir closes it; on failure fd is still ours to close.
    DIR* d = ::fdopendir(fd);
    if (!d) {
      int err = errno;
      ::close(fd);
      *failed = path;
      return err;
    }
    // Names are gathered first because removing entries while readdir is running makes it
    // unspecified what it returns next.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    }
    int err = 0;
    for (const auto& n : names) {
      // Children are removed relative to this open folder, which must therefore stay open until
      // the loop is done.
      err = RemoveAt(::dirfd(d), n, Join(path, n), failed);
      if (err) break;
    }
    ::closedir(d);
    if (err) return err;
    // Reached only when every child is gone, as a folder must be empty to be removed.
    if (::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0) return 0;
    *failed = path;
    return errno;
  }

  HWND owner_;
  FILEOP_FLAGS flags_;
  // Chooses only the wording of the error boxes.
  bool copying_;
};

int Copy(SHFILEOPSTRUCTW* op, const std::vector<std::wstring>& from, const std::vector<std::wstring>& to) {
  bool multi = (op->fFlags & FOF_MULTIDESTFILES) != 0;
  // Refused before any question is asked or any file is touched.
  if (to.empty() || (multi ? to.size() != from.size() : to.size() != 1)) return kShellInvalidFiles;
  Operation run(op->hwnd, op->fFlags, true);
  int code = 0;
  if (!multi && from.size() > 1) {
    // Several sources into one folder.
    std::string folder = Native(to[0]);
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) {
      CString q;
      q.Format(L"The folder \"%s\" does not exist. Do you want to create it?", to[0].c_str());
      // After a No the folder name is emptied, which keeps the loop below from running while code
      // stays 0.
      if (run.Confirmed(FOF_NOCONFIRMMKDIR, q, L"Confirm Folder Create")) code = run.MakeFolders(folder);
      else folder.clear();
    } else if (!S_ISDIR(st.st_mode)) {
      code = run.Fail(kShellAlreadyExists, folder);
    }
    for (std::size_t i = 0; !code && !folder.empty() && i < from.size(); ++i) {
      std::string src = Native(from[i]);
      code = run.CopyItem(src, Join(folder, BaseName(src)));
    }
  } else {
    for (std::size_t i = 0; !code && i < from.size(); ++i) {
      std::string src = Native(from[i]);
      std::string target = Native(to[multi ? i : 0]);
      struct stat st;
      // Copying /x/pics to an existing /bak makes /bak/pics; if /bak is missing, the copy itself
      // becomes /bak.
      if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) target = Join(target, BaseName(src));
      code = run.CopyItem(src, target);
    }
  }
  op->fAnyOperationsAborted = run.aborted ? TRUE : FALSE;
  return code;
}

int Delete(SHFILEOPSTRUCTW* op, const std::vector<std::wstring>& from) {
  Operation run(op->hwnd, op->fFlags, false);
  CString q;
  if (from.size() == 1)
    q.Format(L"Are you sure you want to permanently delete \"%s\"?", from[0].c_str());
  else
    q.Format(L"Are you sure you want to permanently delete these %d items?", static_cast<int>(from.size()));
  int code = 0;
  // One question covers the whole list. A No deletes nothing and still returns 0.
  if (run.Confirmed(0, q, L"Delete File")) {
    for (std::size_t i = 0; !code && i < from.size(); ++i) code = run.DeleteItem(Native(from[i]));
  }
  op->fAnyOperationsAborted = run.aborted ? TRUE : FALSE;
  return code;
}

}  // namespace

int SHFileOperationW(LPSHFILEOPSTRUCTW op) {
  if (!op) return kShellInvalidFiles;
  op->fAnyOperationsAborted = FALSE;
  std::vector<std::wstring> from = SplitList(op->pFrom);
  if (from.empty()) return kShellInvalidFiles;
  // One entry that is empty but for spaces fails the whole call, before the entries ahead of it
  // are acted on.
  for (const auto& f : from)
    if (f.find_first_not_of(L" ") == std::wstring::npos) return kShellInvalidFiles;
  switch (op->wFunc) {
    case FO_COPY:
      // A null pTo becomes an empty list, which Copy refuses.
      return Copy(op, from, SplitList(op->pTo));
    case FO_DELETE:
      return Delete(op, from);
    default:
      return kShellInvalidFiles;
  }
}
