/*
 * Keeps the list of buffers a user can choose from and passes adding, renaming and deleting to the
 * server. Refresh copies the server's rows into a second, purely local dataset, since that one
 * needs an extra first row the server does not know. That row has a Null id, which currentId
 * translates to LocalBuffer, and renaming and deleting refuse it. The local list changes only
 * after the server has accepted an operation.
 */
#include "operations/model/BuffListModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "operations/model/OperFields.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

namespace {
const QString FId = QStringLiteral("id_Buff");
const QString TxtLocalBuffer = QStringLiteral("Временный буфер");
} // namespace

BuffListModel::BuffListModel(DataModule& dm, QObject* parent) : QObject(parent), m_dm(dm) {
    cdsServer.setProvider(m_dm.rsCA, names::provider::dsBuffList);
    cdsBuffList.addField(FId, FieldType::Integer);
    cdsBuffList.addField(QStringLiteral("id_User"), FieldType::Integer);
    cdsBuffList.addField(OperFields::FName, FieldType::String, 255);
    cdsBuffList.addField(QStringLiteral("DateCreate"), FieldType::DateTime)
        ->setDisplayFormat(DisplayFormat::DateTimeShape);
    cdsBuffList.createDataSet();
    // The rows are a copy for display and are never sent back from here, so logging their changes
    // would serve nothing.
    cdsBuffList.setLogChanges(false);
}

// The local rows are rebuilt from nothing each time, so the position is lost and has to be given
// by id.
void BuffListModel::Refresh(qint64 standOn) {
    cdsServer.close();
    cdsServer.setParam(QStringLiteral("@id_User"), m_dm.id_User);
    cdsServer.open();
    ControlsDisabler quiet(cdsBuffList);
    cdsBuffList.emptyDataSet();
    // The id is left Null on purpose: it is what marks this row as the temporary buffer.
    cdsBuffList.append();
    cdsBuffList.fieldByName(OperFields::FName)->setValue(TxtLocalBuffer);
    cdsBuffList.post();
    for (cdsServer.first(); !cdsServer.eof(); cdsServer.next()) {
        cdsBuffList.append();
        // Fields are matched by name, not position; one that the server's answer lacks stays Null.
        for (int i = 0; i < cdsBuffList.fieldCount(); ++i) {
            Field* to = cdsBuffList.field(i);
            if (Field* from = cdsServer.findField(to->fieldName()))
                to->setValue(from->value());
        }
        cdsBuffList.post();
    }
    // The temporary buffer has no id to locate and is the first row, which also serves when the
    // wanted id is gone.
    if (standOn == names::id::LocalBuffer || !cdsBuffList.locate(FId, Value(standOn)))
        cdsBuffList.first();
}

qint64 BuffListModel::currentId() const {
    if (cdsBuffList.isEmpty())
        return names::id::LocalBuffer;
    const Value id = cdsBuffList.fieldByName(FId)->value();
    return id.isNull() ? names::id::LocalBuffer : id.toInt();
}

QString BuffListModel::currentName() const {
    return cdsBuffList.isEmpty() ? QString() : cdsBuffList.fieldByName(OperFields::FName)->value().toString();
}

bool BuffListModel::onServerBuffer() const {
    return currentId() != names::id::LocalBuffer;
}

bool BuffListModel::Add(const QString& name) {
    const Value id = m_dm.rsCA->call(names::method::OP_BuffAdd, {name});
    // Null and -1 both mean that no buffer was made; any other answer is the new id.
    if (id.isNull() || id.toInt() == -1)
        return false;
    Refresh(id.toInt());
    return true;
}

bool BuffListModel::Edit(const QString& name) {
    if (!onServerBuffer())
        return false;
    // Taken before Refresh, which empties the list that currentId reads.
    const qint64 id = currentId();
    if (m_dm.rsCA->call(names::method::OP_BuffEdit, {id, name}).toInt() != 1)
        return false;
    Refresh(id);
    return true;
}

bool BuffListModel::Delete() {
    if (!onServerBuffer())
        return false;
    if (m_dm.rsCA->call(names::method::OP_BuffDel, {currentId()}).toInt() != 1)
        return false;
    ControlsDisabler quiet(cdsBuffList);
    // Only the shown row goes; cdsServer keeps its copy until the next Refresh.
    cdsBuffList.deleteRecord();
    return true;
}

#include "moc_BuffListModel.cpp"
