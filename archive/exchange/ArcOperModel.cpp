/*
 * Keeps the list of archiving runs of one business and moves archived operations between the
 * server and files. SetBusiness opens the list; Archive and ClearRun change the runs on the server
 * and then go through Reload, which keeps the current run selected. CountArchived yields the Count
 * that ExportFiles takes to decide between one file and several. RestoreFile goes the other way
 * and sends a file's rows back inside one transaction. The server calls use DM->rsCA, so DM must
 * exist before them.
 */
#include "archive/exchange/ArcOperModel.h"

#include "archive/exchange/file/ExchangeFile.h"
#include "archive/exchange/ExchangeTexts.h"
#include "common/Names.h"
#include "core/RecordPackers.h"
#include "core/ServerTrans.h"
#include "core/TDM.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"

#include <QDir>
#include <QFileInfo>

using namespace ravel;

namespace {

// The server's answer for an operation that was already restored. RestoreFile tests it before the
// general check for answers below 1, which would otherwise swallow it and give the less exact
// message.
constexpr int RestoredBefore = -13;

const QString RunKey = QStringLiteral("id_Arc");

} // namespace

ArcOperModel::ArcOperModel(QObject* parent) : QObject(parent) {
    if (DM) {
        cdsList.setProvider(DM->rsCA, names::provider::dsArc_OPList);
        cdsOld.setProvider(DM->rsCA, names::provider::dsOldOperList);
    }
}

// The list is closed before its parameter changes and opened again only for a positive business,
// so zero or a negative number leaves it closed and empty of runs.
void ArcOperModel::SetBusiness(qint64 business) {
    m_business = business;
    cdsList.close();
    cdsList.setParam(QStringLiteral("@id_business"), Value(business));
    if (business > 0 && cdsList.provider())
        cdsList.open();
}

// Gives 0 when no run is current, so callers can treat any positive number as a real run.
qint64 ArcOperModel::currentRun() const {
    if (!hasRuns() || cdsList.recNo() < 1)
        return 0;
    return cdsList.fieldByName(RunKey)->value().toInt();
}

void ArcOperModel::Reload() {
    if (m_business <= 0 || !cdsList.provider())
        return;
    // Read before the close, because the current row is lost with the dataset.
    const qint64 run = currentRun();
    cdsList.close();
    cdsList.open();
    const int key = cdsList.fieldIndex(RunKey);
    for (int r = 0; run > 0 && r < cdsList.recordCount(); ++r)
        if (cdsList.valueAt(r, key).toInt() == run) {
            // If the run has gone, as after ClearRun, no row matches and the position stays where
            // opening put it.
            cdsList.setCurrentRow(r);
            break;
        }
}

// Archives the operations of the current business up to the given date's boundary as the server
// applies it; a null answer becomes 0.
qint64 ArcOperModel::Archive(const QDate& before) {
    QVector<Value> a = {Value(m_business), Value(DateTime::fromQDate(before)), DM->id_User};
    const Value run = DM->rsCA->call(names::method::Arc_OperAdd, a);
    Reload();
    return run.isNull() ? 0 : run.toInt();
}

void ArcOperModel::ClearRun(qint64 id_Arc) {
    QVector<Value> a = {Value(m_business), Value(id_Arc)};
    DM->rsCA->call(names::method::Arc_OperClear, a);
    Reload();
}

// The last two arguments are placeholders that the call overwrites; the result is read back from
// the same vector.
ArcOperModel::Count ArcOperModel::CountArchived() {
    QVector<Value> a = {Value(m_business), Value(0), Value(0)};
    DM->rsCA->call(names::method::Arc_OldOperCount, a);
    return {a[1].toInt(), a[2].toInt()};
}

// Puts the part's range between name and extension: "ops.aex" with 1 and 500 gives "ops 1_500.aex"
// in the same directory.
QString ArcOperModel::partFileName(const QString& chosen, qint64 p, qint64 last) {
    const QFileInfo info(chosen);
    QString base = info.fileName();
    const int at = base.indexOf(QStringLiteral(".aex"));
    if (at >= 0)
        base.remove(at, 4);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.dir().filePath(QStringLiteral("%1 %2_%3%4").arg(base).arg(p).arg(last).arg(suffix));
}

