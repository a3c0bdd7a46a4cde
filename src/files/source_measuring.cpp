#include "files/source_measuring.h"

#include <algorithm>

#include "common/address_space.h"
#include "platform/byte_file.h"

namespace glitchmill {

std::int64_t MeasureSourceLastAddress(const std::string& path) {
  ByteFile file(ByteFile::kBlockSize);
  file.OpenExisting(path);
  const std::int64_t lastAddress = std::max<std::int64_t>(LastAddressOfSize(file.Size()), 0);
  file.Close();
  return lastAddress;
}

}  // namespace glitchmill
