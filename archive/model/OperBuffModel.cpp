/*
 * Presents one of two DataModule datasets, the temporary buffer or a server buffer, as the shown
 * buffer. FBuff makes the choice in dataSet(), through which the counting, listing and clearing
 * go. A file import runs in two steps: ReadFile() yields operation ids, then Load() has the server
 * turn them into archive rows and hands these to the data module.
 */
#include "archive/model/OperBuffModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "operations/model/BuffFile.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <QSet>

using namespace ravel;

namespace {
const QString LocalName = QStringLiteral("Временный буфер");
const QString FIdOper = QStringLiteral("id_Oper");

// Closes the dataset on every path.
struct Closer {
    ClientDataSet& ds;
    ~Closer() { ds.close(); }
};
} // namespace

OperBuffModel::OperBuffModel(DataModule& dm, QObject* parent)
    : QObject(parent), FBuff(names::id::LocalBuffer), FName(LocalName), m_dm(dm) {
    cdsBufImp.setProvider(dm.rsCA, names::provider::dsBufImp);
    // Both buffers are connected once, so switching needs no reconnecting; contentsChanged also
    // fires for the buffer that is not shown.
    for (ClientDataSet* buffer : {&dm.cdsLCBuff, &dm.cdsOPBuff}) {
        connect(buffer, &ClientDataSet::dataReset, this, &OperBuffModel::contentsChanged);
        connect(buffer, &ClientDataSet::rowInserted, this, &OperBuffModel::contentsChanged);
        connect(buffer, &ClientDataSet::rowRemoved, this, &OperBuffModel::contentsChanged);
    }
}

ClientDataSet* OperBuffModel::openShown() {
    // Only the temporary buffer is opened on demand here; a server buffer was already opened by
    // ChooseBuffer().
    if (FBuff == names::id::LocalBuffer)
        m_dm.OpenLocalBuffer();
    return dataSet();
}

ClientDataSet* OperBuffModel::dataSet() const {
    return FBuff == names::id::LocalBuffer ? &m_dm.cdsLCBuff : &m_dm.cdsOPBuff;
}

void OperBuffModel::ChooseBuffer(qint64 id_Buff, const QString& name) {
    FBuff = id_Buff;
    FName = name;
    if (id_Buff == names::id::LocalBuffer) {
        // Leaving a server buffer closes its rows. The temporary one is not opened here, which is
        // left to openShown().
        m_dm.cdsOPBuff.close();
        return;
    }
    // Closing first makes open() read the rows again, even when the same buffer is chosen twice.
    m_dm.cdsOPBuff.close();
    m_dm.cdsOPBuff.setProvider(m_dm.rsCA, names::provider::dsOPBuff);
    m_dm.cdsOPBuff.setParam(QStringLiteral("@id_Buff"), id_Buff);
    m_dm.cdsOPBuff.open();
}

bool OperBuffModel::hasRows() const {
    return rowCount() > 0;
}

int OperBuffModel::rowCount() const {
    const ClientDataSet* ds = dataSet();
    return ds->active() ? ds->recordCount() : 0;
}

QVector<qint64> OperBuffModel::operations() const {
    const ClientDataSet* ds = dataSet();
    QVector<qint64> ids;
    if (!ds->active())
        return ids;
    const int column = ds->fieldIndex(FIdOper);
    // The set answers whether an id was met, the vector keeps the order: rows 7, 9, 7 give 7, 9.
    QSet<qint64> seen;
    for (int row = 0; row < ds->visibleRowCount(); ++row) {
        const qint64 id = ds->valueAt(row, column).toInt();
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    return ids;
}

void OperBuffModel::SaveToFile(const QString& path) const {
    BuffFile::write(path, operations());
}

QVector<qint64> OperBuffModel::ReadFile(const QString& path) const {
    return BuffFile::read(path);
}

void OperBuffModel::Clear() {
    ClientDataSet* ds = dataSet();
    if (!ds->active() || ds->isEmpty())
        return;
    // Lists every visible row by index, so three rows give 0, 1, 2.
    QVector<int> rows(ds->visibleRowCount());
    for (int i = 0; i < rows.size(); ++i)
        rows[i] = i;
    m_dm.DeleteRowsFromBuffer(*ds, rows);
}

void OperBuffModel::Load(const QVector<qint64>& ids) {
    if (ids.isEmpty())
        return;
    // The list is written anew from the numbers read: the file's own text never goes to the server.
    cdsBufImp.close();
    cdsBufImp.setParam(QStringLiteral("@LDList"), QString::fromLatin1(BuffFile::text(ids)));
    // Declared before open(), so the dataset is also closed when open() or AddRowsToBuffer()
    // throws.
    Closer closer{cdsBufImp};
    cdsBufImp.open();
    QVector<int> rows(cdsBufImp.visibleRowCount());
    for (int i = 0; i < rows.size(); ++i)
        rows[i] = i;
    // Only rows the server returned are added, so an id it gives no row for is left out.
    m_dm.AddRowsToBuffer(cdsBufImp, rows, FBuff);
}

#include "moc_OperBuffModel.cpp"
