/*
 * Lists a business's archiving runs, starts and deletes runs through server calls, and moves
 * archived operations to files and back. Calls that change the runs are followed by Reload, which
 * re-reads the list and finds the user's run again by key. For export, CountArchived supplies the
 * number range that ExportFiles cuts into parts, so it has to be called first. Restoring goes the
 * other way: the file is loaded and checked, then its rows are sent one by one inside a single
 * server transaction, which is committed after the last row.
 */
#include "archive/exchange/model/ArcOperModel.h"

#include "archive/exchange/file/ExchangeFile.h"
#include "archive/exchange/model/ExchangeTexts.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/RecordPackers.h"
#include "core/model/ServerTrans.h"
#include "platform/data/DataSetError.h"
#include "platform/data/DataSetFile.h"
#include "platform/data/Field.h"
#include "platform/data/FileErrorText.h"
#include "platform/net/ServerConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace ravel;

namespace {

// An answer of Arc_OP_OperAdd that RestoreFile tests before its general check for values below 1,
// since -13 would pass that one too and give the less exact message.
constexpr int RestoredBefore = -13;

const QString RunKey = QStringLiteral("id_Arc");

} // namespace

ArcOperModel::ArcOperModel(DataModule& dm, QObject* parent) : QObject(parent), m_dm(dm) {
    cdsList.setProvider(dm.rsCA, names::provider::dsArc_OPList);
    cdsOld.setProvider(dm.rsCA, names::provider::dsOldOperList);
}

// The list is closed before the parameter changes, so rows of the previous business can't remain.
// With a business of 0 or less it stays closed, hasRuns() is false and currentRun() answers 0.
void ArcOperModel::SetBusiness(qint64 business) {
    m_business = business;
    cdsList.close();
    cdsList.setParam(QStringLiteral("@id_business"), Value(business));
    if (business > 0 && cdsList.provider())
        cdsList.open();
}

qint64 ArcOperModel::currentRun() const {
    if (!hasRuns() || cdsList.recNo() < 1)
        return 0;
    return cdsList.fieldByName(RunKey)->value().toInt();
}

// The key is read before closing, because row positions shift when a run is added or deleted. If
// the remembered run is gone, the search matches nothing and the cursor stays where open() put it.
void ArcOperModel::Reload() {
    if (m_business <= 0 || !cdsList.provider())
        return;
    const qint64 run = currentRun();
    cdsList.close();
    cdsList.open();
    const int key = cdsList.fieldIndex(RunKey);
    for (int r = 0; run > 0 && r < cdsList.recordCount(); ++r)
        if (cdsList.valueAt(r, key).toInt() == run) {
            cdsList.setCurrentRow(r);
            break;
        }
}

// After the reload the run that was current before is selected again, not the new one; the caller
// gets the new run's id from the answer. A null answer becomes 0.
qint64 ArcOperModel::Archive(const QDate& before) {
    QVector<Value> a = {Value(m_business), Value(DateTime::fromQDate(before)), m_dm.id_User};
    const Value run = m_dm.rsCA->call(names::method::Arc_OperAdd, a);
    Reload();
    return run.isNull() ? 0 : run.toInt();
}

void ArcOperModel::ClearRun(qint64 id_Arc) {
    QVector<Value> a = {Value(m_business), Value(id_Arc)};
    m_dm.rsCA->call(names::method::Arc_OperClear, a);
    Reload();
}

// The call writes its results back into the second and third arguments, which are in the order of
// Count's fields: first number, then count.
ArcOperModel::Count ArcOperModel::CountArchived() {
    QVector<Value> a = {Value(m_business), Value(0), Value(0)};
    m_dm.rsCA->call(names::method::Arc_OldOperCount, a);
    return {a[1].toInt(), a[2].toInt()};
}

// For "arc.aex" with 401 and 800 the extension is cut from the base and put back after the
// numbers, giving "arc 401_800.aex" in the same directory. A name without a suffix gets none.
QString ArcOperModel::partFileName(const QString& chosen, qint64 p, qint64 last) {
    const QFileInfo info(chosen);
    QString base = info.fileName();
    const int at = base.indexOf(QStringLiteral(".aex"));
    if (at >= 0)
        base.remove(at, 4);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.dir().filePath(QStringLiteral("%1 %2_%3%4").arg(base).arg(p).arg(last).arg(suffix));
}

namespace {

// One part file: the rows as the provider answered them.
void writePart(const QVector<FieldDef>& fields, RowTable&& rows, const QString& path) {
    DataSetFile::Content c;
    c.fields = fields;
    c.rows = std::move(rows);
    // Status, originals and order each need one entry per row. The sizes come from c.rows because
    // rows has already been moved from. Order is the identity, so the rows keep the sequence they
    // arrived in.
    c.status = QVector<quint8>(c.rows.size(), 0);
    c.originals = QVector<Row>(c.rows.size());
    c.order.reserve(c.rows.size());
    for (qsizetype i = 0; i < c.rows.size(); ++i)
        c.order.push_back(static_cast<quint32>(i));
    const QByteArray bytes = DataSetFile::write(c);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DataSetError(
            QStringLiteral("Не удалось создать файл «%1»: %2").arg(path, fileErrorText(f, true)));
    // write() may merely fill the buffer, so a full disk can first show in flush(); both are
    // checked before the part counts as written.
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw DataSetError(
            QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, fileErrorText(f, true)));
}

} // namespace

