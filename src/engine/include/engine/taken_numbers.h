#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/file_system.h"

namespace sorvel {

/// The numbered names known taken in one folder during one run: those the run found taken or
/// committed there and, once it has looked up many, those of one listing.
/// A number known taken is passed over without a lookup; a number freed since may thus be passed
/// over too, which never replaces anything. Names taken since are caught by the lookup before each
/// copy and by the commit, which refuses a taken name.
class TakenNumbers {
 public:
  /// Numbered names looked up one by one in a folder before it is listed instead: below this,
  /// lookups cost less than a listing of a large folder (one lookup costs about as much as
  /// listing five names on ext4).
  static constexpr int kLookupsBeforeListing = 64;

  class Numbers {
   public:
    bool Has(int n) const {
      return static_cast<std::size_t>(n) < bits_.size() && bits_[static_cast<std::size_t>(n)];
    }
    void Add(int n) {
      if (static_cast<std::size_t>(n) >= bits_.size()) bits_.resize(static_cast<std::size_t>(n) + 1);
      bits_[static_cast<std::size_t>(n)] = true;
    }

   private:
    std::vector<bool> bits_;  ///< sized to the highest number known, as most names have few
  };

  /// The numbers known taken for one body and extension; the reference lives as long as the index.
  Numbers& For(std::u16string_view body, std::u16string_view ext);

  /// True when n is known taken; the lookup that would follow is counted, and the one that
  /// passes kLookupsBeforeListing lists the folder first, calling `pause` after every
  /// kPauseEvery names (a listing of 100,000 names takes tens of milliseconds).
  bool KnownTaken(const Numbers& numbers, int n, FileSystem& fs, const std::u16string& folder,
                  const std::function<void()>& pause = {});
  static constexpr std::size_t kPauseEvery = 4096;

  /// Lists the folder now unless it was listed before; gives false when the listing did not
  /// reach the folder's end, so that a number not known taken may be taken all the same.
  bool ListNow(FileSystem& fs, const std::u16string& folder, const std::function<void()>& pause = {});

  /// The folder holds nothing yet: it is never listed, and only the numbers added count as taken.
  void AssumeEmpty() { listed_ = listed_whole_ = true; }

 private:
  struct Key {
    std::u16string text;    ///< body and extension, joined
    std::size_t split = 0;  ///< length of the body
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };

  void Record(std::u16string_view name);
  /// One listing of the folder into the index; false when it did not reach the folder's end.
  bool ListAll(FileSystem& fs, const std::u16string& folder, const std::function<void()>& pause);
  void SetProbe(std::u16string_view body, std::u16string_view ext);

  std::unordered_map<Key, Numbers, KeyHash> numbers_;
  Key probe_;  ///< reused, so that a lookup of a known key allocates nothing
  int lookups_ = 0;
  bool listed_ = false;
  bool listed_whole_ = false;
};

}  // namespace sorvel
