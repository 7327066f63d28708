/*
 * Keeps a list of picked objects in an in-memory dataset that a grid can show. add refuses an id
 * already present, and entries hands the rows out as plain pairs for further work.
 */
#include "operations/wizards/model/WizChosenList.h"

#include "platform/data/Field.h"

using ravel::FieldType;
using ravel::Value;

WizChosenList::WizChosenList() {
    cds.addField(QStringLiteral("ID"), FieldType::Integer);
    cds.addField(QStringLiteral("Name"), FieldType::String, 255);
    cds.createDataSet();
}

bool WizChosenList::add(qint64 id, const QString& name) {
    // cds is public and may have been closed since the constructor created it.
    if (!cds.active())
        cds.createDataSet();
    // The lookup answers Null only when no row has this id.
    if (!cds.lookup(QStringLiteral("ID"), Value(id), QStringLiteral("ID")).isNull())
        return false;
    cds.append();
    cds.fieldByName(QStringLiteral("ID"))->setValue(Value(id));
    cds.fieldByName(QStringLiteral("Name"))->setValue(Value(name));
    cds.post();
    return true;
}

void WizChosenList::removeCurrent() {
    if (cds.active() && !cds.isEmpty())
        cds.deleteRecord();
}

void WizChosenList::clear() {
    if (cds.active())
        cds.emptyDataSet();
}

// Reads by row index, which leaves the current row alone.
QVector<std::pair<qint64, QString>> WizChosenList::entries() const {
    QVector<std::pair<qint64, QString>> out;
    const int id = cds.fieldIndex(QStringLiteral("ID"));
    const int name = cds.fieldIndex(QStringLiteral("Name"));
    for (int row = 0; row < cds.visibleRowCount(); ++row)
        out.append({cds.valueAt(row, id).toInt(), cds.valueAt(row, name).toString()});
    return out;
}
