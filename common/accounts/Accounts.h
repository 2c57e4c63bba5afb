#pragma once
// The user accounts of the installation (Login_Cfg), shared by the console and the audio server.
// A password is kept as its stored form: a salted slow hash, or the installation's default
// password in clear (an account nobody has given a password yet, or a file written by hand to
// recover access). Both programs check a typed password with VerifyPassword, nothing else.
#include "platform/base/CArray.h"
#include "platform/base/CString.h"

enum {
  ROLE_ADMIN = 0,    // the administrator: the first account only
  ROLE_MANAGER = 1,  // every zone and every source
  ROLE_USER = 2,     // its own source and the zones of its own output
  ROLE_GUEST = 3,    // a log-in changes nothing
};

// Characters of the stored form of a password, terminator included (a hash takes at most 127).
constexpr int LOGIN_PWD_CHARS = 128;
// Accounts read from Login_Cfg at the most (the lowest numbers).
constexpr int kMaxLoginAccounts = 10000;

// One user account, copied by value.
struct _listmember {
  wchar_t id[64];               // at most 63 characters
  wchar_t pwd[LOGIN_PWD_CHARS];  // stored form: hash, or the default password in clear
  int role;
  int source;  // role 2: source channel 1..10; 0 = all
  int output;  // role 2: output 1..8; 0 = all
};

// What a reader takes from the file and what it assumes when a key is missing.
struct LoginReader {
  bool bDefaultAccount;  // a file without any account gives the one default account
  int nRoleDefault;    // "role"
  bool bReadPassword;  // "pwd" (default: the reader's default password)
  bool bReadOutput;    // "output" (else kept 0)
};
// The readers of the file.
constexpr LoginReader kLoginDialogReader = {true, ROLE_MANAGER, true, false};  // console log-in
constexpr LoginReader kAccountListReader = {true, ROLE_MANAGER, true, true};   // account list
constexpr LoginReader kAccountCheckReader = {false, ROLE_MANAGER, false, true};  // ID/PW page checks
constexpr LoginReader kLinkUserReader = {false, ROLE_ADMIN, false, true};       // a remote client's account
constexpr LoginReader kServerLoginReader = {false, ROLE_GUEST, true, true};     // audio server

// Reads the accounts into users (emptied first) and returns how many were read: the sections
// "User <k>" (k from 1) the file holds, in the order of k, whatever "Total" of "User Count"
// says. A "Total" that disagrees is damage: countNote, when given, gets the line to log (once
// per file and damage, else empty) and the next save writes the right one. A file without any
// account (or no file) gives the reader's default account: ID "Admin", the default password,
// the reader's default role. Values longer than a field are cut.
int LoadLoginUsers(const CString& path, const LoginReader& reader, const CString& defaultPassword,
                   CArray<_listmember>& users, CString* countNote = nullptr);

// Rewrites the file whole: "User Count" with "Total", then one section per account with "id",
// "pwd", "role", "source" and "output". The file holds hashes only: a stored form equal to the
// (non-empty) default password, the one form kept in clear in memory, is written as its hash;
// every other stored form is written as it is. The old file stays intact until the new one is
// complete. FALSE (and the file unchanged) when hashing or writing fails.
BOOL SaveLoginUsers(const CString& path, const CArray<_listmember>& users, const CString& defaultPassword);

// Gives the account a new password: its salted hash becomes the stored form. FALSE (and the
// account unchanged) when hashing fails.
BOOL SetPassword(_listmember& user, const CString& clear);

// The one check of a typed password against an account's stored form. A stored form equal to
// the (non-empty) default password is that password in clear; any other stored form must be a
// hash of the typed text. An empty stored form matches nothing.
BOOL VerifyPassword(const wchar_t* stored, const CString& typed, const CString& defaultPassword);

// The default passwords are settings of the installation: keys of section "ETC" of System_Cfg.
// A missing key means no default password: no account can then be entered with one.
constexpr const wchar_t* kDefaultPasswordSection = L"ETC";
constexpr const wchar_t* kConsoleDefaultPasswordKey = L"DEFAULT PASSWORD";
constexpr const wchar_t* kServerDefaultPasswordKey = L"SERVER DEFAULT PASSWORD";
CString ReadDefaultPassword(const CString& systemCfgPath, const wchar_t* key);
// The line a program logs at start when its default password is not set (naming the key and
// the file); empty when it is set.
CString MissingDefaultPasswordLine(const CString& systemCfgPath, const wchar_t* key);
