#pragma once

#include <QString>

namespace ravel {

/// A named local index: fields "A;B", the descending and case-insensitive subsets of them, and options
/// that apply to every field.
struct IndexDef {
    enum Option : quint32 { Descending = 1u << 0, CaseInsensitive = 1u << 1 };
    QString name;
    QString fields;
    QString descFields;
    QString caseInsFields;
    quint32 options = 0;
    bool operator==(const IndexDef&) const = default;
};

} // namespace ravel
