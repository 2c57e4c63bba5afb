/*
 * Offers the framework's array calls over a single std::vector, with int sizes and indexes. Access
 * by index passes through Index, which throws on a negative number, and at(), which throws past
 * the end. Pointers, references and iterators handed out follow the vector's rules, so a call that
 * grows the array can invalidate them.
 */
#pragma once
// The framework's growable arrays, over std::vector.
#include <stdexcept>
#include <vector>

#include "platform/base/CString.h"

template <class T, class ARG = const T&>
class CArray {
 public:
  int GetSize() const { return static_cast<int>(v_.size()); }
  int GetCount() const { return GetSize(); }
  int GetUpperBound() const { return GetSize() - 1; }
  bool IsEmpty() const { return v_.empty(); }
  // The second argument is accepted but ignored. A negative size empties the array, and added
  // items are value-initialized, so numbers start at 0.
  void SetSize(int n, int = -1) { v_.resize(static_cast<size_t>(n < 0 ? 0 : n)); }
  void RemoveAll() { v_.clear(); }
  int Add(ARG x) { v_.push_back(x); return GetSize() - 1; }
  void Append(const CArray& o) { v_.insert(v_.end(), o.v_.begin(), o.v_.end()); }
  void Copy(const CArray& o) { v_ = o.v_; }
  // Out-of-range indexes are caller errors and throw, like the framework's invalid-argument case.
  const T& GetAt(int i) const { return v_.at(Index(i)); }
  T& ElementAt(int i) { return v_.at(Index(i)); }
  void SetAt(int i, ARG x) { v_.at(Index(i)) = x; }
  void SetAtGrow(int i, ARG x) {
    // With 2 items, index 5 grows the array to 6 and leaves items 2 to 4 value-initialized. A
    // negative index skips this and throws in SetAt.
    if (i >= GetSize()) SetSize(i + 1);
    SetAt(i, x);
  }
  T& operator[](int i) { return ElementAt(i); }
  const T& operator[](int i) const { return GetAt(i); }
  void InsertAt(int i, ARG x, int count = 1) {
    // Past the end, the gap is filled first: with 2 items, inserting one at 5 gives 6.
    if (i > GetSize()) SetSize(i);
    v_.insert(v_.begin() + i, static_cast<size_t>(count), x);
  }
  void RemoveAt(int i, int count = 1) {
    // Checked before erasing, so a refused call changes nothing.
    if (i < 0 || count < 0 || i + count > GetSize()) throw std::out_of_range("CArray::RemoveAt");
    v_.erase(v_.begin() + i, v_.begin() + i + count);
  }
  T* GetData() { return v_.data(); }
  const T* GetData() const { return v_.data(); }
  auto begin() { return v_.begin(); }
  auto end() { return v_.end(); }
  auto begin() const { return v_.begin(); }
  auto end() const { return v_.end(); }
  std::vector<T>& vec() { return v_; }
  const std::vector<T>& vec() const { return v_; }

 private:
  static size_t Index(int i) {
    if (i < 0) throw std::out_of_range("CArray index");
    return static_cast<size_t>(i);
  }
  std::vector<T> v_;
};

using CStringArray = CArray<CString, const CString&>;
using CByteArray = CArray<BYTE, BYTE>;
using CWordArray = CArray<WORD, WORD>;
using CDWordArray = CArray<DWORD, DWORD>;
using CUIntArray = CArray<UINT, UINT>;
