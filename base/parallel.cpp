// The helper threads: started on the first range that can use them, one
// fewer than the usable cores, and stopped when the program ends. Each range
// is a job in a queue; a helper takes the most urgent job that has an index
// to take now (the oldest among equals) and works on it until it has none,
// or until a more urgent one comes. The caller of a job works on it too,
// then waits for the helpers that joined it. A job whose results leave in
// order has indexes to take only within its window: no helper waits for the
// window, it works on another job meanwhile and is called back when the
// window moves.
#include "base/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "base/machine.h"

namespace {

struct Job {
  const std::function<void(size_t)>* body = nullptr;
  size_t count = 0;
  size_t urgency = 0;
  std::atomic<size_t> next{0};
  // A job in order: indexes below `*finished + window` may be taken.
  const std::atomic<size_t>* finished = nullptr;
  size_t window = 0;
  size_t helpers = 0;  // helpers working on it, under the pool's lock
  std::condition_variable left;  // a helper has left it
};

// The indexes below this may be taken now.
size_t Limit(const Job& job) {
  if (!job.finished)
    return job.count;
  return std::min(job.count, job.finished->load() + job.window);
}

bool Takeable(const Job& job) {
  return job.next.load() < Limit(job);
}

bool Take(Job& job, size_t& i) {
  i = job.next.load();
  while (i < Limit(job)) {
    if (job.next.compare_exchange_weak(i, i + 1))
      return true;
  }
  return false;
}

thread_local size_t t_urgency = 0;

// Runs the job's indexes as long as one can be taken, or until `leave` says
// that more urgent work waits.
template <class Leave>
void WorkOn(Job& job, Leave leave) {
  const size_t outer = t_urgency;
  t_urgency = job.urgency;
  size_t i;
  while (Take(job, i)) {
    (*job.body)(i);
    if (leave())
      break;
  }
  t_urgency = outer;
}

const size_t kNoJob = SIZE_MAX;

struct Pool {
  std::mutex lock;
  std::condition_variable work;  // a job came or its window moved, or the pool stops
  std::deque<Job*> jobs;         // jobs that have indexes left to take
  std::atomic<size_t> urgent{kNoJob};  // the urgency of the most urgent of them
  std::vector<std::thread> helpers;
  size_t idle = 0;  // helpers waiting for a job
  bool stopping = false;

  explicit Pool(size_t count) {
    for (size_t i = 0; i < count; ++i)
      helpers.emplace_back([this] { Help(); });
  }

  ~Pool() {
    {
      std::lock_guard<std::mutex> hold(lock);
      stopping = true;
    }
    work.notify_all();
    for (std::thread& helper : helpers)
      helper.join();
  }

  // Under the lock.
  void NoteUrgency() {
    size_t most = kNoJob;
    for (const Job* job : jobs)
      most = std::min(most, job->urgency);
    urgent.store(most, std::memory_order_relaxed);
  }

  void Add(Job* job) {
    jobs.push_back(job);
    NoteUrgency();
  }

  void Drop(Job* job) {
    auto at = std::find(jobs.begin(), jobs.end(), job);
    if (at != jobs.end())
      jobs.erase(at);
    NoteUrgency();
  }

  // The most urgent job with an index to take now, or nullptr.
  Job* MostUrgent() const {
    Job* most = nullptr;
    for (Job* job : jobs) {
      if ((!most || job->urgency < most->urgency) && Takeable(*job))
        most = job;
    }
    return most;
  }

