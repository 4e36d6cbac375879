// The helper threads: started on the first range that can use them, one
// fewer than the usable cores, and stopped when the program ends. Each range
// is a job in a queue; a helper takes the oldest job that still has indexes
// and works on it until none are left, and the caller of a job works on it
// too and then waits for the helpers that joined it.
#include "base/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "base/machine.h"

namespace {

struct Job {
  const std::function<void(size_t)>* body;
  size_t count;
  std::atomic<size_t> next{0};
  size_t helpers = 0;  // helpers working on it, under the pool's lock
  std::condition_variable left;  // a helper has left it
};

// Takes the job's indexes one after another until none are left.
void WorkOn(Job& job) {
  for (size_t i = job.next.fetch_add(1); i < job.count; i = job.next.fetch_add(1))
    (*job.body)(i);
}

struct Pool {
  std::mutex lock;
  std::condition_variable work;  // a job came, or the pool stops
  std::deque<Job*> jobs;         // jobs that may still have indexes to take
  std::vector<std::thread> helpers;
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

  void Drop(Job* job) {
    auto at = std::find(jobs.begin(), jobs.end(), job);
    if (at != jobs.end())
      jobs.erase(at);
  }

  void Help() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      work.wait(hold, [this] { return stopping || !jobs.empty(); });
      if (stopping)
        return;
      Job* job = jobs.front();
      ++job->helpers;
      hold.unlock();
      WorkOn(*job);
      hold.lock();
      // Its indexes are all taken: no one else is to join it.
      Drop(job);
      if (--job->helpers == 0)
        job->left.notify_all();
    }
  }
};

Pool& ThePool() {
  static Pool pool(ParallelWidth() - 1);
  return pool;
}

}  // namespace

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
  {
    std::lock_guard<std::mutex> hold(pool.lock);
    pool.jobs.push_back(&job);
  }
  if (count - 1 >= pool.helpers.size())
    pool.work.notify_all();
  else
    for (size_t i = 1; i < count; ++i)
      pool.work.notify_one();
  WorkOn(job);
  std::unique_lock<std::mutex> hold(pool.lock);
  pool.Drop(&job);
  job.left.wait(hold, [&job] { return job.helpers == 0; });
}

void ParallelForInOrder(size_t count, size_t window, const std::function<void(size_t)>& work,
                        const std::function<void(size_t)>& finish) {
  window = std::max<size_t>(window, 1);
  std::mutex lock;
  // Index i waits for slot i % window to be free, that is for index
  // i - window to be finished; each slot has its own wait, so a finish wakes
  // only the threads that wait for the slot it frees (one, unless there are
  // more threads than slots).
  std::vector<std::condition_variable> freed(window);
  std::vector<char> ready(count, 0);
  size_t finished = 0;      // indexes below it are finished
  bool finishing = false;   // a thread is finishing indexes
  ParallelFor(count, [&](size_t i) {
    if (i >= window) {
      std::unique_lock<std::mutex> hold(lock);
      freed[i % window].wait(hold, [&] { return i < finished + window; });
    }
    work(i);
    std::unique_lock<std::mutex> hold(lock);
    ready[i] = 1;
    if (finishing)
      return;  // the thread that finishes takes this one too when its turn comes
    finishing = true;
    while (finished < count && ready[finished]) {
      const size_t next = finished;
      hold.unlock();
      finish(next);
      hold.lock();
      ++finished;
      freed[next % window].notify_all();
    }
    finishing = false;
  });
}
