#pragma once

// The utilities layer: the countdown timer, the calculator and the phone dialer that the utilities
// menu opens. Each is a stage that returns the next one. It may use dialogue/ for its boxes, screen/
// for its tunes and the failure report, state/ and platform/.
#include "utilities/calculator.h"
#include "utilities/countdown_timer.h"
#include "utilities/phone_dialer.h"
