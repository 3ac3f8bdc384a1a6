/*
 * Keeps a list of purchase ids in memory, read from disk on first use and rewritten whole by Add.
 */
#include "root/PurchaseLedger.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <span>

#include "engine/Log.h"
#include "root/SaveFiles.h"

namespace tb {

PurchaseLedger::PurchaseLedger(SaveFiles& files) : files_(files) {}

// Only printable ASCII without spaces passes, so an id can never contain the line break that
// separates entries.
bool PurchaseLedger::Valid(std::string_view id) {
  if (id.empty() || id.size() > 128) return false;
  return std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < 127; });
}

void PurchaseLedger::Load() {
  if (loaded_) return;
  // Set before reading, so a missing file counts as an empty list and is not tried again.
  loaded_ = true;
  std::ifstream in(files_.Directory() / kFile);
  std::string line;
  while (in && std::getline(in, line)) {
    if (Valid(line)) ids_.push_back(line);
  }
}

bool PurchaseLedger::Contains(const std::string& purchase_id) {
  Load();
  return std::find(ids_.begin(), ids_.end(), purchase_id) != ids_.end();
}

bool PurchaseLedger::Add(const std::string& purchase_id) {
  if (!Valid(purchase_id)) return false;
  Load();
  if (std::find(ids_.begin(), ids_.end(), purchase_id) == ids_.end()) ids_.push_back(purchase_id);
  // Drops the oldest ids from the front: with 257 entries and a limit of 256, one goes.
  if (ids_.size() > kKept) ids_.erase(ids_.begin(), ids_.end() - static_cast<long>(kKept));
  std::string text;
  for (const auto& id : ids_) text += id + "\n";
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  // If the write fails, the id still stays in memory and goes out with the next Add.
  if (files_.WriteAtomically(kFile, std::span<const uint8_t>(bytes, text.size()))) return true;
  engine::Log::Error("The list of granted purchases could not be saved");
  return false;
}

}  // namespace tb
