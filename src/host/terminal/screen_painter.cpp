/*
 * Turns a grid of cells into the bytes that bring a terminal window from what it shows now to that
 * grid, by keeping a model of the window in view_ and sending the differences. reset sets the
 * window size, the centring offsets and the shown part, which painting relies on. paint has draw
 * collect changed spans, group them by colour and write them; for a larger update it also tries
 * starting from an erased screen and returns the shorter output. The helpers update view_ as they
 * append, so returned strings must reach the terminal whole and in order. Grid positions count
 * from 1, window positions from 0.
 */
#include "host/terminal/screen_painter.h"

#include <algorithm>
#include <map>

#include "platform/cp437.h"

namespace {
int known_index(int row, int col) { return (row - 1) * screen_columns + (col - 1); }
bool is_blank(const Cell& cell) { return cell.ch == ' '; }
// Packs a look into an index from 0 to 1023: four bits of foreground, four of background, then
// blink, then blank. Foreground 7 on background 1, steady and blank, gives 7 * 16 + 1 = 113, then
// 226, then 453.
std::size_t look_index(int fg, int bg, bool blink, bool blank) {
  const std::size_t colours = static_cast<std::size_t>(fg & 15) * 16 + static_cast<std::size_t>(bg & 15);
  return (colours * 2 + (blink ? 1 : 0)) * 2 + (blank ? 1 : 0);
}
// Nothing is drawn below row 23, so a window of 24 lines shows the whole screen but its empty last row.
constexpr WindowSize whole_screen_size{screen_rows - 1, screen_columns};
}  // namespace

WindowSize needed_size(const ScreenGrid& grid, ScreenExtent extent, int cursor_row, int cursor_col,
                       bool cursor_visible) {
  if (extent == ScreenExtent::whole_screen) return whole_screen_size;
  WindowSize needed = cursor_visible ? WindowSize{cursor_row, cursor_col} : WindowSize{};
  for (int row = 1; row <= screen_rows; ++row) {
    for (int col = screen_columns; col >= 1; --col) {
      // A blank counts as empty whatever its background. With text only in row 3, up to column 40,
      // and a visible cursor at row 5, column 2, the result is 5 lines by 40 columns.
      if (is_blank(grid.at(row, col))) continue;
      needed = {std::max(needed.lines, row), std::max(needed.columns, col)};
      break;
    }
  }
  return needed;
}

ScreenPainter::ScreenPainter(TerminalStrings strings, ColourMode mode) : strings_(std::move(strings)), mode_(mode) {
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 16; ++bg) {
      for (const bool blink : {false, true}) {
        const Pen pen = pen_for(mode_, fg, bg, blink);
        keys_[look_index(fg, bg, blink, false)] = Key{pen, false};
        // A blank shows no foreground, bold or blink, so these are dropped from its key; blanks
        // that differ only in them compare equal and cause no output.
        keys_[look_index(fg, bg, blink, true)] = Key{Pen{-1, pen.bg, false, false, pen.reverse}, true};
      }
    }
  }
}

void ScreenPainter::reset(int lines, int columns) {
  lines_ = lines;
  columns_ = columns;
  // Centres the screen; a window smaller than the screen gets offset 0 and shows its top left
  // part. With 25 screen rows, 31 lines give a top offset of 3.
  top_ = std::max(0, (lines - screen_rows) / 2);
  left_ = std::max(0, (columns - screen_columns) / 2);
  shown_rows_ = std::clamp(lines - top_, 0, screen_rows);
  shown_columns_ = std::clamp(columns - left_, 0, screen_columns);
  // The old model does not hold for a new size, so everything known about the window is dropped.
  view_ = View{};
}

const ScreenPainter::Key& ScreenPainter::key_of(const Cell& cell) const {
  return keys_[look_index(cell.fg, cell.bg, cell.blink, is_blank(cell))];
}

bool ScreenPainter::looks_same(const Cell& shown, const Cell& wanted) const {
  if (is_blank(shown) != is_blank(wanted)) return false;
  return is_blank(wanted) ? key_of(shown) == key_of(wanted) : shown == wanted;
}

void ScreenPainter::clear_all(std::string& out) {
  // The reset comes before the clear because some terminals erase with the current background.
  out += strings_.reset;
  out += strings_.clear;
  view_.pen = Pen{};
  view_.pen_known = true;
  view_.cursor_row = view_.cursor_col = 0;
  view_.known.fill(false);
  view_.cleared = true;
}

