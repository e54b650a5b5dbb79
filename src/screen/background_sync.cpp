#include "screen/background_sync.h"

#include "platform/text.h"

void start_sync_when_due(const ProgramState& state, Shell& shell, std::string_view minute) {
  if (state.sync_minutes <= 0) return;
  const int minute_of_day = state.clock_hour * 60 + static_cast<int>(text_value(minute));
  if (minute_of_day % state.sync_minutes == 0) shell.start_sync();
}
