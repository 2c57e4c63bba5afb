#pragma once
// The journal of a save that replaces several files. Before the first file is replaced, the
// bytes every file of the save has (or that it is missing) go into one journal file beside the
// configuration, written whole; the journal is removed once every file is written. A journal
// found at start-up belongs to a save that was cut off half-way (the program killed, the PC
// switched off): its files get their old bytes back, so that the installation holds the whole
// old set of files and never a new layout with old lists, and only then is the model loaded.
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

// "Save_Journal.jnl" in the folder of System_Cfg as g_INIManager names it (the installation's
// INI folder); without that path, in the folder of `fallback`.
CString SaveJournalPath(const CString& fallback = CString());

// Writes the journal whole (under another name, renamed over): false when it cannot be written.
bool WriteSaveJournal(const CString& journal, const std::vector<JournalEntry>& entries);
// The entries of a journal file; nullopt when it is missing or not a whole journal.
std::optional<std::vector<JournalEntry>> ReadSaveJournal(const CString& journal);

// Undoes a save that was cut off: every file of a journal left at `journal` gets its old bytes
// back (a file that was missing is removed), each named in the logs, and the journal is removed.
// False when a file could not be put back: the journal then stays for the next start. A journal
// that cannot be read is set aside as "<journal>.bad" with a log line and touches nothing.
bool RecoverInterruptedSave(const CString& journal = SaveJournalPath());

}  // namespace kmodel
