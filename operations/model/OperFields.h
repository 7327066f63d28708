#pragma once

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/data/Value.h"

#include <QString>

// Field names and field access the operation models share; the code names fields in Latin-1. In a
// namespace: the names are short and the catalogs publish an FName of their own.
namespace OperFields {

inline const QString FName = QStringLiteral("Name");

inline ravel::Field* f(ravel::ClientDataSet& ds, const char* name) {
    return ds.fieldByName(QString::fromLatin1(name));
}

// Null when the dataset has no such field.
inline ravel::Value fieldValue(const ravel::ClientDataSet& ds, const char* name) {
    const ravel::Field* field = ds.findField(QString::fromLatin1(name));
    return field ? field->value() : ravel::Value();
}

// Sets a field of a row being edited only when the value changes, so that a pass over unchanged data
// leaves no change behind.
inline bool setIfDiffers(ravel::ClientDataSet& ds, const char* name, const ravel::Value& v) {
    ravel::Field* field = ds.findField(QString::fromLatin1(name));
    if (!field || ravel::Value::sameValue(field->value(), v))
        return false;
    field->setValue(v);
    return true;
}

} // namespace OperFields

/// Whether the operation row under the cursor is complete enough for a visa.
bool OperHasCA(const ravel::ClientDataSet& ds);
