#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace glitchmill {

// Kind names the user sees in front of a failure's message.
inline constexpr std::string_view kConvertErrorKind = "EConvertError";
inline constexpr std::string_view kInOutErrorKind = "EInOutError";
inline constexpr std::string_view kGeneralFailureKind = "Exception";
// Work the user stopped (Cancel, Ctrl+C): "Operation aborted".
inline constexpr std::string_view kAbortKind = "EAbort";
inline constexpr char kOperationAborted[] = "Operation aborted";

// Every failure the tool reports to its user: a kind name and a message. Lower layers throw it;
// the front ends show it with ErrorReport.
class Failure : public std::runtime_error {
 public:
  Failure(std::string_view kind, std::string message);

  const std::string& Kind() const noexcept { return kind_; }
  const std::string& Message() const noexcept { return message_; }

 private:
  std::string kind_;
  std::string message_;
};

// "Exception caught. \n{kind}: {message}", the text of the information box and of the log's
// failure entry.
std::string ErrorReport(const Failure& failure);

// Turns whatever is in flight inside a catch block into a Failure, so that foreign exceptions
// (out of memory, a library's own) are reported the same way instead of escaping.
Failure CurrentExceptionAsFailure();

}  // namespace glitchmill
