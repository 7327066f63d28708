#pragma once

#include "platform/data/Value.h"

#include <QStringList>

namespace ravel {
class ClientDataSet;
}

/// The list of changed fields an editor shows before it saves an existing record.
class WareChangeList {
public:
    /// The value as the list shows it: "не задано" for an empty one, "Да"/"Нет", numbers in the format,
    /// other values trimmed; texts and the empty mark between double quotes when quoted.
    static QString valueText(const ravel::Value& v, bool quoted, const QString& numberFormat);
    /// Adds "изменено <caption>[: old -> new]" when the trimmed texts differ.
    static void changeLine(const ravel::Value& oldValue, const ravel::Value& newValue, const QString& caption,
                           QStringList& list, bool showValues, const QString& numberFormat);
    /// changeLine over the field's logged old and current value, when the dataset holds pending changes.
    static void logFieldChange(ravel::ClientDataSet& ds, const QString& fieldName, const QString& caption,
                               QStringList& list, bool showValues,
                               const QString& numberFormat = QStringLiteral("0.##"));
};
