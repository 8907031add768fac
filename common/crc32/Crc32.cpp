#include "common/crc32/Crc32.h"

#include <isa-l/crc.h>

namespace lan {

// ISA-L picks its carry-less multiplication path for the processor at run time, down to a
// table-driven base path. Like zlib it takes and returns the finished (inverted) value, so the
// raw register is inverted on the way in and out.
uint32_t Crc32Update(uint32_t reg, const void* bytes, size_t length) {
  if (length == 0) return reg;  // callers may pass a null buffer with no bytes
  return ~crc32_gzip_refl(~reg, static_cast<const unsigned char*>(bytes), length);
}

}  // namespace lan
