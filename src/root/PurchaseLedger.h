#pragma once
// PurchaseLedger: the store purchases whose packs are already in the player record, kept in
// "purchases.granted" beside it (one purchase id a line, the latest kKept). A purchase the
// store delivers again - its consumption never reached the store, or the game stopped first -
// is then consumed without a second grant. Written all or nothing through SaveFiles; a damaged
// line is ignored.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

class SaveFiles;

class PurchaseLedger {
 public:
  static constexpr std::string_view kFile = "purchases.granted";
  static constexpr size_t kKept = 256;

  explicit PurchaseLedger(SaveFiles& files);

  bool Contains(const std::string& purchase_id);
  // Records the purchase and writes the file; false (and logged) when it could not be written.
  bool Add(const std::string& purchase_id);

 private:
  void Load();
  static bool Valid(std::string_view purchase_id);

  SaveFiles& files_;
  bool loaded_ = false;
  std::vector<std::string> ids_;  // oldest first
};

}  // namespace tb
