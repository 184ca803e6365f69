// How many workers a map's parallel loops use. The count is set for the
// calling thread only (OpenMP keeps it per thread), so calls from several
// threads at once each keep their own, and the caller's setting comes back
// afterwards.
#pragma once

namespace zorv {

class WorkerThreads {
 public:
  // requested: 0 automatic, otherwise at most that many.
  explicit WorkerThreads(int requested);
  ~WorkerThreads();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

 private:
  [[maybe_unused]] int previous_;  // unused where there is no OpenMP
};

}  // namespace zorv
