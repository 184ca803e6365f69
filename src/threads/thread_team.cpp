#include "threads/thread_team.h"

#include <new>
#include <system_error>

#include "threads/address_space.h"

namespace zorv {

namespace {

// The block's thread while a thread runs a block of a loop, else -1.
thread_local int block_thread = -1;

}  // namespace

int ThreadTeam::current_thread() { return block_thread; }

ThreadTeam::~ThreadTeam() {
  for (const auto& worker : workers_) {
    worker->state.store(STOP, std::memory_order_release);
    worker->state.notify_one();
  }
  for (const auto& worker : workers_) worker->thread.join();
}

int ThreadTeam::grow_to(int wanted, std::size_t headroom_bytes) {
  if (size() >= wanted) return size();
  const AddressSpaceHold headroom(headroom_bytes);
  if (!headroom.held()) return size();
  // Stops at the first worker the system has no room for: memory for its
  // slot or its stack, or a thread.
  try {
    workers_.reserve(static_cast<std::size_t>(wanted - 1));
    while (size() < wanted) {
      auto worker = std::make_unique<Worker>();
      const int index = size();
      Worker& self = *worker;
      worker->thread = std::thread([this, &self, index] { work(self, index); });
      workers_.push_back(std::move(worker));
    }
  } catch (const std::bad_alloc&) {
    // the team stays as it is
  } catch (const std::system_error&) {
    // the team stays as it is
  }
  return size();
}

void ThreadTeam::run_block(int index, int begin, int end) {
  block_thread = index;
  try {
    if (begin < end) body_.run(body_.body, begin, end);
  } catch (...) {
    const std::lock_guard lock(error_lock_);
    if (!error_) error_ = std::current_exception();
  }
  block_thread = -1;
}

void ThreadTeam::work(Worker& self, int index) {
  for (;;) {
    unsigned state = self.state.load(std::memory_order_acquire);
    while (state != WOKEN && state != STOP) {
      self.state.wait(state, std::memory_order_acquire);
      state = self.state.load(std::memory_order_acquire);
    }
    if (state == STOP) return;
    // Fails when the caller called this worker back meanwhile: the loop is
    // over, or the next one has woken it again.
    if (!self.state.compare_exchange_strong(state, RUNNING, std::memory_order_acq_rel)) continue;
    run_share(index);
    self.state.store(IDLE, std::memory_order_release);
    if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) pending_.notify_one();
  }
}

void ThreadTeam::run_share(int index) {
  if (chunk_ == 0) {
    run_block(index, block_begin(end_, threads_, index), block_begin(end_, threads_, index + 1));
    return;
  }
  for (int begin = next_chunk_.fetch_add(chunk_, std::memory_order_relaxed); begin < end_;
       begin = next_chunk_.fetch_add(chunk_, std::memory_order_relaxed))
    run_block(index, begin, end_ - begin > chunk_ ? begin + chunk_ : end_);
}

void ThreadTeam::run(int end, int threads, int chunk, LoopBody body) {
  threads = threads < 1 ? 1 : threads > size() ? size() : threads;
  body_ = body;
  end_ = end;
  threads_ = threads;
  chunk_ = chunk < 0 ? 0 : chunk;
  next_chunk_.store(0, std::memory_order_relaxed);
  error_ = nullptr;
  pending_.store(threads - 1, std::memory_order_relaxed);
  for (int t = 1; t < threads; ++t) {
    Worker& worker = *workers_[static_cast<std::size_t>(t - 1)];
    worker.state.store(WOKEN, std::memory_order_release);
    worker.state.notify_one();
  }
  run_share(0);
  // Every chunk is taken: the workers that have not taken the loop up are
  // called back instead of waited for.
  if (chunk_ > 0)
    for (int t = 1; t < threads; ++t) {
      unsigned woken = WOKEN;
      if (workers_[static_cast<std::size_t>(t - 1)]->state.compare_exchange_strong(woken, IDLE,
                                                                                   std::memory_order_acq_rel))
        pending_.fetch_sub(1, std::memory_order_acq_rel);
    }
  for (int left = pending_.load(std::memory_order_acquire); left != 0; left = pending_.load(std::memory_order_acquire))
    pending_.wait(left, std::memory_order_acquire);
  if (error_) std::rethrow_exception(error_);
}

}  // namespace zorv
