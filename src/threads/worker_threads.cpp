#include "threads/worker_threads.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <memory>

#include "threads/address_space.h"
#include "threads/thread_count.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace zorv {

#ifdef ZORV_NO_WORKER_THREADS

WorkerThreads::WorkerThreads(int) {}
WorkerThreads::WorkerThreads(const std::atomic<int>&) {}
WorkerThreads::~WorkerThreads() = default;
int loop_thread_count() { return 1; }
int loop_thread_index() { return 0; }

#else

namespace {

// What must stay free beside the workers being made: the run's own
// allocations, and the malloc arenas the new workers may map (64 MiB each).
constexpr std::size_t TEAM_HEADROOM = std::size_t(160) << 20;
// What the caller alone needs beyond its own allocations.
constexpr std::size_t CALLER_HEADROOM = std::size_t(1) << 20;

// The calling thread's loop state: the innermost guard's count (0 outside
// every guard) and its team of workers, which lives as long as the thread.
struct LoopState {
  int count = 0;
  // The innermost guard's changing share (null: its count is fixed), what it
  // was at the last loop, and the most it may give.
  const std::atomic<int>* share = nullptr;
  int share_seen = 0;
  int share_limit = 0;
  std::unique_ptr<ThreadTeam> team;
  pid_t owner = 0;  // a child made by fork() has none of the parent's workers
};
thread_local LoopState loop_state;

bool in_loop_body() { return ThreadTeam::current_thread() >= 0; }

// The caller's own limit: its OpenMP thread count where there is OpenMP.
int callers_count() {
#ifdef _OPENMP
  return omp_get_max_threads();
#else
  return 1;
#endif
}

ThreadTeam* own_team(int wanted) {
  LoopState& state = loop_state;
  const pid_t self = getpid();
  if (state.team && state.owner != self) (void)state.team.release();  // the parent's workers are not here
  if (!state.team) {
    try {
      state.team = std::make_unique<ThreadTeam>();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    state.owner = self;
  }
  state.team->grow_to(wanted, TEAM_HEADROOM);
  return state.team.get();
}

// The threads of `wanted` that the calling thread's team can have now.
int team_count(int wanted) {
  if (wanted <= 1) return 1;
  ThreadTeam* team = own_team(wanted);
  return team ? std::min(wanted, team->size()) : 1;
}

// Before a loop: the count follows a changing share.
void follow_share(LoopState& state) {
  const int share = state.share->load(std::memory_order_relaxed);
  if (share == state.share_seen) return;
  state.share_seen = share;
  state.count = team_count(std::clamp(share, 1, state.share_limit));
}

}  // namespace

WorkerThreads::WorkerThreads(int share) {
  LoopState& state = loop_state;
  previous_ = state.count;
  previous_share_ = state.share;
  previous_limit_ = state.share_limit;
  if (!AddressSpaceHold(CALLER_HEADROOM).held()) {
    count_ = 0;
    return;
  }
  state.share = nullptr;  // a nested guard keeps its count; the destructor restores the share
  // Inside a loop's body the loops run on their own thread.
  if (in_loop_body()) {
    count_ = 1;
    state.count = 1;
    return;
  }
  const int limit = previous_ > 0 ? previous_ : callers_count();
  const int wanted = std::min(share > 0 ? share : automatic_thread_count(), limit);
  count_ = team_count(wanted);
  state.count = count_;
  state.share_limit = limit;
}

WorkerThreads::WorkerThreads(const std::atomic<int>& share) : WorkerThreads(share.load(std::memory_order_relaxed)) {
  LoopState& state = loop_state;
  if (count_ < 1 || in_loop_body()) return;
  state.share = &share;
  state.share_seen = share.load(std::memory_order_relaxed);
}

WorkerThreads::~WorkerThreads() {
  if (count_ < 1) return;
  LoopState& state = loop_state;
  state.count = previous_;
  state.share = previous_share_;
  state.share_limit = previous_limit_;
}

int loop_thread_count() {
  const LoopState& state = loop_state;
  return in_loop_body() || state.count < 1 ? 1 : state.count;
}

int loop_thread_index() { return in_loop_body() ? ThreadTeam::current_thread() : 0; }

namespace detail {

ThreadTeam* loop_team() {
  LoopState& state = loop_state;
  if (in_loop_body()) return nullptr;
  if (state.share) follow_share(state);
  if (state.count < 2 || !state.team || state.owner != getpid()) return nullptr;
  return state.team.get();
}

}  // namespace detail

#endif

}  // namespace zorv
