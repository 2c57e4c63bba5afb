/*
 * Stateless lookups and text helpers whose results go into the caller's own buffer or string,
 * except the file name, which is returned by value.
 */
#include "console/config/SharedFunctions.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/net/net.h"

namespace {

struct ScheduleText {
  const wchar_t* english;
  const wchar_t* korean;
};

// The number of the first row; a text's number is this plus its row, so a row inserted or moved
// renumbers those after it.
constexpr int kFirstScheduleText = 182;
constexpr ScheduleText kScheduleTexts[] = {
    {L"Schedule loading is not available during schedule broadcast. Wait until the broadcast is finished.",
     L"스케줄 방송중에는 스케줄을 불러올 수 없습니다.\r\n방송 종료 후 시도해 주시기 바랍니다."},
    {L"Note that the end time is not automatically set if you schedule in Trell type.",
     L"Trell 타입으로 스케줄 등록 시 종료시간이 자동으로 설정되지 않으니 유의 하시기 바랍니다."},
    {L"The source file does not exist in the path. Delete all from the schedule list.",
     L"음원파일이 경로에 존재하지 않습니다.\r\n스케줄리스트에서 모두 삭제하여 주시기 바랍니다."},
    {L"Arbitrary copying/editing the scheduler file itself can cause system malfunctions, so be sure to use the "
     L"scheduler program to make a schedule.",
     L"스케줄러의 설정파일을 임의로 복사/편집을 한 경우에는 오동작을 할 수 있으므로 반드시 스케줄러 프로그램을 "
     L"사용해서 설정해 주시기 바랍니다."},
    {L"Please stop the broadcast.", L"방송을 종료해 주세요."},
    {L"Duplicate value(s) exist.", L"중복되는 값(들)이 있습니다."},
    {L"By priority, the chime play limiting.", L"다른 우선순위 방송으로 인해 차임재생이 불가능합니다."},
};

}  // namespace

void GetLocalIPAddress(char* buf) {
  if (!buf) return;
  std::string address = knet::LocalIPv4Address();
  if (address.size() > 15) address.clear();
  std::memcpy(buf, address.c_str(), address.size() + 1);
}

CString& GetScheduleMessage(int number, CString& out, BOOL bEnglish) {
  out.Empty();
  // 182 gives row 0 and 188 row 6; 181 gives -1 and leaves out empty.
  int i = number - kFirstScheduleText;
  if (i >= 0 && i < static_cast<int>(std::size(kScheduleTexts))) {
    out = bEnglish ? kScheduleTexts[i].english : kScheduleTexts[i].korean;
  }
  return out;
}

CString& GetScheduleSourceTypeName(int type, CString& out) {
  switch (type) {
    case 0: out = L"PC"; break;
    case 80: out = L"Timer"; break;
    case 99: out = L"TTS"; break;
    default: out = L"Trell"; break;
  }
  return out;
}

CString PathFileName(const CString& path) {
  // ReverseFind gives -1 for an absent separator, so the larger index is the last separator of
  // either kind: "a\b/c" gives 3 and "c", "a/" the empty text.
  const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  return slash < 0 ? path : path.Mid(slash + 1);
}
