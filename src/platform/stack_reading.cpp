#include "platform/stack_reading.h"

#include <cstdio>

namespace glitchmill {
namespace {

std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

std::string StackFrame::Text() const {
  if (!Function.empty()) return Function;
  if (Module.empty()) return "??";
  return Module + "+" + Hex(FunctionStart.value_or(Offset));
}

std::string StackFrame::InstructionText() const {
  if (!Function.empty())
    return FunctionStart && *FunctionStart < Offset ? Function + "+" + Hex(Offset - *FunctionStart)
                                                    : Function;
  if (Module.empty()) return "??";
  return Module + "+" + Hex(Offset);
}

const char* FaultAccessName(FaultAccess access) {
  switch (access) {
    case FaultAccess::Read:
      return "read";
    case FaultAccess::Write:
      return "write";
    case FaultAccess::Execute:
      return "execute";
    case FaultAccess::Unknown:
      break;
  }
  return "";
}

std::optional<FaultAccess> FaultAccessNamed(const std::string& name) {
  for (const FaultAccess access : {FaultAccess::Read, FaultAccess::Write, FaultAccess::Execute})
    if (name == FaultAccessName(access)) return access;
  return std::nullopt;
}

std::vector<StackFrame> CommonFrames(const std::vector<StackFrame>& first,
                                     const std::vector<StackFrame>& second) {
  std::size_t common = 0;
  while (common < first.size() && common < second.size() &&
         first[first.size() - 1 - common].Text() == second[second.size() - 1 - common].Text())
    ++common;
  return {second.end() - static_cast<std::ptrdiff_t>(common), second.end()};
}

}  // namespace glitchmill
