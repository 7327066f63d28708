#pragma once

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/data/Value.h"

#include <QString>

// Field access the wizards' models share; the code names fields in Latin-1.

inline void setField(ravel::ClientDataSet& ds, const char* name, const ravel::Value& v) {
    ds.fieldByName(QString::fromLatin1(name))->setValue(v);
}

inline bool editing(const ravel::ClientDataSet& ds) {
    return ds.state() == ravel::DataSetState::Edit || ds.state() == ravel::DataSetState::Insert;
}
