#include "platform/console.h"

#include <algorithm>
#include <cstdio>

#include "platform/line_editor.h"
#include "platform/text.h"

namespace {
constexpr std::size_t max_entry_length = 255;
}  // namespace

Console::Console(Display& display, Keyboard& keyboard) : display_(display), keyboard_(keyboard) {}

void Console::clear() {
  // The blanks take the current colours, so the background must be chosen before clearing. They
  // never blink, even when the current colour does.
  grid_.fill(Cell{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_), false});
  row_ = 1;
  col_ = 1;
}

void Console::locate(int row, int col) {
  row_ = std::clamp(row, 1, screen_rows);
  col_ = std::clamp(col, 1, screen_columns);
}

void Console::colour(int fg, int bg) {
  // Blinking is read before the remainder drops it: 20 becomes colour 4, blinking. The added 16
  // brings negative numbers into range, so -1 becomes 15.
  blink_ = fg >= 16;
  fg_ = ((fg % 16) + 16) % 16;
  bg_ = ((bg % 16) + 16) % 16;
}

void Console::colour(int fg, int bg, int /*border*/) { colour(fg, bg); }

void Console::put(unsigned char ch) {
  grid_.at(row_, col_) = Cell{ch, static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_), blink_};
  // Remembers whether this character filled the last column and moved the cursor on, which
  // print_line must know.
  just_wrapped_ = ++col_ > screen_columns;
  if (just_wrapped_) new_line();
}

// The bottom row never scrolls the screen: output there stays on the last row.
void Console::new_line() {
  col_ = 1;
  if (row_ < screen_rows) ++row_;
}

void Console::print(std::string_view text) {
  for (char c : text) put(static_cast<unsigned char>(c));
}

void Console::print_line(std::string_view text) {
  print(text);
  // A text that ended exactly at column 80 has already wrapped; the line end adds no second row.
  if (text.empty() || !just_wrapped_) new_line();
}

void Console::print_number(double x) { print(number_text(x) + " "); }

void Console::print_number_line(double x) {
  print_number(x);
  new_line();
}

void Console::print_using_2d(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "  %2d ", n);
  print(buf);
}

void Console::tab(int col) {
  col = std::clamp(col, 1, screen_columns);
  // A column already passed is reached on the next row; the cursor does not move back over printed
  // text.
  if (col_ > col) new_line();
  col_ = col;
}

// Outside a line being edited a paste is one key of no code.
std::string Console::poll_key() {
  std::string key = keyboard_.poll_key();
  return keys::is_paste(key) ? keys::other : key;
}

std::string Console::wait_for_key() {
  for (;;) {
    present();
    keyboard_.wait_for_key(-1);
    std::string key = poll_key();
    if (!key.empty()) return key;
  }
}

namespace {
std::vector<std::string_view> pasted_lines(std::string_view key) {
  std::string_view text = keys::pasted_text(key);
  std::vector<std::string_view> lines;
  for (std::size_t end; (end = text.find(keys::paste_line_end)) != std::string_view::npos; text.remove_prefix(end + 1))
    lines.push_back(text.substr(0, end));
  lines.push_back(text);
  return lines;
}
}  // namespace

// The next key for a line being edited. A paste is taken as its characters typed one by one.
std::string Console::next_line_key() {
  for (;;) {
    if (!pasted_keys_.empty()) {
      std::string key = std::move(pasted_keys_.front());
      pasted_keys_.pop_front();
      return key;
    }
    display_.present(grid_, row_, col_, true);
    keyboard_.wait_for_key(-1);
    std::string key = keyboard_.poll_key();
    if (!keys::is_paste(key)) {
      if (key.empty()) continue;
      return key;
    }
    const std::vector<std::string_view> lines = pasted_lines(key);
    for (const char c : lines.front()) pasted_keys_.push_back(c == '\0' ? keys::unstorable : std::string(1, c));
    if (!paste_rest_ || lines.size() == 1) continue;
    // A field that takes the lines after the first: the first is entered as ENTER would.
    pasted_keys_.push_back(keys::enter);
    paste_rest_->assign(lines.begin() + 1, lines.end());
    for (std::string& line : *paste_rest_) std::replace(line.begin(), line.end(), '\0', '?');
  }
}

