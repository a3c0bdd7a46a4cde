#include "platform/program_run.h"

namespace glitchmill {

void KeepStackOfEnding(ProgramResult& result) {
  const bool hang = result.Ending == ProgramEnding::TimedOut;
  if (result.Ending == ProgramEnding::Cancelled || result.Ending == ProgramEnding::NotStarted ||
      hang != (result.Stack.Code == 0))
    result.Stack = {};
}

}  // namespace glitchmill
