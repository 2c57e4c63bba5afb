#pragma once
// A name server that answers only when the test lets it: every host name looked up while it is
// held waits until Open, then resolves to the given address. Its state is shared with the look-up
// threads, which may outlive the sockets that asked; it waits for them to return as it goes.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/net/socket.h"

namespace ktest {

class HeldNameLookup {
 public:
  explicit HeldNameLookup(std::string answer, bool held = true) {
    st_->answer = std::move(answer);
    st_->open = !held;
    knet::SetNameLookup([st = st_](const std::string&) -> std::optional<std::string> {
      std::unique_lock lk(st->m);
      ++st->entered;
      st->cv.notify_all();
      st->cv.wait_for(lk, std::chrono::seconds(60), [&] { return st->open; });
      ++st->returned;
      st->cv.notify_all();
      return st->answer;
    });
  }
  ~HeldNameLookup() {
    Open();
    std::unique_lock lk(st_->m);
    st_->cv.wait_for(lk, std::chrono::seconds(20), [&] { return st_->returned == st_->entered; });
    lk.unlock();
    knet::SetNameLookup(nullptr);
  }
  HeldNameLookup(const HeldNameLookup&) = delete;
  HeldNameLookup& operator=(const HeldNameLookup&) = delete;

  // Holds the look-ups that begin from now on.
  void Hold() {
    std::lock_guard lk(st_->m);
    st_->open = false;
  }
  // How many look-ups have begun so far.
  int Begun() {
    std::lock_guard lk(st_->m);
    return st_->entered;
  }
  // Whether n look-ups have begun (waits up to ms for them).
  bool Entered(int n, int ms = 10000) {
    std::unique_lock lk(st_->m);
    return st_->cv.wait_for(lk, std::chrono::milliseconds(ms), [&] { return st_->entered >= n; });
  }
  // How many look-ups have answered so far.
  int Returned() {
    std::lock_guard lk(st_->m);
    return st_->returned;
  }
  // Lets every look-up answer, and waits (up to ms) until each one begun has.
  bool Open(int ms = 10000) {
    std::unique_lock lk(st_->m);
    st_->open = true;
    st_->cv.notify_all();
    return st_->cv.wait_for(lk, std::chrono::milliseconds(ms), [&] { return st_->returned == st_->entered; });
  }

 private:
  struct State {
    std::mutex m;
    std::condition_variable cv;
    int entered = 0;
    int returned = 0;
    bool open = false;
    std::string answer;
  };
  std::shared_ptr<State> st_ = std::make_shared<State>();
};

}  // namespace ktest
