// The batch: worker threads take the files in the listing's order, as many
// at once as there are cores and as the memory allows, and the main thread
// prints the text of one turn after another. A turn's text is held back in
// pieces until its turn is printed; the turn being printed writes its echo
// straight out. A later turn makes its echo in the pass that writes its
// table and holds it back, when the memory allows; the echo takes about
// half the memory of the text, which goes after the pass. Otherwise, once
// its table is written, it is reckoned at what it then holds (its text and
// entries) and makes its echo there and then, on its own thread, when that
// fits; else it keeps its sorted entries in place of their echo, and the
// main thread makes that echo when the turn is printed, or earlier, while it
// waits for the turn before, one turn at a time.
//
// The memory of the turns in flight is reckoned from the sizes of their
// sources: an echo is made ahead only while what that takes, with what the
// turns hold, stays within 1.4 times their sources, short of the 1.5 that
// the batch may take at its peak, for what the reckoning leaves out (the
// program, its threads and the buffers of the chunks in flight).
#include "driver/batch.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "base/machine.h"
#include "base/parallel.h"
#include "console/console.h"
#include "source/listing.h"
#include "table/echo.h"

namespace {

// A piece of a turn's console text: its bytes as they reach standard
// output, or a list whose echo lines come at this place.
struct Piece {
  HeldEcho bytes;
  EntryList entries;
  bool isEcho = false;  // the lines of `entries` are still to be made
};

// The memory of a turn, in twentieths of its source's size: while it works
// (the text, the entries and the sort's records), an echo made on top of
// that, and the bound for all the turns in flight.
const uint64_t kWorking = 27;
const uint64_t kEcho = 11;
const uint64_t kBound = 28;

// A turn of a file takes at most this much memory for each byte of its
// source: its work and an echo made ahead.
const uint64_t kTurnMemoryPerSourceByte = 2;

// What the batch may take when the system does not tell its free memory.
const uint64_t kMemoryWithoutWord = uint64_t(1) << 30;

struct Batch;

}  // namespace

struct BatchTurn {
  Batch* batch = nullptr;
  size_t index = 0;
  const std::string* name = nullptr;
  uint64_t size = 0;  // of the source as listed: the turn's share of the memory
  // The turn's own thread's: its text since it was last passed on, and the hold that gathers it.
  std::string held;
  std::unique_ptr<ConsoleHold> hold;
  // Under the batch's lock:
  std::deque<Piece> pieces;
  bool done = false;
  FileResult result;
  uint64_t charge = 0;  // the memory reckoned for it, in twentieths of a byte
};

