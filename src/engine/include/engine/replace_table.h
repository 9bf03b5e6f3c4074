#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/file_chg_table.h"

namespace sorvel {

/// The table with its pairs in use renumbered 1..k in their order, the rest empty.
FileChgTable PackFileChg(const FileChgTable& table);

/// The outcome of an edit: the packed table and the pair to choose afterwards (0 for none).
struct FileChgEdit {
  FileChgTable table;
  int choose = 0;
};

/// The chosen pair named by the hidden number box's text, trimmed; nothing when it is no number.
std::optional<int> ChosenPair(const std::u16string& number_text);

// Each edit works on a copy and gives nothing when the command ends without any change.
std::optional<FileChgEdit> ChangeFileChg(const FileChgTable& table, std::optional<int> chosen,
                                         const std::u16string& before, const std::u16string& after);
std::optional<FileChgEdit> AddFileChg(const FileChgTable& table, const std::u16string& before,
                                      const std::u16string& after);
std::optional<FileChgEdit> DeleteFileChg(const FileChgTable& table, std::optional<int> chosen);
std::optional<FileChgEdit> UpFileChg(const FileChgTable& table, std::optional<int> chosen);
std::optional<FileChgEdit> DownFileChg(const FileChgTable& table, std::optional<int> chosen);

/// One grid row: a pair in use with its number.
struct FileChgRow {
  int number = 0;
  std::u16string before;
  std::u16string after;
  bool operator==(const FileChgRow&) const = default;
};

/// The pairs in use, in ascending order of their numbers.
std::vector<FileChgRow> FileChgRows(const FileChgTable& table);

}  // namespace sorvel
