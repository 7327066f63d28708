/*
 * Keeps one maker function per editor kind, in a table indexed by the enum value. Creating a kind
 * with an empty slot gives nullptr instead of calling an empty std::function, which would throw.
 */
#include "operations/OperEditorFactory.h"

#include <array>

namespace {

// Built on first use, so registration does not depend on the initialization order of other files.
std::array<OperEditorFactory::Maker, OperEditorKindCount>& makers() {
    static std::array<OperEditorFactory::Maker, OperEditorKindCount> all;
    return all;
}

} // namespace

void OperEditorFactory::set(OperEditorKind kind, Maker maker) {
    makers()[static_cast<size_t>(kind)] = std::move(maker);
}

void OperEditorFactory::reset(OperEditorKind kind) {
    makers()[static_cast<size_t>(kind)] = nullptr;
}

bool OperEditorFactory::has(OperEditorKind kind) {
    return static_cast<bool>(makers()[static_cast<size_t>(kind)]);
}

IOper* OperEditorFactory::create(OperEditorKind kind) {
    return has(kind) ? makers()[static_cast<size_t>(kind)]() : nullptr;
}