// Up to 400 numbers go into the chosen file itself, and a count of 0 takes this path too. Above
// that the range is split: first 101 and count 1000 give last 1100 and the parts 101..500,
// 501..900 and 901..1100. The chosen name then serves as a pattern for the part names.
QStringList ArcOperModel::ExportFiles(const QString& chosen, const Count& count, const Progress& progress) {
    QStringList written;
    auto open = [&](qint64 from, qint64 to) {
        cdsOld.close();
        cdsOld.setParam(QStringLiteral("@id_business"), Value(m_business));
        cdsOld.setParam(QStringLiteral("@id_OP_Arc1"), Value(from));
        cdsOld.setParam(QStringLiteral("@id_OP_Arc2"), Value(to));
        cdsOld.open();
    };
    if (count.count <= OpersPerFile) {
        open(-1, -1);
        cdsOld.saveToFile(chosen);
        cdsOld.close();
        written << chosen;
        return written;
    }
    // A few reads of many parts each, every part file written from its slice of the rows: no call per
    // part, and memory bounded by a block, not by the archive.
    const qint64 last = count.first + count.count - 1;
    // 400 numbers times 25 parts is 10000 per read, so numbers 1..10500 take two reads: 1..10000
    // and 10001..10500.
    const qint64 block = qint64(OpersPerFile) * PartsPerRead;
    for (qint64 b = count.first; b <= last; b += block) {
        open(b, std::min(b + block - 1, last));
        const DataPacket rows = cdsOld.data();
        cdsOld.close();
        const int ordNum = rows.fieldIndex(QStringLiteral("OrdNum"));
        if (ordNum < 0)
            throw Error(QStringLiteral("В архивных записях нет поля OrdNum"));
        // The row position runs on through all parts of the block, so the rows must come in
        // ascending OrdNum. Rows sharing a number land in the same part. A part whose numbers have
        // no rows is still written, as an empty file.
        qsizetype r = 0;
        for (qint64 p = b; p <= std::min(b + block - 1, last); p += OpersPerFile) {
            if (progress)
                progress(p - count.first, last - count.first);
            const qint64 end = std::min(p + OpersPerFile - 1, last);
            RowTable part;
            while (r < rows.rows.size() && rows.rows.value(r, ordNum).toInt() <= end)
                part.append(rows.rows.row(r++));
            const QString path = partFileName(chosen, p, end);
            writePart(rows.fields, std::move(part), path);
            written << path;
        }
    }
    return written;
}

// Rows of one operation must be adjacent, because a change of id starts a new operation. Ids 7, 7,
// 9 make two operations: the first two rows put their wares under the id returned for 7, and the
// answer is 2. Loading comes before the transaction, so a bad file is refused before anything is
// sent.
int ArcOperModel::RestoreFile(const QString& path, const Progress& progress) {
    ExchangeFile::loadArchive(cdsFile, path);
    const int idIndex = cdsFile.fieldIndex(QStringLiteral("id_Oper"));
    const int goodsIndex = cdsFile.fieldIndex(QStringLiteral("id_Goods"));
    // Reads from the current row, so setCurrentRow must come first in the loop. A field the file
    // lacks gives an empty Value instead of an error.
    auto text = [this](const char* name) {
        const Field* f = cdsFile.findField(QLatin1String(name));
        return f ? f->value() : Value();
    };
    int restored = 0;
    ServerTransGuard trans(m_dm.rsCA);
    qint64 previous = 0;
    qint64 restoredId = 0;
    for (int r = 0; r < cdsFile.recordCount(); ++r) {
        if (progress)
            progress(r, cdsFile.recordCount());
        cdsFile.setCurrentRow(r);
        const qint64 id = cdsFile.valueAt(r, idIndex).toInt();
        if (id != previous) {
            previous = id;
            V_Arc_OP_Oper rec;
            rec.fillFromArchiveRow(cdsFile);
            Value packed;
            PackArcOper(rec, packed);
            QVector<Value> a = {packed,           text("Imp_PayBasic"), text("AccInv_PayAssignment"),
                                text("Contract"), text("OpComment"),    Value(m_business)};
            const Value answer = m_dm.rsCA->call(names::method::Arc_OP_OperAdd, a);
            restoredId = answer.isNull() ? -1 : answer.toInt();
            if (restoredId == RestoredBefore)
                throw Error(ExchangeTexts::ArcImpAgain);
            if (restoredId < 1)
                throw Error(ExchangeTexts::ArcImpError);
            ++restored;
        }
        // A row without goods adds the operation alone. restoredId is kept from the operation's
        // first row, so later ware rows attach to the same new operation.
        if (goodsIndex >= 0 && !cdsFile.valueAt(r, goodsIndex).isNull()) {
            V_Arc_OP_Oper_Ware line;
            line.fillFrom(cdsFile);
            Value packed;
            PackArcOperWare(line, packed);
            QVector<Value> a = {packed, Value(restoredId)};
            const Value answer = m_dm.rsCA->call(names::method::Arc_OP_OperWareAdd, a);
            if (answer.isNull() || answer.toInt() <= 0)
                throw Error(ExchangeTexts::ArcImpError);
        }
    }
    // Any throw above leaves before this point, and the guard then ends the transaction without a
    // commit.
    trans.Commit();
    cdsFile.close();
    return restored;
}

QString ArcOperModel::defaultExportName(const QDateTime& now) {
    return QStringLiteral("ArcExport ") + now.toString(QStringLiteral("yyyy_MM_dd hh_mm"));
}

#include "moc_ArcOperModel.cpp"
