#pragma once

/// What a catalog's save method answers instead of the saved id when it refuses, so that the user is told
/// why: a name another object of the same list already has is not a fault of the connection or the rights.
namespace saveanswer {

/// Refused: no right, a value missing or out of range, the object gone.
inline constexpr int Refused = -1;
/// Refused: another object of the list (the business's warehouses, accounts, a dictionary, the businesses)
/// already has the name.
inline constexpr int NameTaken = -2;

} // namespace saveanswer