void ScreenPainter::set_cursor_visible(bool visible, std::string& out) {
  const int state = visible ? 1 : 0;
  if (state == view_.cursor_shown) return;
  out += visible ? strings_.show_cursor : strings_.hide_cursor;
  view_.cursor_shown = state;
}

// Whether the shown part of a row is known to look as it is in the grid already, by its bytes.
bool ScreenPainter::row_unchanged(const ScreenGrid& grid, int row) const {
  const auto first = view_.known.begin() + known_index(row, 1);
  // One unknown cell is enough to rule out the shortcut. A false result is harmless: collect_spans
  // then compares cell by cell and may still find nothing to draw.
  if (!std::all_of(first, first + shown_columns_, [](bool known) { return known; })) return false;
  if (shown_columns_ == screen_columns) return grid.same_row(view_.cells, row);
  return std::equal(&grid.at(row, 1), &grid.at(row, 1) + shown_columns_, &view_.cells.at(row, 1));
}

// Cells of one row that look different, in runs of one key; unchanged cells between two changes of a
// run are written again when that is shorter than moving the cursor over them.
void ScreenPainter::collect_spans(const ScreenGrid& grid, int row, std::vector<Span>& spans) const {
  if (row_unchanged(grid, row)) return;
  std::array<const Key*, screen_columns + 1> keys{};
  for (int col = 1; col <= shown_columns_; ++col) keys[static_cast<std::size_t>(col)] = &key_of(grid.at(row, col));
  const auto changed = [&](int col) {
    return !view_.known[static_cast<std::size_t>(known_index(row, col))] ||
           !looks_same(view_.cells.at(row, col), grid.at(row, col));
  };
  int col = 1;
  while (col <= shown_columns_) {
    // The run's key may start as that of a blank, open to any foreground; the first text cell
    // fixes it, and text in another pen ends the run. The cell that ends a run starts the next
    // one, so the outer loop moves on each time.
    Key key = *keys[static_cast<std::size_t>(col)];
    Span span{row, 0, 0, key};
    int gap_bytes = 0;
    for (; col <= shown_columns_; ++col) {
      const Key& next = *keys[static_cast<std::size_t>(col)];
      if (next.pen.bg != key.pen.bg || next.pen.reverse != key.pen.reverse) break;
      if (!next.any_fg) {
        if (!key.any_fg && next.pen != key.pen) break;
        key = next;
      }
      if (!changed(col)) {
        if (span.first) gap_bytes += static_cast<int>(cp437_char_utf8(grid.at(row, col).ch).size());
        continue;
      }
      // An unchanged gap of 3 bytes is rewritten where a cursor move takes 6, while one of 7 bytes
      // closes the span here and starts another at this column.
      if (gap_bytes > 0 && gap_bytes > static_cast<int>(strings_.move(top_ + row - 1, left_ + col - 1).size())) {
        span.key = key;
        spans.push_back(span);
        span.first = 0;
      }
      if (!span.first) span.first = col;
      // The end is one past the last changed cell, so unchanged cells at the tail of a run are not
      // written.
      span.end = col + 1;
      gap_bytes = 0;
    }
    if (span.first) {
      span.key = key;
      spans.push_back(span);
    }
  }
}

void ScreenPainter::set_pen(const Key& key, std::string& out) {
  const Pen& want = key.pen;
  Pen& pen = view_.pen;
  // Under blanks the foreground, bold and blink are left as they are, which saves switching them
  // off and on again around spaces.
  const bool attributes_matter = !key.any_fg;
  // Only a reset takes an attribute off, or a colour back to the terminal's default.
  const bool extra =
      (attributes_matter && ((pen.bold && !want.bold) || (pen.blink && !want.blink) || (want.fg < 0 && pen.fg >= 0))) ||
      (pen.reverse && !want.reverse) || (want.bg < 0 && pen.bg >= 0);
  // A reset takes off everything, so it must precede the settings below, which then add back what
  // is wanted. Going from foreground 7 on background 1 to 7 on the default background sends the
  // reset and then foreground 7 again.
  if (!view_.pen_known || extra) {
    out += strings_.reset;
    pen = Pen{};
    view_.pen_known = true;
  }
  if (attributes_matter && want.bold && !pen.bold) out += strings_.bold, pen.bold = true;
  if (attributes_matter && want.blink && !pen.blink) out += strings_.blink, pen.blink = true;
  if (want.reverse && !pen.reverse) out += strings_.reverse, pen.reverse = true;
  if (want.bg >= 0 && want.bg != pen.bg) out += strings_.background(want.bg), pen.bg = want.bg;
  if (attributes_matter && want.fg >= 0 && want.fg != pen.fg) out += strings_.foreground(want.fg), pen.fg = want.fg;
}

