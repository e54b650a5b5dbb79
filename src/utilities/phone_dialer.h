#pragma once
#include <cstddef>

#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

// The number goes to the modem as typed after "ATDT", so it may hold only what a modem dials: digits,
// * # A-D , W P T ! @ (in either case), and the blanks, hyphens and brackets a modem passes over; and
// at most the 40 characters every modem takes. Anything else (a ";" above all, after which a modem reads
// commands) is refused with "Invalid entry; retry..." and the reason under it.
Stage run_phone_dialer(ProgramState& state, Platform& platform);

inline constexpr std::size_t longest_dial_number = 40;
