/*
 * Gives a test program its main, a private environment and helpers for files, pipes and leftover
 * processes. Main registers the environment, which sets the variables before the tests run, and
 * afterwards ends the processes still descended from this one. The same clean-up is hooked to a
 * sanitizer's death callback, so it and what it calls use raw system calls and static buffers.
 * Those buffers are shared, and each new listing overwrites the last.
 */
#include "platform/testkit/testkit.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/base/codepage.h"

namespace ktest {

namespace fs = std::filesystem;

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp replaces the six X in place, hence the writable,
  // zero-terminated copy.
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/keldra-test-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  // With an error code remove_all reports a failed deletion there instead of throwing out of the
  // destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  // A bare file name has no parent, and there is then no folder to create.
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteFile(const fs::path& p, const std::vector<unsigned char>& bytes) {
  WriteFile(p, std::string(bytes.begin(), bytes.end()));
}

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool SetImmutable(const fs::path& p, bool on) {
  const int fd = ::open(p.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    // Works on the flags just read, so the file's other marks survive: with FS_IMMUTABLE_FL being
    // 0x10, clearing it turns 0x80010 into 0x80000.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

std::string Utf16Le(const std::string& utf8, bool bom) {
  auto bytes = kbase::WideToUtf16Le(kbase::Utf8ToWide(utf8));
  // "A" with the mark gives FF FE 41 00.
  std::string out = bom ? std::string("\xFF\xFE", 2) : std::string();
  out.append(bytes.begin(), bytes.end());
  return out;
}

std::string LoopbackAddress() {
  const char* v = std::getenv("KELDRA_LOOPBACK");
  return v ? v : "127.0.0.1";
}

std::string RuntimeDir() {
  const char* v = std::getenv("KELDRA_RUNTIME_DIR");
  return v ? v : "";
}

namespace {

// ---- descendants, by plain system calls (a sanitizer that stops the process may hold its own
// locks, and its allocator and intercepted library calls with them) ----

long Sys(long n, long a = 0, long b = 0, long c = 0, long d = 0) { return ::syscall(n, a, b, c, d); }

// Processes beyond this number are left out of the listing.
constexpr int kMaxProcesses = 8192;
struct ProcessEntry {
  int pid;
  int parent;
};
ProcessEntry g_processes[kMaxProcesses];
char g_listing[8192];

// Reads the parent of a process from /proc/<pid>/stat; false when it is gone or a zombie.
bool ParentOf(int pid, int* parent) {
  char path[32] = "/proc/";
  char digits[12];
  int n = 0;
  // Digits come out last first and are then copied backwards: 407 is stored as 7, 0, 4 and gives
  // "/proc/407/stat". Done by hand to stay clear of library formatting.
  for (int v = pid; v > 0 && n < 11; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
  int at = 6;
  while (n > 0) path[at++] = digits[--n];
  for (const char* t = "/stat"; *t;) path[at++] = *t++;
  path[at] = 0;
  const long fd = Sys(SYS_openat, AT_FDCWD, reinterpret_cast<long>(path), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[512];
  const long got = Sys(SYS_read, fd, reinterpret_cast<long>(buf), sizeof buf - 1);
  Sys(SYS_close, fd);
  if (got <= 0) return false;
  // "pid (name) state parent ...": the name may hold anything, so from its last ')'.
  long close = -1;
  for (long i = 0; i < got; ++i)
    if (buf[i] == ')') close = i;
  // In "42 (a) b) S 7" the last ')' is at 8, the state at 10 and the parent from 12 on.
  if (close < 0 || close + 4 >= got) return false;
  const char state = buf[close + 2];
  // A zombie has already ended and can't be signalled away; counting it would keep EndDescendants
  // waiting.
  if (state == 'Z' || state == 'X') return false;
  int value = 0;
  for (long i = close + 4; i < got && buf[i] >= '0' && buf[i] <= '9'; ++i) value = value * 10 + (buf[i] - '0');
  *parent = value;
  return true;
}

// The running processes descended from this one, into g_processes; their count.
int FindDescendants() {
  const long dir = Sys(SYS_openat, AT_FDCWD, reinterpret_cast<long>("/proc"), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 0;
  int count = 0;
  for (;;) {
    const long n = Sys(SYS_getdents64, dir, reinterpret_cast<long>(g_listing), sizeof g_listing);
    if (n <= 0) break;
    for (long off = 0; off < n;) {
      // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
      const long reclen = static_cast<unsigned char>(g_listing[off + 16]) |
                          static_cast<unsigned char>(g_listing[off + 17]) << 8;
      const char* name = g_listing + off + 19;
      int pid = 0;
      // Only names made wholly of digits are processes; others, such as "self" and ".", are passed
      // over.
      bool number = *name != 0;
      for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9') number = false;
        else pid = pid * 10 + (*c - '0');
      }
      int parent = 0;
      if (number && count < kMaxProcesses && ParentOf(pid, &parent)) g_processes[count++] = {pid, parent};
      if (reclen <= 0) break;
      off += reclen;
    }
  }
  Sys(SYS_close, dir);
  // Keep those whose chain of parents reaches this process: mark by passes until none is added.
  const int self = static_cast<int>(Sys(SYS_getpid));
  static bool mine[kMaxProcesses];
  for (int i = 0; i < count; ++i) mine[i] = false;
  // Several passes are needed because a child may be listed before its parent. With this process
  // 100 and the entries 300 (parent 200) and 200 (parent 100), the first pass marks 200, the
  // second 300, and the third adds nothing and ends the loop.
  for (bool added = true; added;) {
    added = false;
    for (int i = 0; i < count; ++i) {
      if (mine[i]) continue;
      bool under = g_processes[i].parent == self;
      for (int j = 0; j < count && !under; ++j) under = mine[j] && g_processes[j].pid == g_processes[i].parent;
      if (under) mine[i] = added = true;
    }
  }
  // Packs the marked entries to the front in place; kept never passes i, so no entry is
  // overwritten before it is read.
  int kept = 0;
  for (int i = 0; i < count; ++i)
    if (mine[i]) g_processes[kept++] = g_processes[i];
  return kept;
}

void SleepMs(long ms) {
  // 1500 ms becomes 1 s and 500000000 ns, as the nanosecond part must stay below a full second.
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000};
  Sys(SYS_nanosleep, reinterpret_cast<long>(&t), 0);
}

void CollectEndedChildren() {
  // WNOHANG returns 0 while the remaining children run and a negative value when there are none;
  // both end the loop. This takes the status of any child, so a later waitpid for it finds
  // nothing.
  while (Sys(SYS_wait4, -1, 0, WNOHANG, 0) > 0) {
  }
}

void OnSanitizerDeath() { ktest::EndDescendants(); }

// Each test process gets its own runtime folder and loopback address so that parallel tests
// never share instance locks, window titles or ports.
class IsolationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    runtime_ = std::make_unique<TempDir>();
    setenv("KELDRA_RUNTIME_DIR", runtime_->str().c_str(), 1);
    if (!std::getenv("KELDRA_LOOPBACK")) {
      std::random_device rd;
      unsigned v = (static_cast<unsigned>(getpid()) * 2654435761u) ^ rd();
      // The ranges keep 0 and 255 out of the last part and 0 out of the second: v = 0x01020304
      // gives 127.5.3.27.
      std::string addr = "127." + std::to_string(1 + (v >> 16) % 254) + "." + std::to_string((v >> 8) % 256) + "." +
                         std::to_string(1 + v % 254);
      setenv("KELDRA_LOOPBACK", addr.c_str(), 1);
    }
    // The final 0 keeps a value the caller has already set, unlike the runtime folder above, which
    // is always replaced.
    setenv("KELDRA_PRESENT", "headless", 0);
    setenv("KELDRA_AUDIO_SINK", "record", 0);
  }
  void TearDown() override { runtime_.reset(); }

 private:
  std::unique_ptr<TempDir> runtime_;
};

}  // namespace

// If the pipe or the eventfd can't be made, the pipe ends stay -1 and no thread starts; the close
// methods then do nothing.
DrainedPipe::DrainedPipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  stop_ = ::eventfd(0, EFD_CLOEXEC);
  if (stop_ < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return;
  }
  read_ = fds[0];
  write_ = fds[1];
  // The descriptors are captured by value, so the thread doesn't read members that other methods
  // change.
  thread_ = std::thread([r = read_, stop = stop_] {
    char buf[4096];
    for (;;) {
      pollfd p[2] = {{r, POLLIN, 0}, {stop, POLLIN, 0}};
      if (::poll(p, 2, -1) < 0) continue;
      // Looked at before the pipe, so that a stop takes effect even while the program keeps
      // writing.
      if (p[1].revents) return;
      if (p[0].revents && ::read(r, buf, sizeof buf) <= 0) return;  // every writer gone
    }
  });
}

DrainedPipe::~DrainedPipe() {
  CloseWriteEnd();
  CloseReadEnd();
  // Closed last, since CloseReadEnd writes to it to stop the thread.
  if (stop_ >= 0) ::close(stop_);
}

void DrainedPipe::CloseWriteEnd() {
  if (write_ >= 0) ::close(write_);
  write_ = -1;
}

// The thread is joined before the read end is closed, or it could poll a descriptor number already
// reused. A second call finds nothing to join or close.
void DrainedPipe::CloseReadEnd() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(stop_, &one, sizeof one);
    thread_.join();
  }
  if (read_ >= 0) ::close(read_);
  read_ = -1;
}

