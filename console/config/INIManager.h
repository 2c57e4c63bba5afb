#pragma once
// The table of configuration files: one path per file id (0 to 32) and the profile operations
// by file id. Each operation serves only its own set of ids and leaves every other id alone.
#include "platform/base/CString.h"

class CINIManager {
 public:
  static constexpr int kFileCount = 33;

  // The operations whose served ids the table below fixes.
  enum Op { OpSetFilePath, OpGetInt, OpGetString, OpWriteString, OpClearSection, OpRemoveFile, OpCount };

  CINIManager();
  virtual ~CINIManager();

  void SetFilePath(int id, CString path);
  int GetInt(int id, CString section, CString key, int def);
  CString GetString(int id, CString section, CString key, CString def);
  void WriteString(int id, CString section, CString key, CString value);
  void ClearSection(int id, CString section);
  void RemoveFile(int id);

  // The stored path of a file id (empty for ids 2 and 6, before start-up and outside 0..32);
  // callers pass it to the profile functions themselves.
  CString GetFilePath(int id) const;

  // The file's name without folder and extension ("System_Cfg"); nullptr for ids 2 and 6 and
  // outside 0..32.
  static const wchar_t* GetFileName(int id);
  // Whether the operation serves the id.
  static bool Serves(Op op, int id);

 private:
  CString m_strFilePath[kFileCount];
};

extern CINIManager g_INIManager;
