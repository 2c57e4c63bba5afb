#pragma once
// The journal of a save that replaces several files. Before the first file is replaced, the
// bytes every file of the save has (or that it is missing) go into one journal file in the
// installation's INI folder, written whole; the journal is removed once every file is written. A
// journal found at start-up belongs to a save that was cut off half-way (the program killed, the
// PC switched off): its files get their old bytes back, so that the installation holds the whole
// old set of files and never a new layout with old lists, and only then is the model loaded.
//
// The journal names its files relative to the INI folder, and only the files a save writes: a
// configuration file of the file table ("Group_Cfg.QXF"), or one of the nine files of a named
// schedule set ("SAVE\<set>\Scheduler_MON.QXF"). So an installation copied to another folder
// undoes its own files, and a journal naming anything else (a path outside, a link, a FIFO, a
// device) is damaged and touches nothing.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/CString.h"

namespace kmodel {

// A file as a save found it: its bytes, or nullopt when it was missing.
struct JournalEntry {
  CString path;
  std::optional<std::vector<std::uint8_t>> bytes;
};
// A set folder's time before a save wrote into it (the sets dialog shows it as the set's date).
struct JournalFolderTime {
  CString path;
  std::int64_t mtimeNs = 0;
};
struct Journal {
  std::vector<JournalEntry> entries;
  std::vector<JournalFolderTime> folders;
};

// The installation's INI folder: the folder of System_Cfg as g_INIManager names it, else INI of
// the program folder.
CString JournalFolder();
// "Save_Journal.jnl" in the INI folder.
CString SaveJournalPath();
// The name a journal gives the file or set folder at `path`, relative to the INI folder and
// spelled as the console spells it ("Group_Cfg.QXF", "SAVE\<set>\Scheduler_MON.QXF", "SAVE\<set>");
// empty when the path is none that a save writes.
CString JournalName(const CString& path);

// Writes the journal whole (under another name, renamed over): false when it cannot be written
// or names a path that is none a save writes.
bool WriteSaveJournal(const CString& journal, const std::vector<JournalEntry>& entries,
                      const std::vector<JournalFolderTime>& folders = {});
// The journal's entries with their paths in this installation; nullopt when it is missing, not
// a whole journal, or names a path that is none a save writes.
std::optional<Journal> ReadSaveJournal(const CString& journal);

// What the start found of a save that was cut off.
struct RecoveryReport {
  enum class Outcome {
    kNone,       // no journal: the last save ended
    kUndone,     // the cut save was undone: every file as before it
    kNotUndone,  // files could not be put back: `files` are in doubt, the journal stays for the next start
    kDamaged,    // the journal cannot be used: nothing touched, `files` (what it names, when it can be read) in doubt
  };
  Outcome outcome = Outcome::kNone;
  std::vector<CString> files;  // names relative to the INI folder
  CString keptAs;              // kDamaged: the name the journal was set aside under (empty: left in place)
  // Whether the files are whole (no journal, or one undone).
  explicit operator bool() const { return outcome == Outcome::kNone || outcome == Outcome::kUndone; }
};

// Undoes a save that was cut off: every file of a journal left at `journal` gets its old bytes
// back (a file that was missing is removed), each named in the logs, the set folders their times,
// the cut save's scratch files are removed, and the journal is removed. When a file could not be
// put back the journal stays for the next start (and no save replaces it meanwhile). A journal
// that cannot be used is set aside as "<journal>.bad" (".bad2", ... never over another) and
// touches nothing.
RecoveryReport RecoverInterruptedSave(const CString& journal = SaveJournalPath());

}  // namespace kmodel
