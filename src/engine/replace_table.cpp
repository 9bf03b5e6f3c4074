#include "engine/replace_table.h"

#include <cmath>

#include "engine/text.h"

namespace sorvel {

FileChgTable PackFileChg(const FileChgTable& table) {
  FileChgTable packed;
  int p = 1;
  for (int n = 1; n <= FileChgTable::kPairs; ++n) {
    if (table(n).InUse()) packed(p++) = table(n);
  }
  return packed;
}

std::optional<int> ChosenPair(const std::u16string& number_text) {
  const auto value = ReadAsNumber(number_text);
  if (!value) return std::nullopt;
  return static_cast<int>(std::lround(*value));
}

namespace {

bool Valid(std::optional<int> n) { return n && *n >= 1 && *n <= FileChgTable::kPairs; }

FileChgEdit Packed(const FileChgTable& w, int choose) { return {PackFileChg(w), choose}; }

}  // namespace

std::optional<FileChgEdit> ChangeFileChg(const FileChgTable& table, std::optional<int> chosen,
                                         const std::u16string& before, const std::u16string& after) {
  if (!Valid(chosen)) return std::nullopt;
  FileChgTable w = table;
  w(*chosen) = {before, after};
  return Packed(w, *chosen);
}

std::optional<FileChgEdit> AddFileChg(const FileChgTable& table, const std::u16string& before,
                                      const std::u16string& after) {
  FileChgTable w = table;
  for (int e = 1; e <= FileChgTable::kPairs; ++e) {
    if (!table(e).InUse()) {
      w(e) = {before, after};
      return Packed(w, e);
    }
  }
  return Packed(w, 0);
}

std::optional<FileChgEdit> DeleteFileChg(const FileChgTable& table, std::optional<int> chosen) {
  if (!Valid(chosen)) return std::nullopt;
  FileChgTable w = table;
  w(*chosen) = {};
  return Packed(w, *chosen);
}

std::optional<FileChgEdit> UpFileChg(const FileChgTable& table, std::optional<int> chosen) {
  if (!Valid(chosen) || *chosen <= 1) return std::nullopt;
  FileChgTable w = table;
  std::swap(w(*chosen), w(*chosen - 1));
  return Packed(w, *chosen - 1);
}

std::optional<FileChgEdit> DownFileChg(const FileChgTable& table, std::optional<int> chosen) {
  if (!Valid(chosen) || *chosen >= FileChgTable::kPairs) return std::nullopt;
  FileChgTable w = table;
  std::swap(w(*chosen), w(*chosen + 1));
  return Packed(w, *chosen + 1);
}

std::vector<FileChgRow> FileChgRows(const FileChgTable& table) {
  std::vector<FileChgRow> rows;
  for (int n = 1; n <= FileChgTable::kPairs; ++n) {
    if (table(n).InUse()) rows.push_back({n, table(n).before, table(n).after});
  }
  return rows;
}

}  // namespace sorvel
