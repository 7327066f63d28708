#pragma once

#include "core/model/TParamBlnc.h"

#include <QString>
#include <QVector>

/// The ten operation-list reports: one window each, differing only in how their rows are read.
struct OperListKind {
    enum class Source { ArcOld, Minus, Foget, Self };

    QString className; // the window's name for its stored settings
    QString caption;
    Source source = Source::ArcOld;
    /// The criterion of an "dsArcOld" list, written into the archive's parameter record.
    void (*criterion)(TParamBlnc&) = nullptr;
    /// The field the user list is built by, and the field that names its rows.
    QString keyField;
    QString nameField;
};

enum class OperList { Del, Corr, Empty, HasViza, NotHasViza, Zatrata, Rate, Minus, Foget, Self };

const OperListKind& operListKind(OperList list);
inline constexpr int OperListCount = 10;
