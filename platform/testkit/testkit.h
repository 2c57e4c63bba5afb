#pragma once
// What every test shares: a private temporary folder, and a process environment of its own
// (runtime folder, loopback address, headless presenter) set up by the test main.
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace ktest {

// A fresh folder removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& rel) const { return path_ / rel; }

 private:
  std::filesystem::path path_;
};

// Writes a file (creating parent folders) with the given bytes.
void WriteFile(const std::filesystem::path& p, const std::string& bytes);
void WriteFile(const std::filesystem::path& p, const std::vector<unsigned char>& bytes);
// Reads a whole file; empty when missing.
std::string ReadFile(const std::filesystem::path& p);
// Sets or clears the file system's immutable mark of a file or folder (which stops even root
// from changing it); false where the file system or the user cannot.
bool SetImmutable(const std::filesystem::path& p, bool on);
// A folder standing where a file was, so that no write can replace the file (not even root's):
// the file's bytes are kept and come back when the object goes.
class FolderInPlace {
 public:
  explicit FolderInPlace(const std::filesystem::path& file);
  ~FolderInPlace();
  FolderInPlace(const FolderInPlace&) = delete;
  FolderInPlace& operator=(const FolderInPlace&) = delete;

 private:
  std::filesystem::path file_;
  std::string bytes_;
  bool existed_;
};
// The UTF-16LE bytes of a UTF-8 text, with the byte-order mark first when bom is set.
std::string Utf16Le(const std::string& utf8, bool bom = true);

// The loopback address given to this test process (also in KELDRA_LOOPBACK).
std::string LoopbackAddress();
// The runtime folder given to this test process (also in KELDRA_RUNTIME_DIR).
std::string RuntimeDir();

// A pipe for a program's output stream that the test reads and drops until CloseReadEnd: then
// nobody reads any more, as when the `tee` the program's output went through has ended, and the
// program's next write to it finds the reader gone.
class DrainedPipe {
 public:
  DrainedPipe();
  ~DrainedPipe();
  DrainedPipe(const DrainedPipe&) = delete;
  DrainedPipe& operator=(const DrainedPipe&) = delete;
  // The end for the program (close-on-exec: dup2 it onto the program's stream), -1 when the pipe
  // could not be made. CloseWriteEnd closes this process's copy once the program has its own.
  int WriteEnd() const { return write_; }
  void CloseWriteEnd();
  void CloseReadEnd();

 private:
  int read_ = -1;
  int write_ = -1;
  int stop_ = -1;  // an eventfd that ends the reading thread
  std::thread thread_;
};

// Ends every process descended from this one (SIGTERM, then SIGKILL for those still there after
// two seconds) and returns how many there were. The test main calls it when the tests are over
// and when a sanitizer stops the process (then no TearDown or destructor runs): programs a test
// started must not outlive it, holding the output ctest waits on. Safe in that moment: plain
// system calls, no allocation.
int EndDescendants();

}  // namespace ktest