namespace {

struct Batch {
  std::mutex lock;
  std::condition_variable changed;  // a piece came, a turn ended, the console is free, memory came free
  std::vector<BatchTurn> turns;
  size_t next = 0;         // the next turn to start
  size_t head = 0;         // the turn whose text is being printed
  bool printing = false;   // a thread writes the console
  uint64_t inFlight = 0;   // the sources of the turns started and not yet printed
  uint64_t charged = 0;    // the memory reckoned for them, in twentieths of a byte
  uint64_t budget = 0;     // the memory the batch may take
  size_t writing = 0;      // tables being written
  bool inOrder = false;    // a table found the disk too full: tables go one at a time, in order
};

// Under the lock: true, with the memory reckoned, when an echo of `turn`
// made now keeps the memory of the turns in flight within the bound.
bool ChargeEcho(Batch& batch, BatchTurn& turn) {
  const uint64_t echo = kEcho * turn.size;
  if (batch.charged + echo > kBound * batch.inFlight)
    return false;
  batch.charged += echo;
  turn.charge += echo;
  return true;
}

// Under the lock: the turn now holds `bytes` (of echo, or of its text and
// entries) and nothing else of its work.
void ChargeHolding(Batch& batch, BatchTurn& turn, uint64_t bytes) {
  batch.charged -= turn.charge;
  turn.charge = 20 * bytes;
  batch.charged += turn.charge;
}

uint64_t BytesOf(const HeldEcho& echo) {
  uint64_t bytes = 0;
  for (const std::string& piece : echo)
    bytes += piece.capacity();
  return bytes;
}

uint64_t BytesOf(const EntryList& entries) {
  return 2 * uint64_t(entries.block.capacity()) +
         sizeof(Entry) * uint64_t(entries.entries.capacity());
}

// True when the turn may start: it is the only one, or its memory fits with
// that of the turns in flight.
bool Fits(const Batch& batch, const BatchTurn& turn) {
  return batch.inFlight == 0 ||
         (batch.inFlight + turn.size) * kTurnMemoryPerSourceByte <= batch.budget;
}

// A worker: takes the next file in the listing's order when it fits, until
// every file has been taken.
void RunTurns(Batch& batch) {
  for (;;) {
    BatchTurn* turn = nullptr;
    {
      std::unique_lock<std::mutex> hold(batch.lock);
      batch.changed.wait(hold, [&batch] {
        return batch.next == batch.turns.size() || Fits(batch, batch.turns[batch.next]);
      });
      if (batch.next == batch.turns.size())
        return;
      turn = &batch.turns[batch.next++];
      batch.inFlight += turn->size;
      turn->charge = kWorking * turn->size;
      batch.charged += turn->charge;
    }
    // The turns before it are printed first: their work goes first.
    SetParallelUrgency(turn->index);
    turn->hold.reset(new ConsoleHold(turn->held));
    const FileResult result = TakeTurn(*turn->name, TurnHooks(), turn);
    PassOn(turn);
    turn->hold.reset();
    std::lock_guard<std::mutex> hold(batch.lock);
    turn->result = result;
    turn->done = true;
    batch.changed.notify_all();
  }
}

// The first piece of a later turn whose echo is still to be made, and that
// turn in `turn`; or nullptr.
Piece* EchoToMake(Batch& batch, size_t& turn) {
  for (turn = batch.head + 1; turn < batch.next; ++turn) {
    for (Piece& piece : batch.turns[turn].pieces) {
      if (piece.isEcho)
        return &piece;
    }
  }
  return nullptr;
}

// Makes the echo of `piece`, of the later turn `turn`, in its place, its
// work as urgent as that turn's. Called with the lock held, which it lets
// go meanwhile.
void MakeEcho(Batch& batch, Piece& piece, size_t turn, std::unique_lock<std::mutex>& hold) {
  hold.unlock();
  SetParallelUrgency(turn);
  HeldEcho bytes;
  EchoEntries(piece.entries, &bytes);
  hold.lock();
  ChargeHolding(batch, batch.turns[turn], BytesOf(bytes));
  piece.bytes = std::move(bytes);
  EntryList entries = std::move(piece.entries);
  piece.isEcho = false;
  hold.unlock();
  entries = EntryList();  // the text goes before the lock is taken again
  hold.lock();
}

// The main thread's part: prints the pieces of each turn in order, as they
// come, and moves on to the next turn once a turn has ended and is out.
// While it waits, what it printed goes on to standard output, so that the
// progress shows, and the echo of a later turn that waits is made.
void PrintInTurn(Batch& batch) {
  std::unique_lock<std::mutex> hold(batch.lock);
  bool unflushed = false;
  while (batch.head < batch.turns.size()) {
    BatchTurn& turn = batch.turns[batch.head];
    if (batch.printing) {
      batch.changed.wait(hold);
      continue;
    }
    if (!turn.pieces.empty() || (!turn.done && unflushed)) {
      Piece piece;
      const bool flushOnly = turn.pieces.empty();
      if (!flushOnly) {
        piece = std::move(turn.pieces.front());
        turn.pieces.pop_front();
      }
      batch.printing = true;
      SetParallelUrgency(batch.head);
      hold.unlock();
      if (flushOnly)
        ConsoleFlush();
      if (piece.isEcho)
        EchoEntries(piece.entries);
      for (const std::string& bytes : piece.bytes)
        ConsoleWriteHeld(bytes);
      piece = Piece();  // released before the lock is taken
      hold.lock();
      batch.printing = false;
      unflushed = !flushOnly;
      batch.changed.notify_all();
      continue;
    }
    if (turn.done) {
      batch.inFlight -= turn.size;
      batch.charged -= turn.charge;
      ++batch.head;
      batch.changed.notify_all();
      continue;
    }
    size_t laterTurn = 0;
    Piece* later = EchoToMake(batch, laterTurn);
    if (later && ChargeEcho(batch, batch.turns[laterTurn])) {
      MakeEcho(batch, *later, laterTurn, hold);
      continue;
    }
    batch.changed.wait(hold);
  }
}

// Takes the text and entries of the last turn of a run one file after
// another, which no later turn needs the memory of, and never gives them
// back: the end of the process drops them sooner than giving the block
// back to the system would, before the table's commit (2 to 4 ms at 200k
// entries on a virtual machine).
void LeaveToExit(EntryList& entries) {
  static EntryList* const left = new EntryList;  // never freed
  *left = std::move(entries);
}

}  // namespace

BatchLimits MachineLimits() {
  const uint64_t available = AvailableMemory();
  return BatchLimits{ParallelWidth(), available > 0 ? available / 2 : kMemoryWithoutWord};
}

std::vector<FileResult> ProcessSourceFiles(const std::vector<std::string>& FoundFiles) {
  return ProcessSourceFiles(FoundFiles, MachineLimits());
}

