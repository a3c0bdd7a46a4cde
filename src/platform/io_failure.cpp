#include "platform/io_failure.h"

#include <string>

namespace glitchmill {
namespace {

Failure InOut(std::string message) { return Failure(kInOutErrorKind, std::move(message)); }

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  out.append(text);
  out += '"';
  return out;
}

std::string WithReason(std::string message, std::string_view reason) {
  message += '.';
  if (!reason.empty()) {
    message += ' ';
    message.append(reason);
  }
  return message;
}

}  // namespace

Failure CannotOpenFile(std::string_view path, std::string_view reason) {
  return InOut(WithReason("Cannot open file " + Quoted(path), reason));
}

Failure CannotCreateFile(std::string_view path, std::string_view reason) {
  return InOut(WithReason("Cannot create file " + Quoted(path), reason));
}

Failure CannotReadFile(std::string_view path, std::string_view reason) {
  return InOut(WithReason("Cannot read from file " + Quoted(path), reason));
}

Failure CannotWriteFile(std::string_view path, std::string_view reason) {
  return InOut(WithReason("Cannot write to file " + Quoted(path), reason));
}

Failure CannotCopyFile(std::string_view from, std::string_view to, std::string_view reason) {
  return InOut(WithReason("Cannot copy " + Quoted(from) + " to " + Quoted(to), reason));
}

Failure ReadBeyondEndOfFile(std::string_view path) {
  return InOut("Read beyond end of file " + Quoted(path));
}

Failure SeekToNegativePosition(std::string_view path) {
  return InOut("Seek to a negative position in file " + Quoted(path));
}

Failure FileNotOpen() { return InOut("File not open"); }

}  // namespace glitchmill
