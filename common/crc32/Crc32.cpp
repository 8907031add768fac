#include "common/crc32/Crc32.h"

#include <libdeflate.h>

namespace lan {

// libdeflate picks a carry-less-multiply (PCLMULQDQ / VPCLMULQDQ) path at run time where the
// processor has one. It keeps the register inverted between calls, as zlib does.
uint32_t Crc32Update(uint32_t reg, const void* bytes, size_t length) {
  return ~libdeflate_crc32(~reg, bytes, length);
}

}  // namespace lan
