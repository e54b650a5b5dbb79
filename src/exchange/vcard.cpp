/*
 * Reads the birthdays of an address book's vCards as yearly events. read_vcards walks the unfolded
 * lines, gathers name and birthday of the outermost card in a Card, and hands it to convert_card
 * when that card ends. Names go through character decoding, then splitting and unescaping, and
 * reach code page 437 only in the finished event. A card whose birthday cannot be used still gives
 * a conversion with its reason, while a fault in the nesting of cards refuses the whole text.
 */
#include "exchange/vcard.h"

#include <string>
#include <vector>

#include "exchange/calendar_text.h"
#include "exchange/content_line.h"
#include "platform/text.h"

namespace {
// A parameter with an empty name matches by value alone, because vCard 2.1 allows a bare
// QUOTED-PRINTABLE where later versions write a name before it.
bool has_param(const ContentLine& line, std::string_view name, std::string_view value) {
  for (const auto& [n, v] : line.params)
    if ((n == name || n.empty()) && same_letters(v, value)) return true;
  return false;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string quoted_printable(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Too close to the end both digits are -1, so a "=" without two hex digits after it is copied
    // unchanged. "=C3=A9" becomes the two bytes C3 A9.
    const int high = i + 2 < value.size() ? hex_digit(value[i + 1]) : -1;
    const int low = i + 2 < value.size() ? hex_digit(value[i + 2]) : -1;
    if (value[i] == '=' && high >= 0 && low >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += value[i];
    }
  }
  return out;
}

// The parts of a structured value, split at unescaped ";", each unescaped.
std::vector<std::string> text_parts(std::string_view value) {
  // Starting with one empty part keeps parts.back() valid and gives an empty value one part.
  // "a\;b;c" gives "a;b" and "c"; an escaped line end becomes a space, as the name must fit on one
  // line.
  std::vector<std::string> parts{""};
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      parts.back() += next == 'n' || next == 'N' ? ' ' : next;
    } else if (value[i] == ';') {
      parts.emplace_back();
    } else {
      parts.back() += value[i];
    }
  }
  return parts;
}

// The value's bytes as UTF-8: quoted-printable undone, and a character set that vCard 2.1 names
// other than UTF-8 read as such.
std::string decoded_value(const ContentLine& line) {
  // Quoted-printable comes off first, because the character set describes the bytes beneath it: in
  // Latin-1 "=E9" is first the byte E9 and only then "é" in UTF-8.
  std::string value = has_param(line, "ENCODING", "QUOTED-PRINTABLE") ? quoted_printable(line.value) : line.value;
  for (std::string_view single_byte : {"ISO-8859-1", "LATIN1", "WINDOWS-1252", "CP1252"})
    if (has_param(line, "CHARSET", single_byte)) return windows_1252_to_utf8(value);
  return value;
}

// Unescaped semicolons become single spaces and empty parts vanish: "Ann;;Doe" gives "Ann Doe".
std::string text_value_of(const ContentLine& line) {
  const std::string value = decoded_value(line);
  std::string text;
  for (const std::string& part : text_parts(value)) text += (text.empty() || part.empty() ? "" : " ") + part;
  return text;
}

