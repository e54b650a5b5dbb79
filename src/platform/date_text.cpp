/*
 * Cuts date fields by position without validating them: 1-5-1994 yields month field "1-" and day
 * field "-1".
 */
#include "platform/date_text.h"

#include <algorithm>

#include "platform/text.h"

std::string_view DateText::month_field() const { return text_part(text_, 1, 2); }

std::string_view DateText::day_field() const { return text_part(text_, 4, 2); }

std::string_view DateText::month_and_day() const { return text_part(text_, 1, 5); }

std::string_view DateText::year_field() const {
  // Taking substr of the string itself would make a temporary, leaving the returned view dangling.
  const std::string_view text = text_;
  return text.substr(text.size() - std::min<std::size_t>(text.size(), 4));
}

double DateText::month_value() const { return text_value(month_field()); }

double DateText::day_value() const { return text_value(day_field()); }

double DateText::year_value() const { return text_value(year_field()); }
