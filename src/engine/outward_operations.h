#pragma once

#include <cstdint>
#include <string>

#include "engine/combination.h"

namespace glitchmill {

// Everything a run asks of the front end that started it. The window implements it with its
// controls, the command line with its output, tests with a recording fake.
class OutwardOperations {
 public:
  virtual ~OutwardOperations() = default;

  virtual void HideMainWindow() = 0;
  virtual bool IsMainWindowHidden() const = 0;
  // Shows the main window again and gives it the focus.
  virtual void ShowMainWindow() = 0;

  // The combination list is not redrawn between a begin and its end.
  virtual void BeginListUpdate() = 0;
  virtual void EndListUpdate() = 0;
  virtual void ClearCombinations() = 0;
  virtual void AddCombination(const Combination& combination) = 0;
  // Takes back the rows this run added whose address lies in first .. first + count - 1: their
  // bytes never reached the file. Called before the run ends its list update.
  virtual void RemoveAddedCombinations(std::int64_t first, std::int64_t count) = 0;

  // Shows the count that an "all bytes in range" run took from its range, in place of the
  // count it was given.
  virtual void ShowRangeCount(std::int32_t count) = 0;

  // Marks the paths as used by a completed run: the source always, the target when asked.
  virtual void MarkPathsCompleted(bool includeTarget) = 0;
  // Draws a new target name, as "New Random FileName for Corrupted File" does.
  virtual void DrawNewTargetName() = 0;

  // An information box with one OK button; returns when the user closed it.
  virtual void ShowMessage(const std::string& text) = 0;

  // Every so many iterations (about 65,536) and every block of a pass in order: how far the run
  // has come, which a front end may show.
  virtual void ShowProgress(std::int64_t /*done*/, std::int64_t /*count*/) {}
  // Asked as often: true ends the run through its failure path with "EAbort: Operation
  // aborted"; what was written stays.
  virtual bool CancelRequested() const { return false; }
};

}  // namespace glitchmill
