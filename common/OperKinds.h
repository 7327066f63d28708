#pragma once

// Operation kinds ("OperVid"), the one set of names the client and the server use for them.

namespace ravel::operkind {

inline constexpr int Empty = 0;
inline constexpr int Ware = 1;
inline constexpr int Finance = 2;
inline constexpr int Service = 3;
inline constexpr int Offset = 4;
inline constexpr int WareOpening = 101;
inline constexpr int FinanceOpening = 102;
inline constexpr int ServiceOpening = 103;
inline constexpr int Reservation = 201;
inline constexpr int RateDifference = -1;

} // namespace ravel::operkind
