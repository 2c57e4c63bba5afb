#include "common/accounts/Accounts.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cwchar>
#include <string>
#include <thread>

#include "platform/base/codepage.h"
#include "platform/profile/profile.h"
#include "platform/testkit/testkit.h"

namespace {

class AccountsTest : public ::testing::Test {
 protected:
  void SetUp() override { kprofile::FlushCache(); }
  void TearDown() override { kprofile::FlushCache(); }

  CString Path(const char* name) const { return CString(kbase::Utf8ToWide((dir_.path() / name).string())); }
  CString LoginPath() const { return Path("Login_Cfg.QXF"); }

  static _listmember Account(const wchar_t* id, const wchar_t* stored, int role, int source, int output) {
    _listmember user = {};
    std::wcsncpy(user.id, id, 63);
    std::wcsncpy(user.pwd, stored, LOGIN_PWD_CHARS - 1);
    user.role = role;
    user.source = source;
    user.output = output;
    return user;
  }

  // The names of a profile list (sections, or keys of a section) in file order.
  std::vector<CString> Names(const wchar_t* section) const {
    wchar_t buf[4096] = {};
    GetPrivateProfileStringW(section, nullptr, L"", buf, 4096, LoginPath());
    std::vector<CString> names;
    for (const wchar_t* p = buf; *p; p += std::wcslen(p) + 1) names.emplace_back(p);
    return names;
  }

