/*
 * Turns the sync state into tab-separated text and back. Writing encodes each field before
 * joining, and reading splits a line at its tabs before decoding, so a tab or line end inside a
 * value cannot break the layout. Reading is strict: one line of unknown name or wrong field count
 * refuses the whole text. A sync starts through sync_state_from, which also checks that the state
 * belongs to its collection and directory.
 */
#include "exchange/sync_state.h"

#include <cstdio>
#include <cstdlib>

namespace {
constexpr std::string_view format_line = "almanac sync state 1";

std::string encoded(std::string_view field) {
  std::string out;
  for (char c : field) {
    // "%" is encoded too, so that a value holding the characters "%09" comes back as they were and
    // not as a tab.
    if (c == '%' || c == '\t' || c == '\r' || c == '\n') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

std::string decoded(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A "%" without two characters after it is kept as it stands.
    if (field[i] == '%' && i + 2 < field.size()) {
      const std::string hex(field.substr(i + 1, 2));
      out += static_cast<char>(std::strtol(hex.c_str(), nullptr, 16));
      i += 2;
    } else {
      out += field[i];
    }
  }
  return out;
}

// There is at least one field even for an empty line, and empty fields are kept: "token" and a tab
// give two fields, so an empty token still has the count the reader asks for.
std::vector<std::string> fields_of(std::string_view line) {
  std::vector<std::string> fields;
  while (true) {
    const auto tab = line.find('\t');
    fields.push_back(decoded(line.substr(0, tab)));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}
}  // namespace

std::string write_sync_state(const SyncState& state) {
  std::string text(format_line);
  text += "\ncollection\t" + encoded(state.collection) + "\ndirectory\t" + encoded(state.directory) + "\ntoken\t" +
          encoded(state.token) + "\n";
  for (const SyncEntry& e : state.entries)
    text += "item\t" + encoded(e.href) + "\t" + encoded(e.etag) + "\t" + encoded(e.uid) + "\t" + encoded(e.hash) + "\n";
  return text;
}

ReadSyncState read_sync_state(std::string_view text) {
  ReadSyncState result;
  if (!text.starts_with(format_line)) return {{}, "it is no sync state file"};
  text.remove_prefix(format_line.size());
  int line_number = 1;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    // The first round ends here, since removing the format name leaves the line end that followed
    // it.
    if (line.empty()) continue;
    const std::vector<std::string> f = fields_of(line);
    if (f[0] == "collection" && f.size() == 2) result.state.collection = f[1];
    else if (f[0] == "directory" && f.size() == 2) result.state.directory = f[1];
    else if (f[0] == "token" && f.size() == 2) result.state.token = f[1];
    else if (f[0] == "item" && f.size() == 5) result.state.entries.push_back({f[1], f[2], f[3], f[4]});
    else return {{}, "line " + std::to_string(line_number) + " cannot be read"};
  }
  return result;
}

ReadSyncState sync_state_from(std::string_view text, const std::string& collection, const std::string& directory) {
  if (text.empty()) return {{collection, directory, "", {}}, ""};
  ReadSyncState read = read_sync_state(text);
  // On a mismatch the state read stays in the result, so the problem must be looked at before the
  // state is used.
  if (read.problem.empty() && (read.state.collection != collection || read.state.directory != directory))
    read.problem = "it names another collection or directory";
  return read;
}
