#pragma once

namespace ravel {

/// Keeps the memory the process frees for its next requests instead of handing it back to the system at
/// once. A request or answer of many rows allocates and frees megabytes in small blocks; with the C
/// library's defaults the freed top of each thread's heap goes back to the system past 128 KiB and blocks
/// past 128 KiB are mapped afresh, so the next such request faults all of it in again page by page, which
/// costs more than reading its rows. Freed memory above `trimFromBytes` at the top of a heap goes back, down
/// to `padBytes`, the room a heap also takes beyond each growth. Blocks of `mapFromBytes` or more are mapped
/// apart and go back as they are freed: a server taking in requests of megabytes passes less, so that they
/// never stay in a thread's heap where other threads cannot reuse them. A server passes a smaller pad and
/// trim too: each of its threads' heaps keeps its free top (a full trim hands back only the first thread's),
/// and tens of threads that once waited for a turn would each keep up to their trim. Call once, early;
/// later calls change nothing.
void keepFreedMemory(int mapFromBytes = 32 * 1024 * 1024, int trimFromBytes = 64 * 1024 * 1024,
                     int padBytes = 16 * 1024 * 1024);

/// Hands the free memory of every thread's heap back to the system (what keepFreedMemory keeps), for after a
/// burst of large requests: the process does not stay at its peak. Takes some milliseconds; safe from any
/// thread.
void giveFreedMemoryBack();

} // namespace ravel
