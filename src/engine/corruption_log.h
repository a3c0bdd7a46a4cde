#pragma once

#include <cstdint>
#include <string>

#include "common/failure.h"
#include "platform/single_byte_text_file.h"

namespace glitchmill {

// The optional text record of one run: `TargetPath` + ".log", emptied at the start of each run,
// one entry per step the run took. Every entry ends with CR LF except the last one, which is
// either the completion text or the failure.
class CorruptionLog {
 public:
  static std::string PathFor(const std::string& targetPath) { return targetPath + ".log"; }

  // Creates (or empties) the log of `targetPath` and writes the first entry.
  void Create(const std::string& targetPath);

  void Copying(const std::string& source, const std::string& target);
  void Opening();
  void EnteringLoop();
  void Replaced(std::uint8_t old, std::uint8_t value, std::int64_t address);
  void Mismatch(std::int64_t address, std::uint8_t old);
  void Closing();
  // Writes the final entry and closes the log.
  void Completed();
  // Writes the failure entry and closes the log. Fails with "File not open" when the log is not
  // open, like every other entry.
  void Failed(const Failure& failure);

  void Release() noexcept { file_.Release(); }

 private:
  SingleByteTextFile file_;
};

}  // namespace glitchmill
