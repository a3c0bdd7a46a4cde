#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace glitchmill {

// The folders test runs are made in, inside a scratch folder: a run's working folder, with its
// damaged copy in it. A folder is kept for a later run once its run is done, rather than made
// and removed for each: on some disks that costs more than the run's whole copy (ext4: about
// 80 us against 4 us for a copy written over the last run's in place).
//
// A folder handed out holds nothing but, where it served before, the last run's copy, for the
// caller to write over (CopyFileInPlace); whatever else its program left there, or a link put in
// the copy's place, was removed when it came back. A folder that could not be cleared is never
// handed out again: it is left to the scratch folder's own removal. Safe to use from several
// threads at once.
class RunFolders {
 public:
  RunFolders(std::string scratch, std::string copyName);
  RunFolders(const RunFolders&) = delete;
  RunFolders& operator=(const RunFolders&) = delete;

  // One run's folder, given back when this goes.
  class Lease {
   public:
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    const std::string& Path() const { return path_; }
    const std::string& Copy() const { return copy_; }

   private:
    friend class RunFolders;
    Lease(RunFolders& owner, std::string path);

    RunFolders& owner_;
    std::string path_;
    std::string copy_;
  };

  // A folder for one run: one given back before, or a new one (a Failure when it cannot be
  // made).
  Lease Take();

 private:
  void GiveBack(std::string path);

  const std::string scratch_;
  const std::string copyName_;
  std::mutex mutex_;
  std::vector<std::string> idle_;
  std::uint64_t made_ = 0;
};

}  // namespace glitchmill
