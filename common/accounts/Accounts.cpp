/*
 * Loads, saves and checks the login accounts kept as numbered sections of a profile file.
 * LoadLoginUsers turns the sections into records as a LoginReader directs, and SaveLoginUsers
 * writes a whole list back. In between, a record's pwd holds either a hash from SetPassword or the
 * default password in clear, and VerifyPassword tells the two apart by comparing with the default
 * password. The caller therefore has to pass the same default password to load, verify and save.
 */
#include "common/accounts/Accounts.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/profile/counted.h"
#include "platform/profile/profile.h"

namespace {

constexpr DWORD kValueBuffer = 1024;
constexpr const wchar_t* kAdminID = L"Admin";

// Argon2id at libsodium's interactive cost (64 MiB, 2 passes, one lane), above OWASP's minimum of
// 19 MiB and 2 passes: about 0.2 s per check on a loaded two-core machine. A stored hash carries
// its own cost, so hashes written before keep verifying.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

// Guarantees that a complete hash with its terminator fits pwd, so the copy in SetPassword never
// cuts one; a cut hash would no longer verify.
static_assert(crypto_pwhash_STRBYTES <= LOGIN_PWD_CHARS);

CString ReadString(const wchar_t* section, const wchar_t* key, const wchar_t* def, const CString& path) {
  wchar_t buf[kValueBuffer];  // always ended by the profile function
  GetPrivateProfileStringW(section, key, def, buf, kValueBuffer, path);
  return CString(buf);
}

// N comes from the array itself. wcsncpy adds no terminator when the value fills the field, hence
// the explicit one: a 70-character ID ends up as its first 63 characters.
template <size_t N>
void CopyCut(wchar_t (&field)[N], const CString& value) {
  std::wcsncpy(field, value.GetString(), N - 1);
  field[N - 1] = L'\0';
}

// The time taken depends on the lengths but not on where the first difference lies.
bool EqualConstantTime(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

CString Decimal(int v) {
  CString s;
  s.Format(L"%d", v);
  return s;
}

}  // namespace

int LoadLoginUsers(const CString& path, const LoginReader& reader, const CString& defaultPassword,
                   CArray<_listmember>& users, CString* countNote) {
  users.RemoveAll();
  std::size_t found = 0;
  // Numbers may have gaps, so the loop below goes over the sections found and does not count up to
  // "Total".
  std::vector<long long> numbers = kprofile::ReadNumberedSections(L"User ", 1, path, kMaxLoginAccounts, &found);
  if (countNote) {
    *countNote = kprofile::CountNote(path, L"User Count", L"Total", kprofile::ReadCount(L"User Count", L"Total", path),
                                     found, numbers.size());
  }
  // No account at all: the reader's default account, as a missing section reads.
  if (numbers.empty() && reader.bDefaultAccount) {
    _listmember user = {};
    CopyCut(user.id, CString(kAdminID));
    if (reader.bReadPassword) CopyCut(user.pwd, defaultPassword);
    user.role = reader.nRoleDefault;
    users.Add(user);
  }
  for (long long k : numbers) {
    CString section;
    section.Format(L"User %d", k);
    _listmember user = {};
    CopyCut(user.id, ReadString(section, L"id", kAdminID, path));
    if (reader.bReadPassword) CopyCut(user.pwd, ReadString(section, L"pwd", defaultPassword, path));
    user.role = static_cast<int>(GetPrivateProfileIntW(section, L"role", reader.nRoleDefault, path));
    user.source = static_cast<int>(GetPrivateProfileIntW(section, L"source", 0, path));
    // SaveLoginUsers writes every field, so a list meant for saving needs a reader with both
    // bReadPassword and bReadOutput; otherwise the skipped values are written back as empty or 0.
    if (reader.bReadOutput) user.output = static_cast<int>(GetPrivateProfileIntW(section, L"output", 0, path));
    users.Add(user);
  }
  return users.GetSize();
}

BOOL SaveLoginUsers(const CString& path, const CArray<_listmember>& users, const CString& defaultPassword) {
  kprofile::ProfileRewrite file(path);
  file.WriteSection(L"User Count", L"");
  file.WriteString(L"User Count", L"Total", Decimal(users.GetSize()));
  for (int k = 0; k < users.GetSize(); ++k) {
    const _listmember& user = users[k];
    CString section;
    // Numbers follow the position in the list, which closes gaps: accounts loaded from "User 2"
    // and "User 5" are saved as "User 1" and "User 2".
    section.Format(L"User %d", k + 1);
    file.WriteSection(section, L"");
    file.WriteString(section, L"id", user.id);
    if (!defaultPassword.IsEmpty() && defaultPassword == user.pwd) {
      // The default password in clear (a missing "pwd", or one written by hand to recover
      // access) goes to the file as a hash of itself, so it still verifies the same.
      _listmember hashed = {};
      // Leaves before Commit, so one failed hash abandons the whole rewrite.
      if (!SetPassword(hashed, defaultPassword)) return FALSE;
      file.WriteString(section, L"pwd", hashed.pwd);
    } else {
      file.WriteString(section, L"pwd", user.pwd);
    }
    file.WriteString(section, L"role", Decimal(user.role));
    file.WriteString(section, L"source", Decimal(user.source));
    file.WriteString(section, L"output", Decimal(user.output));
  }
  return file.Commit() ? TRUE : FALSE;
}

BOOL SetPassword(_listmember& user, const CString& clear) {
  // sodium_init returns 1 when the library is already set up, so only a negative result is a
  // failure.
  if (sodium_init() < 0) return FALSE;
  const std::string text = kbase::WideToUtf8(clear.str());
  char hash[crypto_pwhash_STRBYTES] = {};
  if (crypto_pwhash_str(hash, text.data(), text.size(), kOpsLimit, kMemLimit) != 0) return FALSE;
  const std::wstring stored = kbase::Utf8ToWide(hash);
  // Runs only after hashing succeeded, so a failure keeps the old password. It also sets the last
  // element, which the copy below does not reach.
  std::wmemset(user.pwd, L'\0', LOGIN_PWD_CHARS);
  std::wcsncpy(user.pwd, stored.c_str(), LOGIN_PWD_CHARS - 1);
  return TRUE;
}

BOOL VerifyPassword(const wchar_t* stored, const CString& typed, const CString& defaultPassword) {
  if (stored == nullptr || stored[0] == L'\0') return FALSE;
  if (sodium_init() < 0) return FALSE;
  const std::string typedText = kbase::WideToUtf8(typed.str());
  if (!defaultPassword.IsEmpty() && defaultPassword == stored) {
    return EqualConstantTime(typedText, kbase::WideToUtf8(defaultPassword.str())) ? TRUE : FALSE;
  }
  // A hash is plain ASCII; anything else cannot be one.
  std::string hash;
  for (const wchar_t* p = stored; *p; ++p) {
    // Checked before the cast, which could otherwise turn a wide character into an ASCII one:
    // U+0141 would become 0x41, "A".
    if (*p < 0x20 || *p > 0x7E) return FALSE;
    hash.push_back(static_cast<char>(*p));
  }
  if (hash.size() >= crypto_pwhash_STRBYTES) return FALSE;
  // Salt and cost are read from the hash string itself; a malformed string fails here like a wrong
  // password.
  return crypto_pwhash_str_verify(hash.c_str(), typedText.data(), typedText.size()) == 0 ? TRUE : FALSE;
}

CString ReadDefaultPassword(const CString& systemCfgPath, const wchar_t* key) {
  // Same size as the pwd field, so an overlong default password is cut to the same 127 characters
  // here and in a loaded record, and the two still compare equal.
  wchar_t buf[LOGIN_PWD_CHARS] = {};
  GetPrivateProfileStringW(kDefaultPasswordSection, key, L"", buf, LOGIN_PWD_CHARS, systemCfgPath);
  return CString(buf);
}

CString MissingDefaultPasswordLine(const CString& systemCfgPath, const wchar_t* key) {
  if (!ReadDefaultPassword(systemCfgPath, key).IsEmpty()) return CString();
  CString file = systemCfgPath;
  file.Replace(L'\\', L'/');
  CString line;
  line.Format(L"No default password: key \"%s\" of section \"%s\" is missing or empty in %s, so no account "
              L"can be recovered with it (add the key to recover one)",
              key, kDefaultPasswordSection, file.GetString());
  return line;
}
