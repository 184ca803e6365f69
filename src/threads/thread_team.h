// The worker threads behind a calling thread's parallel loops. They are made
// with std::thread, so a thread the system refuses is simply not there: the
// loops then run on the threads that exist. (The OpenMP runtime ends the
// process when it cannot start a thread it was asked for, which a library
// must never do.)
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zorv {

// body(i) for the indices of one block: a plain function and a pointer, so
// that the loop template costs no allocation.
struct LoopBody {
  void (*run)(const void* body, int begin, int end);
  const void* body;
};

class ThreadTeam {
 public:
  ThreadTeam() = default;
  ~ThreadTeam();
  ThreadTeam(const ThreadTeam&) = delete;
  ThreadTeam& operator=(const ThreadTeam&) = delete;

  // Makes workers until the team has size `wanted` (the caller counts as
  // one) or the system refuses one, keeping headroom_bytes of address space
  // free meanwhile for what the run allocates after. Returns the size.
  int grow_to(int wanted, std::size_t headroom_bytes);
  int size() const { return static_cast<int>(workers_.size()) + 1; }

  // On a thread running a block of some team's loop: the block's thread (0
  // for the caller); -1 elsewhere.
  static int current_thread();

  // Runs [0, end) in `threads` (at most size()) equal blocks, as OpenMP's
  // static schedule splits them: block 0 on the caller, block t on worker t.
  // An exception from a block is thrown here once every block is done.
  void run(int end, int threads, LoopBody body) { run(end, threads, 0, body); }
  // The same with the indices handed out `chunk` at a time to whichever
  // thread is free (chunk 0: the equal blocks above). Once the caller finds
  // no chunk left, it waits only for the workers that took the loop up: one
  // that was woken late, or whose core is busy, no longer holds it.
  void run(int end, int threads, int chunk, LoopBody body);

 private:
  // A worker is woken for a loop, takes it up once it runs, and is idle
  // again once its share is done. A loop that hands out chunks may call back
  // a worker that has not taken it up by the time every chunk is taken: the
  // loop then ends without waiting for that worker to be scheduled.
  enum WorkerState : unsigned { IDLE, WOKEN, RUNNING, STOP };
  struct alignas(64) Worker {
    std::atomic<unsigned> state{IDLE};
    std::thread thread;
  };

  void work(Worker& self, int index);
  // Thread `index`'s part of the loop: its block, or chunks while any are left.
  void run_share(int index);
  void run_block(int index, int begin, int end);

  std::vector<std::unique_ptr<Worker>> workers_;
  // The loop being run, written before the workers are woken.
  LoopBody body_{};
  int end_ = 0;
  int threads_ = 1;
  int chunk_ = 0;
  alignas(64) std::atomic<int> next_chunk_{0};
  alignas(64) std::atomic<int> pending_{0};  // workers yet to finish their block
  std::mutex error_lock_;
  std::exception_ptr error_;
};

// Where block `thread` of `threads` over [0, end) begins (and block thread + 1
// ends): the first end % threads blocks hold one index more.
inline int block_begin(int end, int threads, int thread) {
  const int q = end / threads, r = end % threads;
  return thread * q + (thread < r ? thread : r);
}

}  // namespace zorv
