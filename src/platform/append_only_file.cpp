#include "platform/append_only_file.h"

#include "platform/io_failure.h"

namespace glitchmill {

AppendOnlyFile::~AppendOnlyFile() { Release(); }

void AppendOnlyFile::Create(const std::string& path, const std::string& shownPath) {
  Release();
  // Emptied first, then reopened for appending: appends always land at the end even if another
  // program touched the file in between.
  native::OwnedFile(native::CreateEmpty(path)).Close();
  handle_ = native::OwnedFile(native::OpenForAppend(path));
  path_ = shownPath.empty() ? path : shownPath;
  buffer_.clear();
}

void AppendOnlyFile::ThrowNotOpen() { throw FileNotOpen(); }

void AppendOnlyFile::Flush() {
  if (buffer_.empty()) return;
  // The buffer is emptied even when the write fails, so a full disk is reported once, not at
  // every later append; it keeps its room for the appends to come.
  try {
    native::Append(handle_.Get(), buffer_.data(), buffer_.size(), path_);
  } catch (...) {
    buffer_.clear();
    throw;
  }
  buffer_.clear();
}

void AppendOnlyFile::Close() {
  if (!IsOpen()) throw FileNotOpen();
  try {
    Flush();
  } catch (...) {
    Release();
    throw;
  }
  if (!handle_.Close()) throw CannotWriteFile(path_, "The file could not be closed");
}

void AppendOnlyFile::Release() noexcept {
  if (!IsOpen()) return;
  try {
    Flush();
  } catch (...) {
    // Released silently by contract: the caller already reports a failure of its own.
  }
  handle_.Close();
  buffer_.clear();
}

}  // namespace glitchmill