QStringList ArcOperModel::ExportFiles(const QString& chosen, const Count& count, const Progress& progress) {
    QStringList written;
    // Reopens cdsOld for one range and writes it out. The parameters must be set while the dataset
    // is closed, and the path is listed only after the write succeeded.
    auto save = [&](qint64 from, qint64 to, const QString& path) {
        cdsOld.close();
        cdsOld.setParam(QStringLiteral("@id_business"), Value(m_business));
        cdsOld.setParam(QStringLiteral("@id_OP_Arc1"), Value(from));
        cdsOld.setParam(QStringLiteral("@id_OP_Arc2"), Value(to));
        cdsOld.open();
        cdsOld.saveToFile(path);
        cdsOld.close();
        written << path;
    };
    if (count.count <= OpersPerFile) {
        // The pair -1, -1 stands for no range limits: the whole archive goes to the chosen name
        // unchanged.
        save(-1, -1, chosen);
        return written;
    }
    // The range is inclusive at both ends. Were OpersPerFile 1000, first 1 and count 2500 would
    // give last 2500 and the parts 1-1000, 1001-2000 and 2001-2500, the final one cut by std::min.
    const qint64 last = count.first + count.count - 1;
    for (qint64 p = count.first; p <= last; p += OpersPerFile) {
        if (progress)
            progress(p - count.first, last - count.first);
        const qint64 end = std::min(p + OpersPerFile - 1, last);
        save(p, end, partFileName(chosen, p, end));
    }
    return written;
}

// Rows of one operation must stand together in the file: the operation is sent when the id
// changes, and its goods lines follow under the id the server returned. Ids 7, 7, 9 make two
// operations, so the result is 2. Any refusal throws before Commit is reached.
int ArcOperModel::RestoreFile(const QString& path, const Progress& progress) {
    ExchangeFile::loadArchive(cdsFile, path);
    const int idIndex = cdsFile.fieldIndex(QStringLiteral("id_Oper"));
    const int goodsIndex = cdsFile.fieldIndex(QStringLiteral("id_Goods"));
    auto text = [this](const char* name) {
        const Field* f = cdsFile.findField(QLatin1String(name));
        return f ? f->value() : Value();
    };
    int restored = 0;
    ServerTransGuard trans(DM->rsCA);
    qint64 previous = 0;
    qint64 restoredId = 0;
    for (int r = 0; r < cdsFile.recordCount(); ++r) {
        if (progress)
            progress(r, cdsFile.recordCount());
        // The text lambda and both fill calls read the current row, so it has to move along with
        // r.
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
            const Value answer = DM->rsCA->call(names::method::Arc_OP_OperAdd, a);
            // Kept across rows, since later goods lines of the same operation need it. A null
            // answer becomes -1 and so counts as a failure.
            restoredId = answer.isNull() ? -1 : answer.toInt();
            if (restoredId == RestoredBefore)
                throw Error(ExchangeTexts::ArcImpAgain);
            if (restoredId < 1)
                throw Error(ExchangeTexts::ArcImpError);
            ++restored;
        }
        // A row without goods only carries the operation itself and adds no line.
        if (goodsIndex >= 0 && !cdsFile.valueAt(r, goodsIndex).isNull()) {
            V_Arc_OP_Oper_Ware line;
            line.fillFrom(cdsFile);
            Value packed;
            PackArcOperWare(line, packed);
            QVector<Value> a = {packed, Value(restoredId)};
            const Value answer = DM->rsCA->call(names::method::Arc_OP_OperWareAdd, a);
            if (answer.isNull() || answer.toInt() <= 0)
                throw Error(ExchangeTexts::ArcImpError);
        }
    }
    trans.Commit();
    cdsFile.close();
    return restored;
}

// Underscores replace the colon of the time, which Windows does not allow in file names.
QString ArcOperModel::defaultExportName(const QDateTime& now) {
    return QStringLiteral("ArcExport ") + now.toString(QStringLiteral("yyyy_MM_dd hh_mm"));
}
