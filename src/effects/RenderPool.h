// The worker pool of picture making: the compositor's bands of rows, the
// rows of the generators and the independent drawings of a cold render all
// run on it. It has one thread per processor the process may use (the
// calling thread counts as one). A job wakes the sleeping threads once; they
// share its items with the caller and sleep again as soon as no items are
// left, without spinning, so an idle game costs no processor time.
//
// Work handed to the pool must not throw past its body: a body's exception
// is caught, the remaining items still run, and the first exception is
// thrown again on the calling thread once all items are done.
#pragma once

#include <cstdint>
#include <functional>

namespace RenderPool {

// The number of threads a job may use: the limit when one is set, else the
// processors of the machine.
int Threads();
// Limits the pool to n threads (1: everything on the calling thread);
// 0 lifts the limit. For comparisons and tests.
void SetThreadLimit(int n);

// Runs body(i) for every i in [0, count), spread over the pool, and returns
// once all are done. Called from inside pool work, the items join the same
// pool (no thread is created or oversubscribed); the calling thread runs
// whatever items no other thread took.
void ForEach(int count, const std::function<void(int)>& body);

// Rows [0, rows) cut into bands of at least minRows rows (about two per
// thread, so a busy processor does not hold up the rest): body(first, end)
// for each band, spread over the pool.
void ForBands(int rows, int minRows, const std::function<void(int first, int end)>& body);

// The number of bands ForBands cuts rows into.
int BandCount(int rows, int minRows);

// The fewest rows of a band of pictures width pixels wide: a band of fewer
// pixels costs more to hand to a thread than it saves.
int MinBandRows(int width);

// Pictures of fewer pixels than this are composed on one thread: it takes a
// fraction of a millisecond, less than waking the pool on a busy machine.
// Tests set 0 to cut even small pictures into bands.
int64_t SmallPicturePixels();
void SetSmallPicturePixels(int64_t pixels);

}  // namespace RenderPool
