#pragma once

namespace ravel {

/// Keeps the memory the process frees for its next requests instead of handing it back to the system at
/// once. A request or answer of many rows allocates and frees megabytes in small blocks; with the C
/// library's defaults the freed top of each thread's heap goes back to the system past 128 KiB and blocks
/// past 128 KiB are mapped afresh, so the next such request faults all of it in again page by page, which
/// costs more than reading its rows. Freed memory above 64 MiB per heap still goes back. Call once, early;
/// later calls change nothing.
void keepFreedMemory();

} // namespace ravel
