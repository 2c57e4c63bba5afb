#pragma once
// What a save keeps to undo itself when a write fails. A save that fills the model's tables before
// it writes them keeps copies of those tables first; when the files could not be written, Restore
// puts every kept table back, so that a failed save leaves the model as it was (and nothing
// unsaved reaches the controller or the clients).
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "console/config/EventLog.h"
#include "platform/base/CString.h"
#include "platform/fs/fs.h"

namespace kmodel {

class ModelRollback {
 public:
  // Keeps a copy of `field` (a value or an array of values) as it is now.
  template <class T>
  void Keep(T& field) {
    if constexpr (std::is_trivially_copyable_v<T>) {
      auto copy = std::make_shared<std::vector<unsigned char>>(sizeof(T));
      std::memcpy(copy->data(), &field, sizeof(T));
      m_restore.push_back([&field, copy] { std::memcpy(&field, copy->data(), sizeof(T)); });
    } else if constexpr (std::is_array_v<T>) {
      using Element = std::remove_extent_t<T>;
      auto copy = std::make_shared<std::vector<Element>>(std::begin(field), std::end(field));
      m_restore.push_back([&field, copy] { std::copy(copy->begin(), copy->end(), std::begin(field)); });
    } else {
      auto copy = std::make_shared<T>(field);
      m_restore.push_back([&field, copy] { field = *copy; });
    }
  }
  // Puts every kept field back as it was when kept.
  void Restore() {
    for (auto it = m_restore.rbegin(); it != m_restore.rend(); ++it) (*it)();
    m_restore.clear();
  }

 private:
  std::vector<std::function<void()>> m_restore;
};

// The files a save of several files has replaced so far: Keep each before its write; Restore puts
// the old bytes back (each file written whole and renamed over, a file that was missing removed),
// so that a save failing half-way leaves every file as it was.
class FileRollback {
 public:
  // False when the file is there but cannot be read: its old bytes could not be put back, so the
  // save must stop before it writes anything. Such a file is not kept (Restore leaves it alone).
  bool Keep(const CString& path) {
    const std::wstring_view name(path.GetString());
    auto bytes = kfs::ReadAll(name);
    if (!bytes && kfs::Exists(name)) {
      g_EventLog.LogDebug(L" System : ", L"%s could not be read; nothing is saved", path);
      return false;
    }
    m_files.push_back({path, std::move(bytes)});
    return true;
  }
  // False when a kept file could not be put back; each such file is named in the debug log and
  // the operation log, and in NotRestored() for the operator's message.
  bool Restore() {
    m_notRestored.clear();
    for (auto it = m_files.rbegin(); it != m_files.rend(); ++it) {
      const std::wstring_view path(it->path.GetString());
      // A file that is as it was (a write that found nothing to change, or that never happened)
      // needs nothing put back.
      if (it->bytes ? kfs::ReadAll(path) == it->bytes : !kfs::Exists(path)) continue;
      const bool back = it->bytes ? kfs::WriteWholeFile(path, it->bytes->data(), it->bytes->size())
                                  : (kfs::Delete(path) || !kfs::Exists(path));
      if (back) continue;
      m_notRestored.push_back(it->path);
      g_EventLog.LogDebug(L" System : ", L"%s could not be put back as it was", it->path);
      g_EventLog.LogEvent(L" System : ", L"%s could not be put back as it was", it->path);
    }
    m_files.clear();
    return m_notRestored.empty();
  }
  // The files the last Restore could not put back.
  const std::vector<CString>& NotRestored() const { return m_notRestored; }

  struct Kept {
    CString path;
    std::optional<std::vector<std::uint8_t>> bytes;  // nullopt: the file was missing
  };
  // The files kept so far, in the order kept.
  const std::vector<Kept>& KeptFiles() const { return m_files; }

 private:
  std::vector<Kept> m_files;
  std::vector<CString> m_notRestored;
};

}  // namespace kmodel
