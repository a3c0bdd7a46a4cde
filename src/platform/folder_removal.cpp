#include "platform/folder_removal.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace glitchmill {
namespace {

class FolderRemover {
 public:
  ~FolderRemover() {
    {
      const std::lock_guard lock(mutex_);
      ending_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

  void Add(std::unique_ptr<ScratchFolder> folder) {
    {
      const std::lock_guard lock(mutex_);
      waiting_.push_back(std::move(folder));
      if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
    }
    changed_.notify_all();
  }

  void Finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.empty() && !removing_; });
  }

 private:
  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
      if (waiting_.empty()) return;  // ending, nothing left
      std::unique_ptr<ScratchFolder> folder = std::move(waiting_.front());
      waiting_.pop_front();
      removing_ = true;
      lock.unlock();
      folder->Remove();
      folder.reset();
      lock.lock();
      removing_ = false;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<ScratchFolder>> waiting_;
  bool removing_ = false;
  bool ending_ = false;
  std::thread worker_;
};

FolderRemover& Remover() {
  static FolderRemover remover;
  return remover;
}

}  // namespace

void RemoveFolderLater(std::unique_ptr<ScratchFolder> folder) {
  if (folder) Remover().Add(std::move(folder));
}

void FinishFolderRemovals() { Remover().Finish(); }

}  // namespace glitchmill