  void Help() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      if (stopping)
        return;
      Job* job = MostUrgent();
      if (!job) {
        ++idle;
        work.wait(hold);
        --idle;
        continue;
      }
      ++job->helpers;
      hold.unlock();
      WorkOn(*job, [this, job] { return urgent.load(std::memory_order_relaxed) < job->urgency; });
      hold.lock();
      // With its indexes all taken, no one else is to join it.
      if (job->next.load() >= job->count)
        Drop(job);
      if (--job->helpers == 0)
        job->left.notify_all();
    }
  }

  // Wakes up to `count` waiting helpers: there is new work for them.
  void Wake(size_t count) {
    size_t waking;
    {
      std::lock_guard<std::mutex> hold(lock);
      waking = std::min(count, idle);
    }
    if (waking >= helpers.size()) {
      work.notify_all();
    } else {
      for (size_t i = 0; i < waking; ++i)
        work.notify_one();
    }
  }

  // Offers the job to the helpers, as many as it may keep busy.
  void Offer(Job* job) {
    {
      std::lock_guard<std::mutex> hold(lock);
      Add(job);
    }
    Wake(std::min(job->count, job->window ? job->window : job->count) - 1);
  }

  // Takes the job back once its caller has taken its last index, when the
  // helpers that work on it have left.
  void Withdraw(Job* job) {
    std::unique_lock<std::mutex> hold(lock);
    Drop(job);
    job->left.wait(hold, [job] { return job->helpers == 0; });
  }
};

Pool& ThePool() {
  static Pool pool(ParallelWidth() - 1);
  return pool;
}

}  // namespace

void SetParallelUrgency(size_t urgency) {
  t_urgency = urgency;
}

size_t ParallelWidth() {
  static const size_t width = UsableCores();
  return width;
}

void ParallelFor(size_t count, const std::function<void(size_t)>& body) {
  if (count == 0)
    return;
  if (count == 1 || ParallelWidth() == 1) {
    for (size_t i = 0; i < count; ++i)
      body(i);
    return;
  }
  Pool& pool = ThePool();
  Job job;
  job.body = &body;
  job.count = count;
  job.urgency = t_urgency;
  pool.Offer(&job);
  WorkOn(job, [] { return false; });
  pool.Withdraw(&job);
}

void ParallelForIf(bool together, size_t count, const std::function<void(size_t)>& body) {
  if (together) {
    ParallelFor(count, body);
    return;
  }
  for (size_t i = 0; i < count; ++i)
    body(i);
}

void ParallelForInOrder(size_t count, size_t window, const std::function<void(size_t)>& work,
                        const std::function<void(size_t)>& finish) {
  window = std::max<size_t>(window, 1);
  std::mutex lock;
  std::condition_variable moved;  // the window moved, for the caller
  std::vector<char> ready(count, 0);
  std::atomic<size_t> finished{0};  // indexes below it are finished
  bool finishing = false;           // a thread is finishing indexes
  const bool helped = count > 1 && ParallelWidth() > 1;
  const std::function<void(size_t)> body = [&](size_t i) {
    work(i);
    std::unique_lock<std::mutex> hold(lock);
    ready[i] = 1;
    if (finishing)
      return;  // the thread that finishes takes this one too when its turn comes
    finishing = true;
    size_t moves = 0;
    while (finished.load() < count && ready[finished.load()]) {
      const size_t next = finished.load();
      hold.unlock();
      finish(next);
      hold.lock();
      finished.store(next + 1);
      ++moves;
    }
    finishing = false;
    if (moves > 0) {
      moved.notify_all();
      // Helpers that found the window full may come back. (The pool's lock,
      // taken to count them, orders this after their look at the window.)
      if (helped)
        ThePool().Wake(moves);
    }
  };
  Job job;
  job.body = &body;
  job.count = count;
  job.urgency = t_urgency;
  job.finished = &finished;
  job.window = window;
  if (helped)
    ThePool().Offer(&job);
  for (;;) {
    WorkOn(job, [] { return false; });
    if (job.next.load() >= count)
      break;
    // The window is full: the indexes in it are being worked on.
    std::unique_lock<std::mutex> hold(lock);
    moved.wait(hold, [&] { return Takeable(job) || job.next.load() >= count; });
  }
  if (helped)
    ThePool().Withdraw(&job);
  // Every index is taken; those of the helpers end with their finish.
  std::unique_lock<std::mutex> hold(lock);
  moved.wait(hold, [&] { return finished.load() == count; });
}
