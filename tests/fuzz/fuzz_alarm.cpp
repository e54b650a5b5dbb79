// alrm.dat as the alarm stage reads it; what it reads must survive being written back.
#include "fuzz_support.h"
#include "state/data_files.h"

namespace {
// Compares the fields one by one, so a failed round trip means that one of these four changed.
bool same(const AlarmRecord& a, const AlarmRecord& b) {
  return a.alarm_date == b.alarm_date && a.alarm_time == b.alarm_time && a.alarm_message == b.alarm_message &&
         a.alarm_state == b.alarm_state;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TestPlatform& t = fuzz_platform();
  serve_file(alarm_file, data, size);
  ProgramState state;
  load_alarm(state, t.files);
  const AlarmRecord& alarm = state.alarm;
  FUZZ_REQUIRE(alarm.alarm_state != AlarmState::disabled);
  // A time is either missing or exactly hh:mm:35, as in 07:30:35.
  FUZZ_REQUIRE(alarm.alarm_time.empty() || (alarm.alarm_time.size() == 8 && alarm.alarm_time.ends_with(":35")));
  // With neither a date nor a state there is no record to write back.
  if (alarm.alarm_date.empty() && alarm.alarm_state == AlarmState::none) return 0;

  FUZZ_REQUIRE(write_alarm_record(alarm, t.files));
  // A fresh state, so nothing left from the first load can make the comparison pass.
  ProgramState reread;
  load_alarm(reread, t.files);
  FUZZ_REQUIRE(same(reread.alarm, alarm));
  return 0;
}