// "Given Family" from N's "Family;Given;Additional;Prefix;Suffix".
std::string name_of_parts(const ContentLine& line) {
  const std::vector<std::string> parts = text_parts(decoded_value(line));
  std::string name;
  // Prefix, given, additional, family, suffix: "Doe;Ann;;Dr.;" gives "Dr. Ann Doe". Parts missing
  // at the end are skipped by the size check.
  for (std::size_t i : {std::size_t{3}, std::size_t{1}, std::size_t{2}, std::size_t{0}, std::size_t{4}})
    if (i < parts.size() && !parts[i].empty()) name += (name.empty() ? "" : " ") + parts[i];
  return name;
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The "MM-DD" of a birthday as address books write it: 1977-12-20, 19771220, --1220, --12-20, with a
// time after a "T" or not; nothing for anything else.
std::string month_and_day(std::string_view value) {
  value = value.substr(0, value.find_first_of("Tt"));
  std::string digits;
  // Each accepted form comes down to four digits: "1977-12-20" and "--12-20" both give "1220",
  // returned as "12-20". A form that fits no branch leaves digits empty and is turned away below.
  if (value.starts_with("--")) {
    value.remove_prefix(2);
    if (value.size() == 5 && value[2] == '-') digits = std::string(value.substr(0, 2)) + std::string(value.substr(3));
    else if (value.size() == 4) digits = std::string(value);
  } else if (value.size() == 10 && value[4] == '-' && value[7] == '-') {
    digits = std::string(value.substr(5, 2)) + std::string(value.substr(8, 2));
    if (!all_digits(value.substr(0, 4))) return "";
  } else if (value.size() == 8 && all_digits(value)) {
    digits = std::string(value.substr(4));
  }
  if (digits.size() != 4 || !all_digits(digits)) return "";
  const std::string month_day = digits.substr(0, 2) + "-" + digits.substr(2);
  // Four digits may still be no date, such as "1340". The year is gone by now, so 02-29 is
  // accepted whatever the year was.
  return is_event_line(month_day) ? month_day : "";
}

// The birthday is kept as a whole line because convert_card needs its parameters as well as its
// value.
struct Card {
  std::string formatted_name, parts_name;
  std::optional<ContentLine> birthday;
};

void convert_card(const Card& card, std::vector<Conversion>& out) {
  // A card without a birthday leaves no trace in the result, not even a reason.
  if (!card.birthday) return;
  Conversion c;
  const std::string name = card.formatted_name.empty() ? card.parts_name : card.formatted_name;
  c.name = name.empty() ? "a vCard" : "\"" + name + "\"";
  const std::string month_day = month_and_day(card.birthday->value);
  // Tested before the date, so a birthday declared as text is refused even when it reads like one.
  if (has_param(*card.birthday, "VALUE", "text")) {
    c.reason = "its birthday is a text, \"" + card.birthday->value + "\"";
  } else if (month_day.empty()) {
    c.reason = "its birthday \"" + card.birthday->value + "\" is no month and day";
  } else {
    Cp437Text text = utf8_to_cp437_line(name.empty() ? "Birthday" : name + "'s birthday");
    c.replaced = text.replaced;
    c.item = Item{ItemKind::event, month_day, "", {event_text_of(text.text)}};
  }
  out.push_back(std::move(c));
}
}  // namespace

bool looks_like_vcard(std::string_view text) {
  text = without_bom(text);
  // For a text of blanks alone find_first_not_of gives npos; min holds the cut to the text's size.
  text.remove_prefix(std::min(text.find_first_not_of(" \t\r\n"), text.size()));
  return same_letters(text.substr(0, 11), "BEGIN:VCARD");
}

ItemsRead read_vcards(std::string_view text) {
  ItemsRead read;
  if (!looks_like_vcard(text)) {
    read.fault = "it is not a vCard (no BEGIN:VCARD at its start)";
    return read;
  }
  int depth = 0;
  Card card;
  for (const std::string& raw : unfolded_lines(without_bom(text), true)) {
    if (raw.empty()) continue;
    const ContentLine line = content_line(raw);
    const bool card_line = same_letters(line.value, "VCARD");
    if (line.name == "BEGIN" && card_line) {
      // Only an outermost card starts afresh, so nothing of the card before it carries over. A
      // card nested in another raises the depth, and its name and birthday are ignored by the
      // depth tests below.
      if (depth++ == 0) card = Card{};
    } else if (line.name == "END" && card_line) {
      if (depth == 0) {
        read.fault = "END:VCARD without its BEGIN:VCARD";
        break;
      }
      if (--depth == 0) convert_card(card, read.conversions);
    } else if (depth == 0) {
      read.fault = "it holds lines outside a vCard";
      break;
    } else if (depth == 1 && line.name == "FN") {
      card.formatted_name = text_value_of(line);
    } else if (depth == 1 && line.name == "N") {
      card.parts_name = name_of_parts(line);
    } else if (depth == 1 && line.name == "BDAY") {
      card.birthday = line;
    }
  }
  if (read.fault.empty() && depth > 0) read.fault = "it ends before END:VCARD";
  // One fault drops the cards already converted too, so a caller gets either a fault or
  // conversions, not both.
  if (!read.fault.empty()) read.conversions.clear();
  return read;
}
