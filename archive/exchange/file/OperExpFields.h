#pragma once

#include "platform/data/DataPacket.h"

#include <QVector>

/// The fields of an operation export file (".ads"), in their order: the archive row's fields that another
/// business needs to rebuild an operation by names, and is_Mirr.
class OperExpFields {
public:
    static const QVector<ravel::FieldDef>& all();
    /// Case-insensitive; nullptr when the file format has no such field.
    static const ravel::FieldDef* find(const QString& name);
};
