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
#include <type_traits>
#include <optional>
#include <vector>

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
  void Keep(const CString& path) {
    m_files.push_back({path, kfs::ReadAll(std::wstring_view(path.GetString()))});
  }
  void Restore() {
    for (auto it = m_files.rbegin(); it != m_files.rend(); ++it) {
      const std::wstring_view path(it->path.GetString());
      if (it->bytes) kfs::WriteWholeFile(path, it->bytes->data(), it->bytes->size());
      else kfs::Delete(path);
    }
    m_files.clear();
  }

 private:
  struct Kept {
    CString path;
    std::optional<std::vector<std::uint8_t>> bytes;
  };
  std::vector<Kept> m_files;
};

}  // namespace kmodel
