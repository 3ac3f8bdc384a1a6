#pragma once
// NrbfReader: parses one MS-NRBF message into an NrbfGraph. It takes the first complete message
// and ignores whatever follows its end record (a save rewritten in place leaves stale bytes).
// Anything it cannot take — an unknown or misplaced record, a count larger than the bytes left,
// a duplicate id, a message without its end — is a ReadError with the byte offset; it never
// reads past the buffer and allocates at most in proportion to the input.

#include <cstdint>
#include <span>

#include "catalogue/GameData.h"
#include "catalogue/Nrbf.h"

namespace tb {

class NrbfReader {
 public:
  // Inline records nested deeper than this are refused (they would only come from a
  // hand-made file, and the parser recurses on them).
  static constexpr int kMaxDepth = 64;

  // The graph's texts are views into `bytes`.
  static ReadResult<NrbfGraph> Parse(std::span<const uint8_t> bytes);
};

}  // namespace tb
