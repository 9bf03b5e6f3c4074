/*
 * Edits a table of before/after text pairs and returns each result as a fresh, packed copy with
 * the row to select next. The edit functions copy the table they are given, change the copy and
 * hand it to Finish, so the caller's table is never modified. A row typed as text goes through
 * ChosenPair first; a missing or out-of-range row makes an edit return nullopt.
 */
#include "engine/replace_table.h"

#include <cmath>
#include <utility>

#include "engine/text.h"

namespace sorvel {
namespace {

bool InTable(int n) { return n >= 1 && n <= FileChgTable::kPairs; }

// Packs the work table and chooses pair t only when it is still in use after packing, as the
// grid has a row numbered t only then.
FileChgEdit Finish(const FileChgTable& work, int t) {
  FileChgEdit edit{PackFileChg(work), 0};
  if (InTable(t) && edit.table(t).InUse()) edit.choose = t;
  return edit;
}

}  // namespace

// The write index p never passes the read index n, so used pairs keep their order: with only rows
// 1 and 3 in use, row 3 lands in row 2.
FileChgTable PackFileChg(const FileChgTable& table) {
  FileChgTable packed;
  int p = 1;
  for (int n = 1; n <= FileChgTable::kPairs; ++n) {
    if (table(n).InUse()) packed(p++) = table(n);
  }
  return packed;
}

std::optional<int> ChosenPair(const std::u16string& number_text) {
  const std::optional<double> value = ReadAsNumber(number_text);
  if (!value) return std::nullopt;
  // Any number far outside the table stays outside it; the clamp only keeps the cast defined.
  constexpr double kLimit = 1e9;
  // Under the default rounding mode halves go to the even neighbour, so "2.5" chooses row 2 and
  // "3.5" row 4.
  const double whole = std::nearbyint(*value);
  if (whole > kLimit) return static_cast<int>(kLimit);
  if (whole < -kLimit) return static_cast<int>(-kLimit);
  return static_cast<int>(whole);
}

std::optional<FileChgEdit> ChangeFileChg(const FileChgTable& table, std::optional<int> chosen,
                                         const std::u16string& before, const std::u16string& after) {
  if (!chosen || !InTable(*chosen)) return std::nullopt;
  FileChgTable work = table;
  work(*chosen) = FileChgPair{before, after};
  return Finish(work, *chosen);
}

std::optional<FileChgEdit> AddFileChg(const FileChgTable& table, const std::u16string& before,
                                      const std::u16string& after) {
  FileChgTable work = table;
  for (int e = 1; e <= FileChgTable::kPairs; ++e) {
    if (!table(e).InUse()) {
      work(e) = FileChgPair{before, after};
      return Finish(work, e);
    }
  }
  // No unused row: the table comes back as it was, with choose at 0.
  return Finish(work, 0);
}

std::optional<FileChgEdit> DeleteFileChg(const FileChgTable& table, std::optional<int> chosen) {
  if (!chosen || !InTable(*chosen)) return std::nullopt;
  FileChgTable work = table;
  work(*chosen) = FileChgPair{};
  // Packing pulls the next pair into the deleted row, so that pair becomes the chosen one;
  // deleting the last used pair chooses none.
  return Finish(work, *chosen);
}

std::optional<FileChgEdit> UpFileChg(const FileChgTable& table, std::optional<int> chosen) {
  if (!chosen || *chosen <= 1 || !InTable(*chosen)) return std::nullopt;
  const int n = *chosen;
  FileChgTable work = table;
  // Both sides read from table, not work, so the swap needs no temporary.
  work(n - 1) = table(n);
  work(n) = table(n - 1);
  return Finish(work, n - 1);
}

std::optional<FileChgEdit> DownFileChg(const FileChgTable& table, std::optional<int> chosen) {
  if (!chosen || *chosen >= FileChgTable::kPairs || !InTable(*chosen)) return std::nullopt;
  const int n = *chosen;
  FileChgTable work = table;
  work(n + 1) = table(n);
  work(n) = table(n + 1);
  return Finish(work, n + 1);
}

std::vector<FileChgRow> FileChgRows(const FileChgTable& table) {
  std::vector<FileChgRow> rows;
  for (int r = 1; r <= FileChgTable::kPairs; ++r) {
    if (table(r).InUse()) rows.push_back({r, table(r).before, table(r).after});
  }
  return rows;
}

}  // namespace sorvel
