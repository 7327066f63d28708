/*
 * The constructor sets the key parameter and opens the data set once; value then finds a field by
 * name in visible row 0, testing found first.
 */
#include "budgets/model/BJRecord.h"

using namespace ravel;

BJRecord::BJRecord(DataProvider* provider, const QString& providerName, const QString& keyParam,
                   const Value& key) {
    m_ds.setProvider(provider, providerName);
    m_ds.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    m_ds.setParam(keyParam, key);
    m_ds.open();
}

Value BJRecord::value(const char* field) const {
    const int i = m_ds.fieldIndex(QString::fromLatin1(field));
    return found() && i >= 0 ? m_ds.valueAt(0, i) : Value();
}
