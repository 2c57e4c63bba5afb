/*
 * Keeps a process-wide table of bitmap makers by number, runs a maker at the first load and hands
 * out copies of its cached surface.
 */
#include "platform/gdi/resources.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace kgdi {
namespace {

struct Entry {
  BitmapMaker make;
  int bitsPixel = 24;
  std::shared_ptr<Surface> made;
};

// Built on first call, so static initialisers in other files can register in any order.
std::mutex& Mu() {
  static std::mutex m;
  return m;
}
std::map<UINT, Entry>& Table() {
  static auto* t = new std::map<UINT, Entry>();  // outlives every static user
  return *t;
}

}  // namespace

bool RegisterBitmapResource(UINT id, BitmapMaker make, int bitsPixel) {
  std::lock_guard<std::mutex> g(Mu());
  // Replacing the whole entry also drops the cached picture, so the next load runs the new maker.
  Table()[id] = Entry{std::move(make), bitsPixel, nullptr};
  return true;
}

std::shared_ptr<Surface> LoadBitmapResource(UINT id, int* bitsPixel) {
  std::shared_ptr<Surface> src;
  {
    std::lock_guard<std::mutex> g(Mu());
    auto it = Table().find(id);
    if (it == Table().end()) return nullptr;
    // The maker runs with the table locked, so it must not register or load resources itself.
    if (!it->second.made && it->second.make) it->second.made = it->second.make();
    src = it->second.made;
    if (bitsPixel) *bitsPixel = it->second.bitsPixel;
  }
  if (!src) return nullptr;
  std::lock_guard<std::recursive_mutex> g(src->mutex);
  auto copy = std::make_shared<Surface>(src->width(), src->height());
  for (int y = 0; y < src->height(); ++y) std::copy_n(src->Row(y), src->width(), copy->Row(y));
  return copy;
}

}  // namespace kgdi
