#pragma once

#include <QString>

/// The editor windows of the operation kinds.
enum class OperEditorKind { Empty, Ware, Fin, Offset, WareFFF, FinFFF, CrnCh };
inline constexpr int OperEditorKindCount = 7;

/// One editor of the kind table: its window's class and caption and the opener that shows it.
struct OperEditorInfo {
    OperEditorKind kind;
    const char* windowClass;
    const char* caption; // UTF-8
    const char* opener;
};

class OperKinds {
public:
    static const OperEditorInfo& info(OperEditorKind kind);
    /// The editor a row of that kind opens in; false for kinds without an editor (services, unknown).
    static bool editorOfRow(int operVid, OperEditorKind& kind);
    /// The kind the editor writes: a ware editor on a reservation writes reservations.
    static int operVid(OperEditorKind kind, bool isRez);
    /// The right asked before a new, corrected or copied operation of the editor opens.
    static int newRight(OperEditorKind kind, bool isRez);
    static QString caption(OperEditorKind kind);
};