void ScreenPainter::move_to(int row, int col, std::string& out) {
  if (view_.cursor_row == row && view_.cursor_col == col) return;
  // On a terminal that wraps late, a cursor just past the right margin goes to the start of the
  // next row by itself when the next character is written, so no move is sent.
  const bool wrapped = strings_.wraps_late && col == 0 && view_.cursor_row == row - 1 && view_.cursor_col == columns_;
  if (!wrapped) out += strings_.move(row, col);
  view_.cursor_row = row;
  view_.cursor_col = col;
}

void ScreenPainter::write_cells(const ScreenGrid& grid, const Span& span, std::string& out) {
  const int row = top_ + span.row - 1;
  int end = span.end;
  // Where the bottom right cell would scroll the screen, it is left as it is.
  if (strings_.corner_scrolls && row == lines_ - 1 && left_ + end - 1 == columns_) --end;
  // A span of the corner cell alone ends up empty here; that cell is not recorded as shown.
  if (end <= span.first) return;
  move_to(row, left_ + span.first - 1, out);
  for (int col = span.first; col < end; ++col) {
    const Cell& cell = grid.at(span.row, col);
    out += cp437_char_utf8(cell.ch);
    view_.cells.at(span.row, col) = cell;
    view_.known[static_cast<std::size_t>(known_index(span.row, col))] = true;
  }
  view_.cursor_col = left_ + end - 1;
  // Without late wrapping the position after the last column is not certain, and -1 makes the next
  // move_to send a real move.
  if (view_.cursor_col == columns_ && !strings_.wraps_late) view_.cursor_row = view_.cursor_col = -1;
}

void ScreenPainter::draw(const ScreenGrid& grid, int cursor_row, int cursor_col, bool cursor_visible,
                         std::string& out) {
  std::vector<Span> spans;
  for (int row = 1; row <= shown_rows_; ++row) collect_spans(grid, row, spans);
  if (!spans.empty()) set_cursor_visible(false, out);
  // Each colour is set once: its spans are written together, the colour already set first, then the
  // colours of most spans.
  // Blanks take the foreground of text on the same background, so that the background is set once.
  std::map<int, std::vector<const Span*>> by_key;
  std::vector<Key> keys;
  // Text keys are gathered before any blank is placed, so a blank span finds its text colour even
  // when that text comes further down the screen.
  for (const Span& span : spans) {
    if (!span.key.any_fg && std::find(keys.begin(), keys.end(), span.key) == keys.end()) keys.push_back(span.key);
  }
  for (const Span& span : spans) {
    auto found = std::find_if(keys.begin(), keys.end(), [&](const Key& key) {
      return key == span.key ||
             (span.key.any_fg && key.pen.bg == span.key.pen.bg && key.pen.reverse == span.key.pen.reverse);
    });
    const int index = static_cast<int>(found - keys.begin());
    if (found == keys.end()) keys.push_back(span.key);
    // The lists point into spans, which must not grow from here on.
    by_key[index].push_back(&span);
  }
  std::vector<int> order;
  order.reserve(by_key.size());
  for (const auto& [index, list] : by_key) order.push_back(index);
  const Pen& pen = view_.pen;
  const auto current = [&](int index) {
    const Key& key = keys[static_cast<std::size_t>(index)];
    return view_.pen_known && key.pen.bg == pen.bg && key.pen.reverse == pen.reverse && (key.any_fg || key.pen == pen);
  };
  // The sort is finished before set_pen changes the pen that current compares with. Equal counts
  // keep the order in which the keys were found.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (current(a) != current(b)) return current(a);
    return by_key[a].size() > by_key[b].size();
  });
  for (int index : order) {
    set_pen(keys[static_cast<std::size_t>(index)], out);
    for (const Span* span : by_key[index]) write_cells(grid, *span, out);
  }
  if (cursor_visible) {
    // The cursor is held inside the shown part. The inner max keeps the upper bound at 1 or more,
    // as std::clamp requires, when no row or column is shown.
    move_to(top_ + std::clamp(cursor_row, 1, std::max(1, shown_rows_)) - 1,
            left_ + std::clamp(cursor_col, 1, std::max(1, shown_columns_)) - 1, out);
  }
  set_cursor_visible(cursor_visible, out);
}