void Console::present() { display_.present(grid_, row_, col_, false); }

void Console::present_then_wait(double seconds) {
  present();
  // Only a positive time is passed on, because the blocking reads use -1 to wait for a key without
  // a limit.
  if (seconds > 0) keyboard_.wait_for_key(seconds);
}

void Console::present_then_pause(double seconds) {
  present();
  if (seconds > 0) keyboard_.pause(seconds);
}

void Console::place_cursor(int offset) {
  row_ = offset / screen_columns + 1;
  col_ = offset % screen_columns + 1;
}

// The text from the field's start, and what was under the field where the text has become shorter.
void Console::show_entry(const std::string& text, std::size_t cursor) {
  const Cell typed{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_), blink_};
  for (std::size_t i = 0; i < std::max(text.size(), entry_.shown); ++i) {
    place_cursor(entry_.offset + static_cast<int>(i));
    Cell& cell = grid_.at(row_, col_);
    if (i < text.size()) {
      cell = typed;
      cell.ch = static_cast<unsigned char>(text[i]);
    } else {
      cell = entry_.under[i];
    }
  }
  entry_.shown = text.size();
  place_cursor(entry_.offset + static_cast<int>(cursor));
}

// The field runs from the cursor on; the cell after its last character stays on the screen for the cursor.
std::string Console::edit_line(std::string_view text) {
  entry_ = {(row_ - 1) * screen_columns + (col_ - 1), {}, 0};
  const int cells_left = screen_rows * screen_columns - entry_.offset;
  const auto capacity = std::min<std::size_t>(max_entry_length, static_cast<std::size_t>(cells_left - 1));
  for (std::size_t i = 0; i < capacity; ++i) {
    place_cursor(entry_.offset + static_cast<int>(i));
    entry_.under.push_back(grid_.at(row_, col_));
  }
  LineEditor editor(capacity, text);
  for (;;) {
    show_entry(editor.text(), editor.cursor());
    const LineEditor::Outcome outcome = editor.press(next_line_key());
    if (outcome == LineEditor::Outcome::refused) {
      if (bell_) bell_();
      else display_.bell();
    }
    if (outcome != LineEditor::Outcome::entered) continue;
    place_cursor(entry_.offset + static_cast<int>(editor.text().size()));
    return editor.text();
  }
}

void Console::erase_entry() { show_entry({}, 0); }

std::string Console::input_line(std::string_view prompt) { return input_line(prompt, {}); }

std::string Console::input_line(std::string_view prompt, std::string_view text) {
  print(prompt);
  std::string line = edit_line(text);
  new_line();
  return line;
}

std::string Console::input_line(std::string_view prompt, std::string_view text, std::vector<std::string>& more) {
  more.clear();
  paste_rest_ = &more;
  std::string line = input_line(prompt, text);
  paste_rest_ = nullptr;
  return line;
}

// Item entry asks again, after "Redo from start", until the line holds one acceptable item.
std::string Console::input_item(std::string_view prompt, bool number) {
  for (;;) {
    print(prompt);
    print("? ");
    const std::string line = edit_line();
    new_line();
    ItemParse parsed = parse_item(line);
    // The number test comes before the item is returned, so input_number converts only an item
    // that passed it.
    if (parsed.ok && (!number || item_is_number(parsed.item))) return parsed.item;
    print_line("Redo from start");
  }
}

std::string Console::input_text(std::string_view prompt) { return input_item(prompt, false); }

double Console::input_number(std::string_view prompt) { return text_value(input_item(prompt, true)); }

void print_lines_at(Console& console, std::initializer_list<PlacedText> texts) {
  for (const PlacedText& t : texts) console.print_line_at(t.row, t.col, t.text);
}
