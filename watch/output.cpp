// The writer thread and its queue of blocks, filled through the console's
// sink. The queue outlives main: the
// thread may be blocked in a write to a reader who has stopped reading when
// the program ends, and it is left there.
#include "watch/output.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "console/console.h"
#include "console/console_platform.h"

namespace {

// A block is written in pieces, so that the progress of a slow reader shows;
// gathered bytes go to the writer once they fill a piece, so that a long
// conversion is seen as it goes.
const size_t kPiece = 1 << 16;

struct Output {
  std::mutex lock;
  std::condition_variable blocksCame;
  std::condition_variable bytesWent;
  std::deque<std::string> blocks;
  size_t waiting = 0;      // bytes in `blocks` and in the block being written
  uint64_t written = 0;    // bytes written so far
  std::string spare;       // an emptied block, kept for its memory
  std::string gathered;    // the console's bytes since the last hand-over (console thread only)
};

Output* g_output = nullptr;

void WriteBlocks(Output* out) {
  std::unique_lock<std::mutex> hold(out->lock);
  for (;;) {
    out->blocksCame.wait(hold, [out] { return !out->blocks.empty(); });
    std::string block = std::move(out->blocks.front());
    out->blocks.pop_front();
    for (size_t at = 0; at < block.size(); at += kPiece) {
      const size_t piece = std::min(kPiece, block.size() - at);
      hold.unlock();
      WriteStandardOutput(block.data() + at, piece);
      hold.lock();
      out->waiting -= piece;
      out->written += piece;
      out->bytesWent.notify_all();
    }
    block.clear();
    if (block.capacity() > out->spare.capacity())
      out->spare.swap(block);
  }
}

void Queue(Output& out, std::string&& block) {
  out.waiting += block.size();
  out.blocks.push_back(std::move(block));
  out.blocksCame.notify_one();
}

void QueueGathered(Output& out) {
  if (out.gathered.empty())
    return;
  std::lock_guard<std::mutex> hold(out.lock);
  Queue(out, std::move(out.gathered));
  // The next bytes go into the memory of a block already written.
  out.gathered.swap(out.spare);
  out.gathered.clear();
}

// The console's sink.
void Gather(const char* bytes, size_t length) {
  Output& out = *g_output;
  out.gathered.append(bytes, length);
  if (out.gathered.size() >= kPiece)
    QueueGathered(out);
}

}  // namespace

void StartOutput() {
  g_output = new Output;
  ConsoleSendTo(Gather);
  std::thread(WriteBlocks, g_output).detach();
}

void HandOverConsole() {
  ConsoleFlush();
  QueueGathered(*g_output);
}

void DropConsole() {
  ConsoleFlush();
  g_output->gathered.clear();
}

void WriteLineSoon(const std::string& line) {
  Output& out = *g_output;
  std::lock_guard<std::mutex> hold(out.lock);
  Queue(out, line + "\r\n");
}

size_t OutputWaiting() {
  Output& out = *g_output;
  std::lock_guard<std::mutex> hold(out.lock);
  return out.waiting;
}

bool FinishOutput(int milliseconds) {
  HandOverConsole();
  Output& out = *g_output;
  std::unique_lock<std::mutex> hold(out.lock);
  for (;;) {
    if (out.waiting == 0)
      return true;
    const uint64_t before = out.written;
    out.bytesWent.wait_for(hold, std::chrono::milliseconds(milliseconds),
                           [&out, before] { return out.written != before || out.waiting == 0; });
    if (out.written == before && out.waiting != 0)
      return false;
  }
}
