#pragma once

#include <string>

namespace glitchmill {

// Makes a test run's folder (ours, inside a scratch folder) ready for the next run without
// removing it: everything the run's program left in it is removed, but the file `keptName`
// stays when it is still a plain file of ours with no other name, writable, so that the next
// copy can be written over it in place. A link in its place (symbolic or hard, which the next
// copy would write through) or a file made read-only is removed like the rest.
//
// Returns false, having removed what it could, when the folder is no longer a plain folder (the
// program replaced it by a link) or something in it could not be removed: the folder must not
// be used again, and is left to the scratch folder's removal.
bool ClearRunFolderKeeping(const std::string& folder, const std::string& keptName);

}  // namespace glitchmill