std::vector<FileResult> ProcessSourceFiles(const std::vector<std::string>& FoundFiles,
                                           const BatchLimits& limits) {
  std::vector<FileResult> results;
  const size_t workers = std::min(limits.files, FoundFiles.size());
  if (workers <= 1) {
    for (size_t i = 0; i < FoundFiles.size(); ++i) {
      TurnHooks hooks;
      if (i + 1 == FoundFiles.size())
        hooks.written = LeaveToExit;
      results.push_back(TakeTurn(FoundFiles[i], hooks, nullptr));
    }
    return results;
  }
  Batch batch;
  batch.budget = limits.memory;
  batch.turns.resize(FoundFiles.size());
  for (size_t i = 0; i < FoundFiles.size(); ++i) {
    BatchTurn& turn = batch.turns[i];
    turn.batch = &batch;
    turn.index = i;
    turn.name = &FoundFiles[i];
    turn.size = ListedFileSize(FoundFiles[i]);
  }
  std::vector<std::thread> threads;
  for (size_t w = 0; w < workers; ++w)
    threads.emplace_back(RunTurns, std::ref(batch));
  PrintInTurn(batch);
  for (std::thread& thread : threads)
    thread.join();
  for (const BatchTurn& turn : batch.turns)
    results.push_back(turn.result);
  return results;
}

namespace {

// Puts `piece` after the turn's text so far; a made echo is reckoned as
// all that the turn holds.
void AddPiece(BatchTurn& turn, Piece&& piece, bool madeEcho = false) {
  std::lock_guard<std::mutex> hold(turn.batch->lock);
  if (madeEcho)
    ChargeHolding(*turn.batch, turn, BytesOf(piece.bytes));
  turn.pieces.push_back(std::move(piece));
  turn.batch->changed.notify_all();
}

}  // namespace

void PassOn(BatchTurn* turn) {
  if (!turn)
    return;
  ConsoleFlush();  // the hold's bytes into `held`
  if (turn->held.empty())
    return;
  Piece piece;
  piece.bytes.resize(1);
  piece.bytes[0].swap(turn->held);
  AddPiece(*turn, std::move(piece));
}

bool TakeConsole(BatchTurn* turn) {
  if (!turn)
    return true;
  PassOn(turn);
  Batch& batch = *turn->batch;
  {
    std::unique_lock<std::mutex> hold(batch.lock);
    if (batch.head != turn->index)
      return false;
    batch.changed.wait(hold, [&] { return turn->pieces.empty() && !batch.printing; });
    batch.printing = true;
  }
  turn->hold.reset();  // this thread's text goes straight to standard output now
  return true;
}

void ReturnConsole(BatchTurn* turn) {
  if (!turn)
    return;
  turn->hold.reset(new ConsoleHold(turn->held));
  std::lock_guard<std::mutex> hold(turn->batch->lock);
  turn->batch->printing = false;
  turn->batch->changed.notify_all();
}

void BeginTableWrite(BatchTurn* turn) {
  if (!turn)
    return;
  Batch& batch = *turn->batch;
  std::unique_lock<std::mutex> hold(batch.lock);
  batch.changed.wait(hold, [&] {
    return !batch.inOrder || (batch.head == turn->index && batch.writing == 0);
  });
  ++batch.writing;
}

void EndTableWrite(BatchTurn* turn) {
  if (!turn)
    return;
  std::lock_guard<std::mutex> hold(turn->batch->lock);
  --turn->batch->writing;
  turn->batch->changed.notify_all();
}

bool WaitForRoom(BatchTurn* turn) {
  if (!turn)
    return false;
  Batch& batch = *turn->batch;
  std::unique_lock<std::mutex> hold(batch.lock);
  batch.inOrder = true;
  // While it waits, its write does not hold up the turns before it.
  --batch.writing;
  batch.changed.notify_all();
  batch.changed.wait(hold, [&] { return batch.head == turn->index && batch.writing == 0; });
  ++batch.writing;
  return true;
}

bool MayHoldEcho(BatchTurn* turn) {
  if (!turn)
    return false;
  std::lock_guard<std::mutex> hold(turn->batch->lock);
  return ChargeEcho(*turn->batch, *turn);
}

namespace {

// Puts the turn's text so far and then `piece` in their place.
void Hold(BatchTurn* turn, Piece&& piece, bool madeEcho) {
  if (!turn)
    return;
  PassOn(turn);
  AddPiece(*turn, std::move(piece), madeEcho);
}

}  // namespace

void HoldEcho(BatchTurn* turn, HeldEcho&& echo) {
  Piece piece;
  piece.bytes = std::move(echo);
  Hold(turn, std::move(piece), true);
}

void HoldEcho(BatchTurn* turn, EntryList&& entries) {
  if (!turn)
    return;
  // The turn now holds its text and entries and nothing more of its work:
  // reckoned as that, its echo may fit now, made here on the turn's own
  // thread while the turns before it are still being written or printed.
  bool makeEcho;
  {
    std::lock_guard<std::mutex> hold(turn->batch->lock);
    ChargeHolding(*turn->batch, *turn, BytesOf(entries));
    makeEcho = ChargeEcho(*turn->batch, *turn);
  }
  if (makeEcho) {
    HeldEcho echo;
    EchoEntries(entries, &echo);
    entries = EntryList();  // the text goes before the echo is reckoned as all the turn holds
    HoldEcho(turn, std::move(echo));
    return;
  }
  Piece piece;
  piece.entries = std::move(entries);
  piece.isEcho = true;
  Hold(turn, std::move(piece), false);
}
