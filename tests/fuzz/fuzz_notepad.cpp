// notepad.dat as the notepad stage and the deletion of today's notes read it.
#include <algorithm>

#include "fuzz_support.h"
#include "state/data_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TestPlatform& t = fuzz_platform();
  serve_file(notepad_file, data, size);
  ProgramState state;
  state.today = "03-01-2024";
  load_notepad(state, t.files);
  const auto [read_before, before] = t.files.read_lines(notepad_file);
  FUZZ_REQUIRE(read_before);
  FUZZ_REQUIRE(state.notepad_count >= 0);
  FUZZ_REQUIRE(static_cast<std::size_t>(state.notepad_count) < state.notepad_lines.size());
  FUZZ_REQUIRE(static_cast<std::size_t>(state.notepad_count) <= before.size());
  const bool has_today = std::find(before.begin(), before.end(), state.today.text()) != before.end();
  FUZZ_REQUIRE(state.notepad_shown == (has_today ? LeftPane::notepad : LeftPane::calendar));

  // Text after an end-of-file byte would be lost by the rewrite: it is refused, and nothing changes.
  const std::string_view bytes = as_text(data, size);
  const std::size_t mark = bytes.find('\x1a');
  const bool text_after_mark =
      mark != std::string_view::npos && bytes.find_first_not_of('\x1a', mark) != std::string_view::npos;
  const FileResult marked = mark_today_notes_deleted(state, "03-02-2024", t.files);
  if (text_after_mark) {
    FUZZ_REQUIRE(marked.error == FileFault::text_after_end_mark);
    FUZZ_REQUIRE(t.dir.read(notepad_file) == bytes);
    return 0;
  }
  // Deleting keeps every line in its place and leaves none for today.
  FUZZ_REQUIRE(marked);
  FUZZ_REQUIRE(state.notepad_count == 0 && state.notepad_shown == LeftPane::calendar);
  const auto [read_after, after] = t.files.read_lines(notepad_file);
  FUZZ_REQUIRE(read_after && after.size() == before.size());
  for (std::size_t i = 0; i < after.size(); ++i)
    FUZZ_REQUIRE(before[i] == state.today.text() ? after[i] == "Deleted 03-02-2024" : after[i] == before[i]);
  ProgramState reloaded;
  reloaded.today = state.today;
  load_notepad(reloaded, t.files);
  FUZZ_REQUIRE(reloaded.notepad_count == 0 && reloaded.notepad_shown == LeftPane::calendar);
  return 0;
}