  ktest::TempDir dir_;
};

const CString kDefault = L"Kestu";

TEST_F(AccountsTest, HashedPasswordVerifiesOnlyTheSameText) {
  _listmember user = {};
  ASSERT_TRUE(SetPassword(user, L"비밀Pass1"));
  const std::wstring stored = user.pwd;
  EXPECT_EQ(stored.rfind(L"$argon2id$", 0), 0u) << CString(user.pwd).ToUtf8();
  EXPECT_EQ(stored.find(L"Pass1"), std::wstring::npos);

  EXPECT_TRUE(VerifyPassword(user.pwd, L"비밀Pass1", kDefault));
  EXPECT_FALSE(VerifyPassword(user.pwd, L"비밀pass1", kDefault));  // case counts
  EXPECT_FALSE(VerifyPassword(user.pwd, L"비밀Pass", kDefault));
  EXPECT_FALSE(VerifyPassword(user.pwd, L"", kDefault));

  // Salted: the same password gives another stored form, which verifies as well.
  _listmember again = {};
  ASSERT_TRUE(SetPassword(again, L"비밀Pass1"));
  EXPECT_NE(std::wstring(again.pwd), stored);
  EXPECT_TRUE(VerifyPassword(again.pwd, L"비밀Pass1", kDefault));

  // An empty password is a password like any other: only the empty text verifies.
  _listmember empty = {};
  ASSERT_TRUE(SetPassword(empty, L""));
  EXPECT_NE(empty.pwd[0], L'\0');
  EXPECT_TRUE(VerifyPassword(empty.pwd, L"", kDefault));
  EXPECT_FALSE(VerifyPassword(empty.pwd, L"x", kDefault));

  // The default password, once set as a password, is stored hashed like every other.
  _listmember def = {};
  ASSERT_TRUE(SetPassword(def, kDefault));
  EXPECT_NE(std::wstring(def.pwd), std::wstring(kDefault.GetString()));
  EXPECT_TRUE(VerifyPassword(def.pwd, kDefault, kDefault));
  EXPECT_TRUE(VerifyPassword(def.pwd, kDefault, L""));  // a hash does not depend on the setting
}

TEST_F(AccountsTest, StoredDefaultPasswordIsTakenInClear) {
  struct Case {
    const wchar_t* stored;
    const wchar_t* typed;
    const wchar_t* defaultPassword;
    bool accepted;
  };
  const Case cases[] = {
      {L"Kestu", L"Kestu", L"Kestu", true},     // the recovery path
      {L"Kestu", L"kestu", L"Kestu", false},    // exact, case-sensitive
      {L"Kestu", L"Kestu", L"zelqu", false},    // another program's default is no password here
      {L"zelqu", L"zelqu", L"zelqu", true},     // the audio server's default
      {L"Kestu", L"Kestu", L"", false},         // no default password set
      {L"", L"", L"", false},                   // an empty stored form matches nothing
      {L"", L"", L"Kestu", false},
      {L"secret", L"secret", L"Kestu", false},  // text in clear that is not the default: refused
      {L"$argon2id$v=19$m=1,t=1,p=1$broken", L"x", L"Kestu", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VerifyPassword(c.stored, c.typed, c.defaultPassword) != FALSE, c.accepted)
        << CString(c.stored).ToUtf8() << " / " << CString(c.typed).ToUtf8() << " / " << CString(c.defaultPassword).ToUtf8();
  }
  EXPECT_FALSE(VerifyPassword(nullptr, L"", L"Kestu"));
}

TEST_F(AccountsTest, DefaultPasswordsAreSettingsOfSystemCfg) {
  const CString system = Path("System_Cfg.QXF");
  EXPECT_EQ(ReadDefaultPassword(system, kConsoleDefaultPasswordKey), L"");  // no file: no default password
  ktest::WriteFile(dir_.path() / "System_Cfg.QXF",
                   ktest::Utf16Le("[ETC]\r\nDEFAULT PASSWORD=Kestu\r\nSERVER DEFAULT PASSWORD=zelqu\r\n"));
  EXPECT_EQ(ReadDefaultPassword(system, kConsoleDefaultPasswordKey), L"Kestu");
  EXPECT_EQ(ReadDefaultPassword(system, kServerDefaultPasswordKey), L"zelqu");
}

TEST_F(AccountsTest, MissingFileGivesEachReaderItsDefaults) {
  CArray<_listmember> users;
  EXPECT_EQ(LoadLoginUsers(LoginPath(), kLoginDialogReader, kDefault, users), 1);
  ASSERT_EQ(users.GetSize(), 1);
  EXPECT_STREQ(users[0].id, L"Admin");
  EXPECT_STREQ(users[0].pwd, L"Kestu");
  EXPECT_EQ(users[0].role, ROLE_MANAGER);
  EXPECT_EQ(users[0].source, 0);
  EXPECT_EQ(users[0].output, 0);
  EXPECT_TRUE(VerifyPassword(users[0].pwd, L"Kestu", kDefault));

  EXPECT_EQ(LoadLoginUsers(LoginPath(), kServerLoginReader, L"zelqu", users), 0);
  EXPECT_EQ(users.GetSize(), 0);

  // Without a default password setting the missing account cannot be entered at all.
  EXPECT_EQ(LoadLoginUsers(LoginPath(), kLoginDialogReader, L"", users), 1);
  EXPECT_FALSE(VerifyPassword(users[0].pwd, L"", L""));
}

TEST_F(AccountsTest, AHugeTotalMakesUpNoAccount) {
  WritePrivateProfileStringW(L"User Count", L"Total", L"2000000000", LoginPath());
  WritePrivateProfileStringW(L"User 1", L"id", L"Admin", LoginPath());
  CArray<_listmember> users;
  CString note;
  EXPECT_EQ(LoadLoginUsers(LoginPath(), kAccountListReader, kDefault, users, &note), 1);
  EXPECT_EQ(users.GetSize(), 1);
  EXPECT_NE(note.Find(L"Total=2000000000"), -1) << note.GetString();
  EXPECT_NE(note.Find(L"Login_Cfg"), -1) << note.GetString();
  // The same damage of the same file is noted once.
  LoadLoginUsers(LoginPath(), kAccountListReader, kDefault, users, &note);
  EXPECT_TRUE(note.IsEmpty()) << note.GetString();
}

TEST_F(AccountsTest, ReadersTakeTheirKeysAndDefaults) {
  // Total 4 with three sections: the accounts are the three sections. Account 2 has no "pwd",
  // account 3 an ID longer than the record holds.
  const std::string longId(70, 'L');
  const std::string text =
      "[User Count]\r\nTotal=4\r\n"
      "[User 1]\r\nid=Admin\r\npwd=Kestu\r\nrole=0\r\nsource=0\r\noutput=0\r\n"
      "[User 2]\r\nid=방송실\r\nrole=2\r\nsource=3\r\noutput=5\r\n"
      "[User 3]\r\nid=" + longId + "\r\npwd=$argon2id$x\r\nrole=3\r\n";
  for (bool narrow : {false, true}) {
    SCOPED_TRACE(narrow ? "narrow file" : "UTF-16 file");
    kprofile::FlushCache();
    ktest::WriteFile(dir_.path() / "Login_Cfg.QXF",
                     narrow ? CString(kbase::Utf8ToWide(text)).ToNarrow() : ktest::Utf16Le(text));
    CArray<_listmember> users;
    ASSERT_EQ(LoadLoginUsers(LoginPath(), kAccountListReader, kDefault, users), 3);
    ASSERT_EQ(users.GetSize(), 3);
    EXPECT_STREQ(users[1].id, L"방송실");
    EXPECT_STREQ(users[1].pwd, L"Kestu");  // missing "pwd": the default in clear
    EXPECT_EQ(users[1].role, 2);
    EXPECT_EQ(users[1].source, 3);
    EXPECT_EQ(users[1].output, 5);
    EXPECT_EQ(std::wstring(users[2].id), std::wstring(63, L'L'));

    // The log-in dialog does not read "output"; the audio server has its own defaults.
    LoadLoginUsers(LoginPath(), kLoginDialogReader, kDefault, users);
    EXPECT_EQ(users[1].output, 0);
    LoadLoginUsers(LoginPath(), kServerLoginReader, L"zelqu", users);
    EXPECT_STREQ(users[1].pwd, L"zelqu");
    EXPECT_EQ(users.GetSize(), 3);
    // Readers that do not check passwords keep none.
    LoadLoginUsers(LoginPath(), kLinkUserReader, kDefault, users);
    EXPECT_STREQ(users[0].pwd, L"");
    EXPECT_EQ(users.GetSize(), 3);
  }
}

TEST_F(AccountsTest, RewriteKeepsOrderAndStoredForms) {
  CArray<_listmember> users;
  _listmember admin = Account(L"Admin", L"", ROLE_ADMIN, 0, 0);
  ASSERT_TRUE(SetPassword(admin, L"Kestu"));
  users.Add(admin);
  _listmember changed = Account(L"관리자", L"", ROLE_USER, 4, 2);
  ASSERT_TRUE(SetPassword(changed, L"새암호"));
  users.Add(changed);
  users.Add(Account(L"guest", L"", ROLE_GUEST, 0, 0));
  ASSERT_TRUE(SaveLoginUsers(LoginPath(), users, kDefault));

  const std::string bytes = ktest::ReadFile(dir_.path() / "Login_Cfg.QXF");
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
  EXPECT_EQ(Names(nullptr), (std::vector<CString>{L"User Count", L"User 1", L"User 2", L"User 3"}));
  EXPECT_EQ(Names(L"User 2"), (std::vector<CString>{L"id", L"pwd", L"role", L"source", L"output"}));

  CArray<_listmember> loaded;
  ASSERT_EQ(LoadLoginUsers(LoginPath(), kAccountListReader, kDefault, loaded), 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_STREQ(loaded[k].id, users[k].id);
    EXPECT_STREQ(loaded[k].pwd, users[k].pwd);  // unchanged accounts carry their stored form
    EXPECT_EQ(loaded[k].role, users[k].role);
    EXPECT_EQ(loaded[k].source, users[k].source);
    EXPECT_EQ(loaded[k].output, users[k].output);
  }
  EXPECT_TRUE(VerifyPassword(loaded[0].pwd, L"Kestu", kDefault));
  EXPECT_TRUE(VerifyPassword(loaded[1].pwd, L"새암호", kDefault));
  EXPECT_FALSE(VerifyPassword(loaded[2].pwd, L"", kDefault));

  // A second rewrite with fewer accounts leaves no section of the longer list behind.
  users.RemoveAt(1, 2);
  ASSERT_TRUE(SaveLoginUsers(LoginPath(), users, kDefault));
  EXPECT_EQ(Names(nullptr), (std::vector<CString>{L"User Count", L"User 1"}));
}

TEST_F(AccountsTest, RewriteStoresTheDefaultPasswordOnlyAsItsHash) {
  // Accounts as the readers give them: "Admin" without "pwd" (the default in clear), one written
  // by hand with the default password, one with another program's default and one hashed.
  ktest::WriteFile(dir_.path() / "Login_Cfg.QXF",
                   ktest::Utf16Le("[User Count]\r\nTotal=4\r\n[User 1]\r\nid=Admin\r\nrole=0\r\n"
                                  "[User 2]\r\nid=hand\r\npwd=Kestu\r\nrole=1\r\n"
                                  "[User 3]\r\nid=remote\r\npwd=zelqu\r\nrole=3\r\n"
                                  "[User 4]\r\nid=hashed\r\npwd=$argon2id$x\r\nrole=3\r\n"));
  CArray<_listmember> users;
  ASSERT_EQ(LoadLoginUsers(LoginPath(), kAccountListReader, kDefault, users), 4);
  EXPECT_STREQ(users[0].pwd, L"Kestu");
  EXPECT_STREQ(users[1].pwd, L"Kestu");
  ASSERT_TRUE(SaveLoginUsers(LoginPath(), users, kDefault));

  const std::string bytes = ktest::ReadFile(dir_.path() / "Login_Cfg.QXF");
  EXPECT_EQ(bytes.find(ktest::Utf16Le("Kestu", false)), std::string::npos) << "the default password in clear";
  CArray<_listmember> loaded;
  ASSERT_EQ(LoadLoginUsers(LoginPath(), kAccountListReader, kDefault, loaded), 4);
  for (int k : {0, 1}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(std::wstring(loaded[k].pwd).rfind(L"$argon2id$", 0), 0u);
    EXPECT_TRUE(VerifyPassword(loaded[k].pwd, L"Kestu", kDefault));
    EXPECT_TRUE(VerifyPassword(loaded[k].pwd, L"Kestu", L"")) << "still the password once the setting is gone";
  }
  EXPECT_NE(std::wstring(loaded[0].pwd), std::wstring(loaded[1].pwd)) << "each hash has its own salt";
  EXPECT_STREQ(loaded[2].pwd, L"zelqu") << "not this program's default: kept as written";
  EXPECT_STREQ(loaded[3].pwd, L"$argon2id$x");

  // Without a default password setting nothing is the default password: written as it is.
  users.RemoveAll();
  users.Add(Account(L"Admin", L"Kestu", ROLE_ADMIN, 0, 0));
  ASSERT_TRUE(SaveLoginUsers(LoginPath(), users, L""));
  ASSERT_EQ(LoadLoginUsers(LoginPath(), kAccountListReader, kDefault, loaded), 1);
  EXPECT_STREQ(loaded[0].pwd, L"Kestu");
}

TEST_F(AccountsTest, MissingDefaultPasswordIsNamedWithItsKeyAndFile) {
  const CString system = Path("System_Cfg.QXF");
  const std::string shown = (dir_.path() / "System_Cfg.QXF").string();
  struct Case {
    const char* file;  // nullptr: no System_Cfg
    const wchar_t* key;
    bool missing;
  };
  const Case cases[] = {
      {nullptr, kConsoleDefaultPasswordKey, true},
      {"[ETC]\r\nSERVER DEFAULT PASSWORD=zelqu\r\n", kConsoleDefaultPasswordKey, true},
      {"[ETC]\r\nSERVER DEFAULT PASSWORD=zelqu\r\n", kServerDefaultPasswordKey, false},
      {"[ETC]\r\nDEFAULT PASSWORD=\r\n", kConsoleDefaultPasswordKey, true},
      {"[NETWORK]\r\nDEFAULT PASSWORD=Kestu\r\n", kConsoleDefaultPasswordKey, true},  // another section
      {"[ETC]\r\ndefault password=Kestu\r\n", kConsoleDefaultPasswordKey, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "(no file)");
    std::filesystem::remove(dir_.path() / "System_Cfg.QXF");
    if (c.file) ktest::WriteFile(dir_.path() / "System_Cfg.QXF", ktest::Utf16Le(c.file));
    kprofile::FlushCache();
    const std::string line = MissingDefaultPasswordLine(system, c.key).ToUtf8();
    if (!c.missing) {
      EXPECT_EQ(line, "");
      continue;
    }
    EXPECT_NE(line.find("\"" + CString(c.key).ToUtf8() + "\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"ETC\""), std::string::npos) << line;
    EXPECT_NE(line.find(shown), std::string::npos) << line;
  }
  // A path written with '\\' is named as the file system knows it.
  const std::string backslashed = MissingDefaultPasswordLine(L"C:\\Keldra\\INI\\System_Cfg.QXF", kServerDefaultPasswordKey).ToUtf8();
  EXPECT_NE(backslashed.find("C:/Keldra/INI/System_Cfg.QXF"), std::string::npos) << backslashed;
}

TEST_F(AccountsTest, CrashDuringRewriteLeavesTheOldFileWhole) {
  CArray<_listmember> oldUsers;
  oldUsers.Add(Account(L"Admin", L"Kestu", ROLE_ADMIN, 0, 0));
  // Without a default password setting every stored form is written as it is (no hashing).
  const CString noDefault;
  ASSERT_TRUE(SaveLoginUsers(LoginPath(), oldUsers, noDefault));
  CArray<_listmember> newUsers;
  for (int k = 0; k < 3000; ++k) {
    wchar_t id[32];
    std::swprintf(id, 32, L"user%d", k);
    newUsers.Add(Account(id, L"Kestu", ROLE_GUEST, 0, 0));
  }

  // A writer killed at some point of its rewrite: the file is the old one or the new one,
  // never a part of either.
  for (int delayMs : {0, 3, 8, 15, 25, 40}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) SaveLoginUsers(LoginPath(), newUsers, noDefault);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);

    kprofile::FlushCache();
    CArray<_listmember> loaded;
    const int total = LoadLoginUsers(LoginPath(), kAccountListReader, kDefault, loaded);
    ASSERT_TRUE(total == 1 || total == 3000) << total;
    EXPECT_STREQ(loaded[total - 1].id, total == 1 ? L"Admin" : L"user2999");
    EXPECT_EQ(loaded[total - 1].role, total == 1 ? ROLE_ADMIN : ROLE_GUEST);
    ASSERT_TRUE(SaveLoginUsers(LoginPath(), oldUsers, noDefault));
  }

  // A rewrite that cannot be completed reports it and changes nothing.
  if (geteuid() != 0) {
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(SaveLoginUsers(LoginPath(), newUsers, noDefault));
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all);
    kprofile::FlushCache();
    CArray<_listmember> loaded;
    EXPECT_EQ(LoadLoginUsers(LoginPath(), kAccountListReader, kDefault, loaded), 1);
  }
}

}  // namespace
