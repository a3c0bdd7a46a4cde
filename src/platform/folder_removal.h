#pragma once

#include <memory>

#include "platform/scratch_folder.h"

namespace glitchmill {

// Removes a scratch folder on a thread of its own, so that the thread that lets it go (a window's)
// never waits for its thousands of files. Removals run one after another in the order given; the
// process waits for those still going when it ends normally (FinishFolderRemovals, or the static
// object that holds them), and a folder left by a process killed outright is removed by the next
// scratch folder of its kind (its owner is gone).
void RemoveFolderLater(std::unique_ptr<ScratchFolder> folder);

// Waits until every folder given to RemoveFolderLater is gone (or could not be removed).
void FinishFolderRemovals();

}  // namespace glitchmill
