/*
 * Builds the terminal output that turns what the display last showed into the wanted grid, writing
 * mainly the cells that look different. paint collects changed runs, groups them by colour and
 * writes them through set_pen, move_to and write_cells, which append to the output and record the
 * pen, cursor and cells it leaves behind. Those records hold only if the returned strings reach
 * the terminal complete and in order; reset discards them.
 */
#include "platform/screen_painter.h"

#include <algorithm>
#include <map>

#include "platform/cp437.h"

namespace {
int known_index(int row, int col) { return (row - 1) * screen_columns + (col - 1); }
bool is_blank(const Cell& cell) { return cell.ch == ' '; }
}  // namespace

ScreenPainter::ScreenPainter(TerminalStrings strings, ColourMode mode) : strings_(std::move(strings)), mode_(mode) {}

void ScreenPainter::reset(int lines, int columns) {
  lines_ = lines;
  columns_ = columns;
  // Centres the grid: 31 lines leave 3 above it, and a window smaller than the grid gives 0.
  top_ = std::max(0, (lines - screen_rows) / 2);
  left_ = std::max(0, (columns - screen_columns) / 2);
  cleared_ = false;
  known_.fill(false);
  pen_known_ = false;
  // -1 matches no real position or visibility, so the next move and cursor state are sent in full.
  cursor_row_ = cursor_col_ = -1;
  cursor_shown_ = -1;
}

ScreenPainter::Key ScreenPainter::key_of(const Cell& cell) const {
  Key key{pen_for(mode_, cell.fg, cell.bg, cell.blink), is_blank(cell)};
  // A blank shows no foreground, so its colour, bold and blink are dropped; reverse stays because
  // it alters how a blank looks.
  if (key.any_fg) key.pen = Pen{-1, key.pen.bg, false, false, key.pen.reverse};
  return key;
}

bool ScreenPainter::looks_same(const Cell& shown, const Cell& wanted) const {
  if (is_blank(shown) != is_blank(wanted)) return false;
  // Blanks that differ only in foreground count as the same and are not sent again.
  return is_blank(wanted) ? key_of(shown) == key_of(wanted) : shown == wanted;
}

void ScreenPainter::clear_all(std::string& out) {
  // The attributes go first, since many terminals clear with the current background colour.
  out += strings_.reset;
  out += strings_.clear;
  pen_ = Pen{};
  pen_known_ = true;
  cursor_row_ = cursor_col_ = 0;
  known_.fill(false);
  cleared_ = true;
}

void ScreenPainter::set_cursor_visible(bool visible, std::string& out) {
  const int state = visible ? 1 : 0;
  if (state == cursor_shown_) return;
  out += visible ? strings_.show_cursor : strings_.hide_cursor;
  cursor_shown_ = state;
}

// Cells of one row that look different, in runs of one key; unchanged cells between two changes of a
// run are written again when that is shorter than moving the cursor over them.
void ScreenPainter::collect_spans(const ScreenGrid& grid, int row, std::vector<Span>& spans) const {
  const auto changed = [&](int col) {
    // shown_ means nothing for a cell not yet written, so known_ is asked first.
    return !known_[static_cast<std::size_t>(known_index(row, col))] || !looks_same(shown_.at(row, col), grid.at(row, col));
  };
  int col = 1;
  while (col <= screen_columns) {
    Key key = key_of(grid.at(row, col));
    // Columns count from 1, so a first of 0 means that no changed cell has been found yet; end is
    // one past the last changed cell.
    Span span{row, 0, 0, key};
    int gap_bytes = 0;
    for (; col <= screen_columns; ++col) {
      const Key next = key_of(grid.at(row, col));
      // The column is not advanced on a break, so the next run starts at this very cell.
      if (next.pen.bg != key.pen.bg || next.pen.reverse != key.pen.reverse) break;
      if (!next.any_fg) {
        if (!key.any_fg && next.pen != key.pen) break;
        // A run that began with blanks takes the pen of its first text cell; later blanks fit in
        // whatever their own foreground.
        key = next;
      }
      if (!changed(col)) {
        if (span.first) gap_bytes += static_cast<int>(cp437_to_utf8(std::string(1, static_cast<char>(grid.at(row, col).ch))).size());
        continue;
      }
      // Three unchanged ASCII letters cost 3 bytes, so with a move of 7 bytes they are written
      // again; a gap of 8 ends the span and a new one starts here.
      if (span.first && gap_bytes > static_cast<int>(strings_.move(top_ + row - 1, left_ + col - 1).size())) {
        span.key = key;
        spans.push_back(span);
        span.first = 0;
      }
      if (!span.first) span.first = col;
      span.end = col + 1;
      gap_bytes = 0;
    }
    // Unchanged cells after the last change are left out, as end was not moved past them.
    if (span.first) {
      span.key = key;
      spans.push_back(span);
    }
  }
}

void ScreenPainter::set_pen(const Key& key, std::string& out) {
  const Pen& want = key.pen;
  const bool attributes_matter = !key.any_fg;
  // Bold, blink and reverse are switched off only by a full reset, which also loses the colours;
  // pen_ is emptied with it so that the colours are sent again. Leftover bold or blink does not
  // matter under blanks.
  const bool extra = (attributes_matter && ((pen_.bold && !want.bold) || (pen_.blink && !want.blink))) ||
                     (pen_.reverse && !want.reverse);
  if (!pen_known_ || extra) {
    out += strings_.reset;
    pen_ = Pen{};
    pen_known_ = true;
  }
  if (attributes_matter && want.bold && !pen_.bold) out += strings_.bold, pen_.bold = true;
  if (attributes_matter && want.blink && !pen_.blink) out += strings_.blink, pen_.blink = true;
  if (want.reverse && !pen_.reverse) out += strings_.reverse, pen_.reverse = true;
  if (want.bg >= 0 && want.bg != pen_.bg) out += strings_.background(want.bg), pen_.bg = want.bg;
  if (attributes_matter && want.fg >= 0 && want.fg != pen_.fg) out += strings_.foreground(want.fg), pen_.fg = want.fg;
}

