#pragma once
// The play lists of PC and timer schedule entries: sections "1".."599" of Sch_mp3_Cfg, each with
// "Count" and the full paths under "0".."Count-1". A number is free while its "Count" reads 0.
// An entry's List_Index names its own list; carrying an entry to another day carries a copy of
// its files under a new number, so that no two entries ever share one list.
#include <vector>

#include "console/config/ScheduleFireRecords.h"
#include "platform/base/CArray.h"
#include "platform/base/CString.h"

// Whether the entry plays a play list (a PC or a timer entry), by the entry or its type.
bool HasPlayList(const _scheduler_list2& entry);
bool HasPlayList(int type);
// Whether n is a play-list number (1..599).
bool IsPlayListNumber(int n);

// The first free number, -1 when all 599 are in use. With a week, a number that an entry of it
// names is not free either, whatever the file says.
int FindFreePlayList(const _week_schedule* week = nullptr);
// Whether an entry of the week other than entry `index` of weekday `day` names list n.
bool IsPlayListNamed(const _week_schedule& week, int n, int day = -1, int index = -1);
// The files of list n in play order (empty for a free or invalid number).
std::vector<CString> ReadPlayListFiles(int n);
// List n emptied and filled with the files, "Count" their number, in one write of the file;
// false when n is invalid or the file could not be written.
bool WritePlayListFiles(int n, const std::vector<CString>& files);
// List n marked free ("Count" 0; its path keys stay); nothing for an invalid number.
bool FreePlayList(int n);
// Every list 1..599 free and empty, the file rewritten whole.
bool FreeAllPlayLists();

// The files copied under the first free number; that number, or -1 when none is free or the
// file could not be written. An empty file list takes no number and gives 0 (no list).
int StorePlayListCopy(const std::vector<CString>& files);

// The part of a path after its last backslash: the name an entry shows for its first file.
CString PlayListFileName(const CString& path);
// The checked records of a file list, in list order.
std::vector<CString> CheckedFiles(const CArray<_mp3_list, _mp3_list>& list);