// The blank of the grid's commonest background among those an erase can give: any background set on a
// terminal with back_color_erase, only the default one elsewhere; reverse video never.
const Cell* ScreenPainter::commonest_erasable_blank(const ScreenGrid& grid) const {
  if (covers_terminal() ? strings_.clear.empty() : strings_.erase_line.empty()) return nullptr;
  std::array<int, 257> counts{};  // by pen background, the default first
  std::array<const Cell*, 257> samples{};
  for (int row = 1; row <= shown_rows_; ++row) {
    for (int col = 1; col <= shown_columns_; ++col) {
      const Cell& cell = grid.at(row, col);
      if (!is_blank(cell)) continue;
      const Pen& pen = key_of(cell).pen;
      if (pen.reverse || (pen.bg >= 0 && !strings_.background_erase)) continue;
      const std::size_t index = pen.bg < 0 ? 0 : static_cast<std::size_t>(pen.bg) + 1;  // 0: the default
      if (counts[index]++ == 0) samples[index] = &cell;
    }
  }
  // If no blank qualifies, all counts are 0, the first entry is chosen and its sample is null,
  // which tells paint not to try an erase. A tie goes to the lower index, so the default
  // background comes first.
  return samples[static_cast<std::size_t>(std::max_element(counts.begin(), counts.end()) - counts.begin())];
}

// Every cell of the screen becomes that blank; the surround stays blank in the default colours.
void ScreenPainter::erase_to(const Cell& blank, std::string& out) {
  const Key key = key_of(blank);
  if (covers_terminal()) {
    // The pen is set before the clear so that the erase fills with the blank's background.
    set_pen(key, out);
    out += strings_.clear;
    view_.cursor_row = view_.cursor_col = 0;
  } else {
    if (!view_.cleared) clear_all(out);
    set_pen(key, out);
    for (int row = 0; row < shown_rows_; ++row) {
      move_to(top_ + row, left_, out);
      out += strings_.erase_line;
    }
    // Erasing each line also coloured the margin right of the screen, so that part is erased again
    // in the default background.
    if (left_ + shown_columns_ < columns_ && key.pen.bg >= 0) {
      set_pen(Key{Pen{}, true}, out);
      for (int row = 0; row < shown_rows_; ++row) {
        move_to(top_ + row, left_ + shown_columns_, out);
        out += strings_.erase_line;
      }
    }
  }
  view_.cells.fill(blank);
  view_.known.fill(true);
  view_.cleared = true;
}

std::string ScreenPainter::paint(const ScreenGrid& grid, int cursor_row, int cursor_col, bool cursor_visible) {
  // Both attempts must start from the same model, so it is kept before anything is appended.
  const View before = view_;
  std::string out;
  if (!view_.cleared) clear_all(out);
  draw(grid, cursor_row, cursor_col, cursor_visible, out);
  // An update of a line or less is never shorter as an erase and a redraw.
  if (out.size() <= static_cast<std::size_t>(screen_columns)) return out;
  const Cell* blank = commonest_erasable_blank(grid);
  if (!blank) return out;
  const View drawn = view_;
  // view_ has to match the string that is returned: it is rewound for the second attempt, left as
  // that attempt made it if the erase wins, and put back to the first result otherwise, also on a
  // tie.
  view_ = before;
  std::string erased;
  erase_to(*blank, erased);
  draw(grid, cursor_row, cursor_col, cursor_visible, erased);
  if (erased.size() < out.size()) return erased;
  view_ = drawn;
  return out;
}

std::string ScreenPainter::notice(const std::vector<std::string>& lines) {
  std::string out;
  clear_all(out);
  for (int row = 0; row < std::min(lines_, static_cast<int>(lines.size())); ++row) {
    const bool corner = strings_.corner_scrolls && row == lines_ - 1;
    const auto width = static_cast<std::size_t>(std::max(0, corner ? columns_ - 1 : columns_));
    move_to(row, 0, out);
    out += lines[static_cast<std::size_t>(row)].substr(0, width);
    // The text is not tracked in the model, so the cursor position counts as unknown and the next
    // line gets its own move.
    view_.cursor_row = view_.cursor_col = -1;
  }
  set_cursor_visible(false, out);
  view_.cursor_row = view_.cursor_col = -1;
  // The screen is painted whole once the window is large enough.
  view_.cleared = false;
  return out;
}

// Puts attributes and cursor back without clearing the window, then forgets the model, since
// others may write to the terminal before the next paint.
std::string ScreenPainter::hand_back() {
  std::string out = strings_.reset + strings_.show_cursor;
  reset(lines_, columns_);
  return out;
}
