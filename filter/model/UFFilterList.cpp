/*
 * Keeps a user's saved filters in a dataset read through the connection, narrows them by name and
 * deletes them on the server. Load must run before there is a current row.
 */
#include "filter/model/UFFilterList.h"

#include "common/Names.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

UFFilterList::UFFilterList(ServerConnection& connection, const Value& userId)
    : m_connection(connection), m_user(userId) {
    m_ds.setProvider(&m_connection, names::provider::dsFltList);
    // Both sides are in upper case, so letter case does not count. The callback holds `this`,
    // which is why the object must stay in place.
    m_ds.onFilterRecord = [this](ClientDataSet& ds) {
        if (m_nameFilter.isEmpty())
            return true;
        return ds.fieldByName(QStringLiteral("Name"))->asString().toUpper().contains(m_nameFilter);
    };
}

void UFFilterList::Load() {
    m_ds.close();
    m_ds.setParam(QStringLiteral("@id_User"), m_user);
    m_ds.open();
}

void UFFilterList::Reload(qint64 id) {
    Load();
    if (!m_ds.locate(QStringLiteral("id_Filter"), Value(id)))
        m_ds.first();
}

QString UFFilterList::SetNameFilter(const QString& text) {
    const QString upper = text.toUpper();
    m_nameFilter = upper.trimmed();
    // Switching the filter off and on again makes the dataset test its rows against the new text.
    m_ds.setFiltered(false);
    if (!m_nameFilter.isEmpty())
        m_ds.setFiltered(true);
    return upper;
}

bool UFFilterList::HasRows() const {
    return m_ds.active() && !m_ds.isEmpty();
}

qint64 UFFilterList::CurrentID() const {
    if (!HasRows())
        return -1;
    return m_ds.fieldByName(QStringLiteral("id_Filter"))->asInteger();
}

bool UFFilterList::DeleteCurrent() {
    const qint64 id = CurrentID();
    if (id < 0)
        return false;
    if (m_connection.call(names::method::FilterDel, {Value(id)}).toInt() != 1)
        return false;
    // The deleted id is no longer found, so Reload falls back to the first row.
    Reload(id);
    return true;
}
