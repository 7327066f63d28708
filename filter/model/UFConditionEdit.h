#pragma once

namespace ravel {
class ServerConnection;
}

class TFilterData;

/// The kind of a condition chosen in the conditions frame: the code becomes the condition's, the values are
/// emptied only when the new code takes none (no operator, true/false, empty/not empty), so that a value
/// typed for "равно" stays for "содержит"; the description is made again (an object's name through the
/// connection).
void SetConditionCode(TFilterData& condition, int code, ravel::ServerConnection* connection);
