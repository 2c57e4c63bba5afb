/*
 * Implements the finder as a snapshot: FindFile lists the folder once, keeps the matching names in
 * found_ and works out root_, the prefix for full paths. FindNextFile then only moves next_
 * through that list, and the getters read the entry just before next_. Files created or deleted
 * after FindFile therefore don't change the iteration.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/base/codepage.h"
#include "platform/fs/fs.h"

namespace {

// '*' and '?' against a name, case folded.
bool Match(std::wstring_view pat, std::wstring_view name) {
  // Greedy matching with one fallback point: starP is the last star, starN where its match began.
  // On a mismatch the star swallows one more character and matching resumes after it. For *ab
  // against aab, the second a fails against b, so the star takes the first a and ab then matches.
  std::size_t p = 0, n = 0, starP = std::wstring_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pat.size() && pat[p] == L'*') {
      starP = p++;
      starN = n;
    } else if (p < pat.size() && (pat[p] == L'?' || kfs::FoldCase(pat[p]) == kfs::FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::wstring_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == L'*') ++p;
  return p == pat.size();
}

// The platform's rule that a trailing ".*" also matches names without an extension, so "*.*"
// matches every name.
bool MatchPattern(std::wstring_view pat, std::wstring_view name) {
  if (Match(pat, name)) return true;
  // For *.* against README the first try fails for want of a dot; with the last two characters cut
  // off, * matches.
  return pat.size() >= 2 && pat.substr(pat.size() - 2) == L".*" && Match(pat.substr(0, pat.size() - 2), name);
}

bool IsDotsName(std::wstring_view n) { return n == L"." || n == L".."; }

std::wstring CurrentFolder() {
  std::vector<char> buf(4096);
  while (!::getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return std::wstring();
    buf.resize(buf.size() * 2);
  }
  return kbase::Utf8ToWide(buf.data());
}

}  // namespace

CFileFind::CFileFind() = default;
CFileFind::~CFileFind() = default;

void CFileFind::Close() {
  root_.clear();
  found_.clear();
  next_ = 0;
  current_ = false;
}

BOOL CFileFind::FindFile(const wchar_t* pattern, DWORD) {
  // Earlier results go first, so a failed search leaves nothing for the getters to return.
  Close();
  std::wstring pat = pattern ? pattern : L"*.*";
  auto sep = pat.find_last_of(L"\\/");
  // The separator stays on the folder part, so root_ and a name can be joined directly.
  std::wstring folder = sep == std::wstring::npos ? std::wstring() : pat.substr(0, sep + 1);
  std::wstring namePat = sep == std::wstring::npos ? pat : pat.substr(sep + 1);
  if (namePat.empty()) return FALSE;

  std::string dir = folder.empty() ? std::string(".") : kfs::Resolve(std::wstring_view(folder));
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return FALSE;

  std::vector<std::wstring> names;
  if (dir != "/") names = {L".", L".."};
  for (auto& n : kfs::ListFolder(std::wstring_view(folder.empty() ? std::wstring(L".") : folder))) names.push_back(n);
  if (!dir.empty() && dir.back() != '/') dir += '/';
  for (auto& n : names) {
    if (!MatchPattern(namePat, n)) continue;
    Found f;
    f.name = n;
    struct stat est;
    // stat follows symbolic links, so a link to a folder counts as a directory; a dangling link
    // does not.
    f.directory = ::stat((dir + kbase::WideToUtf8(n)).c_str(), &est) == 0 && S_ISDIR(est.st_mode);
    found_.push_back(std::move(f));
  }
  if (found_.empty()) return FALSE;

  // Paths handed out are absolute, the folder part kept as the caller wrote it.
  if (folder.empty() || (folder[0] != L'/' && folder[0] != L'\\')) {
    std::wstring rel = folder;
    while (rel.size() >= 2 && rel[0] == L'.' && (rel[1] == L'/' || rel[1] == L'\\')) rel.erase(0, 2);
    root_ = CurrentFolder() + L"/" + rel;
  } else {
    root_ = folder;
  }
  return TRUE;
}

BOOL CFileFind::FindNextFile() {
  // With one match, the first call makes it current yet returns FALSE. Loops must therefore handle
  // the entry after the call and before acting on the result. Further calls stay on the last
  // entry.
  if (next_ >= found_.size()) return FALSE;
  ++next_;
  current_ = true;
  return next_ < found_.size() ? TRUE : FALSE;
}

// current_ is set only after next_ has been raised, so next_ - 1 is a valid index here.
CString CFileFind::GetFileName() const { return current_ ? CString(found_[next_ - 1].name) : CString(); }

CString CFileFind::GetFilePath() const { return current_ ? CString(root_ + found_[next_ - 1].name) : CString(); }

BOOL CFileFind::IsDirectory() const { return current_ && found_[next_ - 1].directory ? TRUE : FALSE; }

BOOL CFileFind::IsDots() const { return current_ && IsDotsName(found_[next_ - 1].name) ? TRUE : FALSE; }