// Returns the count of the first listing, including those that ended on SIGTERM.
int EndDescendants() {
  const int found = FindDescendants();
  if (found == 0) return 0;
  for (int i = 0; i < found; ++i) Sys(SYS_kill, g_processes[i].pid, SIGTERM);
  // Up to 40 rounds of 50 ms, left as soon as no descendant is running.
  for (int waited = 0; waited < 2000; waited += 50) {
    CollectEndedChildren();
    if (FindDescendants() == 0) return found;
    SleepMs(50);
  }
  // Listed afresh, so SIGKILL goes to those running now and not to process ids from the first
  // listing.
  const int left = FindDescendants();
  for (int i = 0; i < left; ++i) Sys(SYS_kill, g_processes[i].pid, SIGKILL);
  SleepMs(50);
  CollectEndedChildren();
  return found;
}

// The initialisers read the bytes and note whether a file was there before the body removes it;
// they run in the order the members are declared.
FolderInPlace::FolderInPlace(const std::filesystem::path& file)
    : file_(file), bytes_(ReadFile(file)), existed_(std::filesystem::is_regular_file(file)) {
  std::error_code ec;
  std::filesystem::remove(file_, ec);
  // The inner folder keeps file_ from being empty, so neither a plain remove nor a rename onto it
  // succeeds.
  std::filesystem::create_directories(file_ / "in the way", ec);
}

FolderInPlace::~FolderInPlace() {
  std::error_code ec;
  std::filesystem::remove_all(file_, ec);
  // Without an original file the path is simply left free again.
  if (existed_) WriteFile(file_, bytes_);
}

}  // namespace ktest

// With a sanitizer linked in, it calls this when it stops the process.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new ktest::IsolationEnvironment);
  // The symbol is weak: with no sanitizer linked in its address is null and the call is skipped.
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(ktest::OnSanitizerDeath);
  const int result = RUN_ALL_TESTS();
  // Leftover programs are reported but don't change the test result.
  if (const int left = ktest::EndDescendants())
    std::fprintf(stderr, "testkit: ended %d program(s) the tests left running\n", left);
  return result;
}
