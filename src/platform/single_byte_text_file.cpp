#include "platform/single_byte_text_file.h"

#include <algorithm>

#include "platform/io_failure.h"
#include "platform/system_encoding.h"

namespace glitchmill {
namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

SingleByteTextFile::~SingleByteTextFile() { Release(); }

void SingleByteTextFile::Create(const std::string& path) {
  Release();
  // Emptied first, then reopened for appending: appends always land at the end even if another
  // program touched the file in between.
  native::CloseFile(native::CreateEmpty(path));
  handle_ = native::OpenForAppend(path);
  path_ = path;
  buffer_.clear();
}

void SingleByteTextFile::Append(std::string_view utf8) {
  if (!IsOpen()) throw FileNotOpen();
  if (IsAscii(utf8)) {
    buffer_.append(utf8);
  } else {
    buffer_ += EncodeInSystemCodePage(utf8);
  }
  if (buffer_.size() >= kFlushThreshold) Flush();
}

void SingleByteTextFile::Write(std::string_view utf8) { Append(utf8); }

void SingleByteTextFile::WriteLine(std::string_view utf8) {
  Append(utf8);
  buffer_ += "\r\n";
}

void SingleByteTextFile::Flush() {
  if (buffer_.empty()) return;
  // The buffer is dropped even when the write fails, so a full disk is reported once, not at
  // every later entry.
  std::string pending;
  pending.swap(buffer_);
  native::Append(handle_, pending.data(), pending.size(), path_);
}

void SingleByteTextFile::Close() {
  if (!IsOpen()) throw FileNotOpen();
  try {
    Flush();
  } catch (...) {
    Release();
    throw;
  }
  const bool closed = native::CloseFile(handle_);
  handle_ = native::kNoFile;
  if (!closed) throw CannotWriteFile(path_, "The file could not be closed");
}

void SingleByteTextFile::Release() noexcept {
  if (!IsOpen()) return;
  try {
    Flush();
  } catch (...) {
    // Released silently by contract.
  }
  native::CloseFile(handle_);
  handle_ = native::kNoFile;
  buffer_.clear();
}

}  // namespace glitchmill
