// The machine's cores for the work of one run: a body run for every index of
// a range on a set of helper threads and on the caller's, and a variant that
// finishes the indexes one at a time in their order, for results that must
// leave in order (console text, for one).
#pragma once

#include <cstddef>
#include <functional>

// How many threads work on a range at once: the usable cores, the caller's
// thread among them.
size_t ParallelWidth();

// Runs body(i) once for every i in [0, count) and returns when all have run.
// The helpers and the calling thread take the indexes in increasing order;
// with one core, or one index, the caller runs them all itself. The body may
// call ParallelFor again: the inner caller works on its own range while it
// waits, so calls nest without running out of threads.
void ParallelFor(size_t count, const std::function<void(size_t)>& body);

// How urgent the ranges are that this thread starts from now on: when
// several wait for helpers, those of the lowest number go first, and a helper
// leaves a range for a more urgent one between two indexes. 0, the most
// urgent, by default; a helper working on a range takes its number, so that
// ranges started inside it are as urgent.
void SetParallelUrgency(size_t urgency);

// ParallelFor when `together`, else body(i) for every i in order on the
// calling thread: for work that is only worth sharing out when it is large.
void ParallelForIf(bool together, size_t count, const std::function<void(size_t)>& body);

// Runs work(i) for every i as ParallelFor does, and finish(i) once work(i)
// has run, one finish at a time, in the order of i, on whichever thread is
// free. At most `window` indexes (at least 1) are between the start of their
// work and the end of their finish, so that their results can live in
// `window` slots: index i uses slot i % window.
void ParallelForInOrder(size_t count, size_t window, const std::function<void(size_t)>& work,
                        const std::function<void(size_t)>& finish);
