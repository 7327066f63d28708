#pragma once

#include "platform/data/ClientDataSet.h"
#include "platform/data/Value.h"

#include <QString>

namespace ravel {
class DataProvider;
}

/// One record of a budget property provider ("dsBJProp", "dsBJTProp", "dsBIP") read by its key: the
/// first row's fields, Null where there is no row or no such field.
class BJRecord {
public:
    BJRecord(ravel::DataProvider* provider, const QString& providerName, const QString& keyParam,
             const ravel::Value& key);
    bool found() const { return m_ds.visibleRowCount() > 0; }
    ravel::Value value(const char* field) const;

private:
    ravel::ClientDataSet m_ds;
};
