#include "platform/whole_files.h"

#include "common/failure.h"
#include "platform/file_replacement.h"
#include "platform/io_failure.h"
#include "platform/native_io.h"

namespace glitchmill {

std::string ReadWholeFile(const std::string& path, std::int64_t most) {
  const native::OwnedFile file(native::OpenExistingForReading(path));
  const std::int64_t size = native::FileSize(file.Get(), path);
  if (size > most) throw CannotReadFile(path, "It is too large for what it should hold.");
  std::string bytes(static_cast<std::size_t>(size), '\0');
  bytes.resize(native::ReadAt(file.Get(), reinterpret_cast<std::uint8_t*>(bytes.data()),
                              bytes.size(), 0, path));
  return bytes;
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  FileReplacement replacement(
      path, [path](std::string_view reason) { return CannotCreateFile(path, reason); });
  native::OwnedFile file(native::CreateEmpty(replacement.TemporaryPath()));
  try {
    native::WriteAt(file.Get(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                    0, replacement.TemporaryPath());
  } catch (const Failure& failure) {
    throw replacement.NamingGivenPath(failure);
  }
  if (!file.Close()) throw CannotWriteFile(path, "It could not be closed.");
  replacement.Commit();
}

}  // namespace glitchmill