void ScreenPainter::move_to(int row, int col, std::string& out) {
  if (cursor_row_ == row && cursor_col_ == col) return;
  // On a terminal that wraps late, the cursor waits past the last column and the next character
  // wraps by itself, so no move is needed from there to the start of the following line.
  if (strings_.wraps_late && col == 0 && cursor_row_ == row - 1 && cursor_col_ == columns_) {
    cursor_row_ = row;
    cursor_col_ = col;
    return;
  }
  out += strings_.move(row, col);
  cursor_row_ = row;
  cursor_col_ = col;
}

void ScreenPainter::write_cells(const ScreenGrid& grid, const Span& span, std::string& out) {
  const int row = top_ + span.row - 1;
  int end = span.end;
  // Where the bottom right cell would scroll the screen, it is left as it is.
  if (strings_.corner_scrolls && row == lines_ - 1 && left_ + end - 1 == columns_) --end;
  if (end <= span.first) return;
  move_to(row, left_ + span.first - 1, out);
  for (int col = span.first; col < end; ++col) {
    const Cell& cell = grid.at(span.row, col);
    out += cp437_to_utf8(std::string(1, static_cast<char>(cell.ch)));
    shown_.at(span.row, col) = cell;
    known_[static_cast<std::size_t>(known_index(span.row, col))] = true;
  }
  cursor_col_ = left_ + end - 1;
  // Without late wrapping the position after the last column is uncertain; forgetting it forces
  // the next move to be sent.
  if (cursor_col_ == columns_ && !strings_.wraps_late) cursor_row_ = cursor_col_ = -1;
}

std::string ScreenPainter::paint(const ScreenGrid& grid, int cursor_row, int cursor_col, bool cursor_visible) {
  std::string out;
  if (!cleared_) clear_all(out);
  std::vector<Span> spans;
  for (int row = 1; row <= screen_rows; ++row) collect_spans(grid, row, spans);
  // Hidden first, so that the cursor is not seen jumping between spans.
  if (!spans.empty()) set_cursor_visible(false, out);
  // Each colour is set once: its spans are written together, the colour already set first, then the
  // colours of most spans.
  // Blanks take the foreground of text on the same background, so that the background is set once.
  std::map<int, std::vector<const Span*>> by_key;
  std::vector<Key> keys;
  for (const Span& span : spans) {
    // Text pens are gathered before any span is assigned, so that a blank span finds a matching
    // one even if the text comes later on the screen.
    if (!span.key.any_fg && std::find(keys.begin(), keys.end(), span.key) == keys.end()) keys.push_back(span.key);
  }
  for (const Span& span : spans) {
    auto found = std::find_if(keys.begin(), keys.end(), [&](const Key& key) {
      return key == span.key ||
             (span.key.any_fg && key.pen.bg == span.key.pen.bg && key.pen.reverse == span.key.pen.reverse);
    });
    // Taken before push_back, which may invalidate the iterator; when nothing matched, it equals
    // the index the new key is about to get.
    const int index = static_cast<int>(found - keys.begin());
    if (found == keys.end()) keys.push_back(span.key);
    // The pointers stay valid because spans no longer grows.
    by_key[index].push_back(&span);
  }
  std::vector<int> order;
  for (const auto& [index, list] : by_key) order.push_back(index);
  const auto current = [&](int index) {
    const Key& key = keys[static_cast<std::size_t>(index)];
    return pen_known_ && key.pen.bg == pen_.bg && key.pen.reverse == pen_.reverse && (key.any_fg || key.pen == pen_);
  };
  // Ties keep the order of the keys. pen_ does not change until the loop below, so the comparison
  // stays consistent during the sort.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (current(a) != current(b)) return current(a);
    return by_key[a].size() > by_key[b].size();
  });
  for (int index : order) {
    set_pen(keys[static_cast<std::size_t>(index)], out);
    for (const Span* span : by_key[index]) write_cells(grid, *span, out);
  }
  if (cursor_visible) {
    // Comes after all writing, which moves the cursor; positions outside the grid are pulled to
    // its edge.
    move_to(top_ + std::clamp(cursor_row, 1, screen_rows) - 1, left_ + std::clamp(cursor_col, 1, screen_columns) - 1, out);
  }
  set_cursor_visible(cursor_visible, out);
  return out;
}

std::string ScreenPainter::notice(std::string_view text) {
  std::string out;
  clear_all(out);
  // Cut to the window's width so that the notice does not wrap.
  out += text.substr(0, static_cast<std::size_t>(std::max(0, columns_)));
  set_cursor_visible(false, out);
  cursor_row_ = cursor_col_ = -1;
  // The screen is painted whole once the window is large enough.
  cleared_ = false;
  return out;
}

std::string ScreenPainter::hand_back() {
  std::string out = strings_.reset + strings_.show_cursor;
  // With all records dropped, the next paint clears the screen and draws it whole, whatever was
  // shown in between.
  reset(lines_, columns_);
  return out;
}
