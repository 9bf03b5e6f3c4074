/*
 * Prepares the file names that a folder view shows. One path reads a folder's files unfiltered and
 * then filters and sorts them by pattern, so a new pattern needs no second read; the other walks a
 * whole tree with the pattern applied on the way.
 */
#include "listing/file_listing.h"

#include "engine/wildcard.h"
#include "listing/file_lookup.h"
#include "listing/name_order.h"
#include "listing/tree_listing.h"

namespace sorvel::platform {

PackedNames ReadFolderFiles(const std::u16string& folder, const std::function<void()>& pause,
                            std::size_t pause_every) {
  PackedNames names;
  ListFolderNames(
      folder, EntryKind::kFiles, [&](std::u16string_view name) { names.Append(name); }, pause, pause_every);
  return names;
}

PackedNames ShownFileNames(const std::u16string& pattern, const PackedNames& listed, std::vector<std::uint32_t>* rows) {
  const Wildcard wildcard(pattern);
  std::vector<std::size_t> kept;
  kept.reserve(listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (wildcard.MatchesAll() || wildcard.Matches(listed.Name(i))) kept.push_back(i);
  }
  const std::vector<std::size_t> order =
      OrderByName(kept.size(), [&](std::size_t i) { return listed.Name(kept[i]); });
  PackedNames sorted;
  sorted.Reserve(order.size(), listed.chars());
  for (const std::size_t i : order) sorted.Append(listed.Name(kept[i]));
  if (rows) {
    rows->assign(listed.size(), kNotShown);
    for (std::size_t row = 0; row < order.size(); ++row) (*rows)[kept[order[row]]] = static_cast<std::uint32_t>(row);
  }
  return sorted;
}

ShownTree ReadShownTree(const std::u16string& folder, const std::u16string& pattern,
                        const std::function<bool()>& keep_going, std::size_t step) {
  TreeListing tree = ListTree(folder, Wildcard(pattern), keep_going, step);
  ShownTree shown;
  shown.complete = tree.complete;
  // An unfinished walk hands over no names, only the cleared flag.
  if (!tree.complete) return shown;
  for (const std::u16string& name : tree.files) shown.names.Append(name);
  shown.unread_folders = std::move(tree.unread_folders);
  return shown;
}

}  // namespace sorvel::platform
