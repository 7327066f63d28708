#pragma once

#include "operations/OperKinds.h"

#include <functional>

class IOper;

/// Makes the editor window of each kind. An editor's own folder sets its maker at start-up; a kind without
/// one is opened by no opener (the opener says so).
class OperEditorFactory {
public:
    /// A new top-level editor, not shown yet.
    using Maker = std::function<IOper*()>;

    static void set(OperEditorKind kind, Maker maker);
    static void reset(OperEditorKind kind);
    static bool has(OperEditorKind kind);
    static IOper* create(OperEditorKind kind);
};
