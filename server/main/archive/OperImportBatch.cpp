#include "server/main/archive/OperImportBatch.h"

#include "common/OperHeaderFields.h"
#include "common/OperImportPack.h"
#include "common/OperKinds.h"
#include "server/db/Database.h"
#include "server/db/Transaction.h"
#include "server/main/archive/ImportNames.h"
#include "server/main/archive/ImportStock.h"
#include "server/main/archive/ImportedOper.h"
#include "server/main/catalogs/WareFamily.h"
#include "server/main/operations/OperRecord.h"
#include "server/main/operations/WareStockRule.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/Figures.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"
#include "server/main/service/packets/PackedTable.h"
#include "server/main/service/transactions/KeptRowsPause.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <optional>

namespace ravel::server {

namespace {

namespace pack = OperImportPack;

// Columns of the operations table (OperImportPack::operations).
enum OpCol {
    cKey,
    cOperVid,
    cCorrect,
    cOperTypeIn,
    cCurrencyOper,
    cPriceOper,
    cCurrencySys,
    cSummSys,
    cImpAcc,
    cAccExt,
    cWarehouse,
    cWarehouseExt,
    cManufact,
    cManufactExt,
    cImpRepr,
    cContrAgent,
    cKoeff,
    cFormal,
    cFunc,
    cPayBasic,
    cPayAssignment,
    cComment,
    cContract,
    cReprEx,
    cDateCreate
};
enum LineCol { lOper, lCtg, lWare, lMeasure, lAmount, lPrice, lSumm };
enum ExtraCol { eOper, eType, eNum, eDig, eStr, eDate };

QString cellText(const Value& v) {
    return v.isNull() ? QString() : v.asString().trimmed();
}

// What the lines of a new operation need of its header.
struct NewOper {
    qint64 id = 0;
    qint64 moment = 0; // its date
    int kind = 0;
    bool incoming = false;
    Value place; // warehouse, else manufacture
    Value warehouse, warehouseExt;
    Value rateOper;
    double rateInv = 1;
    double rateMain = 1;
    Value rateStored; // RateInv and RateMain as stored
};

// SQLite's ROUND(x) of a double.
double sqlRound(double r) {
    constexpr double Whole = 4503599627370496.0; // 2^52: no fraction left
    if (r < -Whole || r > Whole)
        return r;
    return static_cast<double>(static_cast<qint64>(r + (r < 0 ? -0.5 : 0.5)));
}

// What an import stores of an operation, a line and an extra value, in the order they are bound.
constexpr char OperColumns[] =
    "id_business, OperVid, id_UserCreator, Correct, OperTypeIn, Id_CurrencyOper, PriceOper_m4, RateOper, "
    "Id_CurrencySys, SummSys_m4, RateSys, id_Acc, id_Acc_Ext, id_Warehouse, id_Warehouse_Ext, id_Manufact, "
    "id_Manufact_Ext, id_Repr, id_ContrAgent, Koeff, id_FormalDistrib, id_FuncDistrib, Imp_PayBasic, "
    "AccInv_PayAssignment, OpComment, Contract, id_Repr_Ex, id_Replicator, id_LC_Oper, Id_CurrencyInv, "
    "RateInv, RateMain, DateCreate, DateLocal, RealDataCreate";
constexpr char LineColumns[] = "id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, AmountOperBaseMS, "
                               "PriceOper_m4, SummSys_m4, PriceInv_m4";
constexpr char ExtraColumns[] = "id_Oper, Type, NumPrm, DigVal, StrVal, DateVal";

class Batch {
public:
    Batch(Session& s, qint64 business, const Value& replicator)
        : m_s(s), m_db(s.db()), m_business(business), m_replicator(replicator), m_names(s.db(), business) {}

    void run(const RowTable& ops, const RowTable& lines, const RowTable& extras);
    const RowTable& answers() const { return m_answers; }
    bool refused() const { return m_refused; }

private:
    std::optional<NewOper> create(const Row& op, QString& reason);
    /// The operation's own date, else the moment a new operation is dated now; nullopt, with the reason,
    /// when that day is closed in the business.
    std::optional<qint64> momentOf(const Row& op, QString& reason);
    bool blocked(qint64 moment);
    void addLine(const NewOper& op, const Row& line, QVector<ImportStock::Posting>& postings);
    void addExtra(const NewOper& op, const Row& extra);
    void flush();
    Value rate(const Value& currency, qint64 moment);
    bool mayWrite(int kind);

    Session& m_s;
    Database& m_db;
    qint64 m_business;
    Value m_replicator;
    ImportNames m_names;
    QHash<QPair<qint64, qint64>, Value> m_rates; // by currency and moment
    QHash<qint64, bool> m_blocked;               // by day
    std::optional<std::optional<qint64>> m_now;
    QHash<int, bool> m_rights;
    Statement m_seenKey, m_stageOper, m_stageLine, m_stageExtra, m_noteNew;
    qint64 m_nextId = 0;
    QSet<qint64> m_stagedKeys;
    RowTable m_answers;
    bool m_refused = false;
    ImportStock m_stock{m_db};
    std::optional<Value> m_curBsn;
};

bool Batch::mayWrite(int kind) {
    const auto it = m_rights.constFind(kind);
    if (it != m_rights.constEnd())
        return it.value();
    const bool may = OperRecord::mayWrite(m_s, kind, m_business);
    m_rights.insert(kind, may);
    return may;
}

Value Batch::rate(const Value& currency, qint64 moment) {
    if (currency.isNull())
        return Value();
    const QPair<qint64, qint64> key{currency.toInt(), moment};
    const auto it = m_rates.constFind(key);
    if (it != m_rates.constEnd())
        return it.value();
    const Value r = Figures::rateAt(m_db, currency, Value(m_business), moment);
    m_rates.insert(key, r);
    return r;
}

bool Batch::blocked(qint64 moment) {
    const qint64 day = moment / 86400000;
    const auto it = m_blocked.constFind(day);
    if (it != m_blocked.constEnd())
        return it.value();
    return *m_blocked.insert(day, Figures::blocked(m_db, Value(m_business), moment));
}

// An exported operation keeps its date, as a payment of a statement and a restored operation do; one
// that carries none is dated as a new operation of the business is.
std::optional<qint64> Batch::momentOf(const Row& o, QString& reason) {
    const Value date = ImportedOper::date(o[cDateCreate], QStringLiteral("DateCreate"));
    if (date.isNull()) {
        if (!m_now)
            m_now = Figures::newOperationMoment(m_db, Value(m_business));
        if (!*m_now)
            reason = QStringLiteral("День закрыт: новые операции в бизнесе не создаются");
        return *m_now;
    }
    const qint64 moment = date.toInt();
    if (blocked(moment)) {
        reason = QStringLiteral("день операции %1 закрыт в этом бизнесе")
                     .arg(DateTime{moment}.date().toString(QStringLiteral("dd.MM.yyyy")));
        return std::nullopt;
    }
    return moment;
}

std::optional<NewOper> Batch::create(const Row& o, QString& reason) {
    if (o[cOperVid].isNull())
        ImportedOper::wrongField(QStringLiteral("OperVid"));
    const int kind = static_cast<int>(o[cOperVid].toInt());
    if (!mayWrite(kind)) {
        reason = OperRecord::refusalText(OperRecord::Refused);
        return std::nullopt;
    }
    const Value key = o[cKey];
    if (key.isNull() || key.toInt() <= 0)
        throw ServerFault(QStringLiteral("Не указан номер операции отправителя"));
    const Value koeff = o[cKoeff];
    if (!koeff.isNull() && koeff.toInt() != -1 && koeff.toInt() != 0 && koeff.toInt() != 1)
        ImportedOper::wrongField(QStringLiteral("Koeff"));
    // Without a replicator the sender is this system's own export: its numbers count per business.
    if (m_stagedKeys.contains(key.toInt()))
        return NewOper{};
    m_seenKey.reset();
    m_seenKey.bindAll({key, m_replicator, Value(m_business)});
    if (m_seenKey.step())
        return NewOper{};
    const std::optional<qint64> dated = momentOf(o, reason);
    if (!dated)
        return std::nullopt;
    const qint64 moment = *dated;
    const Value price = ImportedOper::number(o[cPriceOper], QStringLiteral("PriceOper"));
    const Value summ = ImportedOper::number(o[cSummSys], QStringLiteral("SummSys"));
    const Value bsn(m_business);
    const Value curOper = m_names.currency(cellText(o[cCurrencyOper]));
    const Value curSys = m_names.currency(cellText(o[cCurrencySys]));
    if (!m_curBsn)
        m_curBsn = Figures::businessCurrency(m_db, bsn);
    const Value curBsn = *m_curBsn;
    const ImportNames::Party party = m_names.representative(cellText(o[cImpRepr]), cellText(o[cContrAgent]));
    const Value counterparty =
        party.repr.isNull() ? m_names.counterparty(cellText(o[cContrAgent])) : party.counterparty;
    const Value reprEx = m_names.representative(cellText(o[cReprEx]), QString()).repr;
    NewOper n;
    n.moment = moment;
    n.kind = kind;
    n.incoming = o[cOperTypeIn].isNull() ? false : o[cOperTypeIn].toBool();
    n.rateOper = rate(curOper, moment);
    const Value rateMain = rate(curBsn, moment);
    n.rateMain = rateMain.isNull() || rateMain.toDouble() == 0 ? 1.0 : rateMain.toDouble();
    n.rateInv = n.rateMain;
    const Value warehouse = m_names.place(ImportNames::Warehouse, cellText(o[cWarehouse]));
    const Value manufact = m_names.place(ImportNames::Manufacture, cellText(o[cManufact]));
    n.place = warehouse.isNull() ? manufact : warehouse;
    n.warehouse = warehouse;
    n.rateStored = rateMain;
    const Row values = {bsn,
                        Value(kind),
                        Value(m_s.userId()),
                        Value(o[cCorrect].isNull() ? 0 : (o[cCorrect].toBool() ? 1 : 0)),
                        Value(n.incoming ? 1 : 0),
                        curOper,
                        m4(price),
                        n.rateOper,
                        curSys,
                        m4(summ),
                        rate(curSys, moment),
                        m_names.place(ImportNames::Account, cellText(o[cImpAcc])),
                        m_names.place(ImportNames::Account, cellText(o[cAccExt])),
                        warehouse,
                        m_names.place(ImportNames::Warehouse, cellText(o[cWarehouseExt])),
                        manufact,
                        m_names.place(ImportNames::Manufacture, cellText(o[cManufactExt])),
                        party.repr,
                        counterparty,
                        koeff,
                        m_names.formalDistrib(cellText(o[cFormal])),
                        m_names.funcDistrib(cellText(o[cFunc])),
                        arg::textOrNull(o[cPayBasic], TextLength),
                        arg::textOrNull(o[cPayAssignment], TextLength),
                        arg::textOrNull(o[cComment], TextLength),
                        arg::textOrNull(o[cContract], TextLength),
                        reprEx,
                        m_replicator,
                        key,
                        curBsn,
                        rateMain,
                        rateMain,
                        Value(moment),
                        Value(DateTime::now().ms),
                        Value(moment)};
    n.warehouseExt = values[14];
    n.id = m_nextId++;
    m_stagedKeys.insert(key.toInt());
    m_stageOper.reset();
    m_stageOper.bind(1, Value(n.id));
    for (qsizetype i = 0; i < values.size(); ++i)
        m_stageOper.bind(static_cast<int>(i + 2), values[i]);
    m_stageOper.exec();
    m_noteNew.reset();
    m_noteNew.bindAll({Value(n.id)});
    m_noteNew.exec();
    return n;
}

// A ware line by the names of the ware, its category and measure; the cost is the server's, as for a line
// sent without one. Its postings to warehouses are those v_PostWare gives for the values stored: the own
// warehouse of a ware operation and, for a transfer, the second one the other way; the value the line's
// amount at its cost in the business currency, rounded as SQLite rounds.
void Batch::addLine(const NewOper& op, const Row& l, QVector<ImportStock::Posting>& postings) {
    const ImportNames::Ware w = m_names.ware(cellText(l[lWare]), cellText(l[lCtg]), cellText(l[lMeasure]));
    const Value amount = ImportedOper::number(l[lAmount], QStringLiteral("AmountOper"));
    const Value price = ImportedOper::number(l[lPrice], QStringLiteral("PriceOper"));
    const Value summ = ImportedOper::number(l[lSumm], QStringLiteral("SummSys"));
    const double k = w.koef.isNull() ? 1.0 : w.koef.toDouble();
    Value cost;
    if (op.incoming) {
        if (!price.isNull() && !op.rateOper.isNull())
            cost = Value(price.toDouble() * op.rateOper.toDouble() / op.rateInv);
    } else if (!op.place.isNull()) {
        Value average;
        if (!op.warehouse.isNull()) {
            average = m_stock.price(w.goods.toInt(), op.place.toInt(), op.moment);
        } else {
            // A manufacture is a place of its own, which the staged stock does not follow: what the call
            // wrote so far is stored first and the manufacture's average read as a line packet reads it.
            flush();
            average =
                WareFamily::stockAt(m_db, w.goods.toInt(), 'M', op.place.toInt(), op.moment, op.id).price;
        }
        if (!average.isNull())
            cost = Value(average.toDouble() * k * op.rateMain / op.rateInv);
    }
    m_stageLine.reset();
    m_stageLine.bindAll({Value(op.id), w.goods, w.measure, w.koef, amount,
                         amount.isNull() ? Value() : Value(amount.toDouble() * k), m4(price), m4(summ),
                         m4(cost)});
    m_stageLine.exec();
    if ((op.kind != ravel::operkind::Ware && op.kind != ravel::operkind::WareOpening) || amount.isNull())
        return;
    const double sign = op.incoming ? 1 : -1;
    double value = 0;
    if (!cost.isNull()) {
        const double rateInv = op.rateStored.isNull() ? 1.0 : op.rateStored.toDouble();
        value = amount.toDouble() * static_cast<double>(m4(cost).toInt()) / 10000.0 * rateInv / op.rateMain;
    }
    const double qty = amount.toDouble() * k;
    if (!op.warehouse.isNull())
        postings.append({w.goods.toInt(), op.warehouse.toInt(), sign * qty, sqlRound(sign * value * 10000)});
    if (op.kind == ravel::operkind::Ware && !op.warehouseExt.isNull())
        postings.append(
            {w.goods.toInt(), op.warehouseExt.toInt(), -sign * qty, sqlRound(-sign * value * 10000)});
}

// One extra value (type 1 a number, 2 a text, 3 a date) in a slot the business defines.
void Batch::addExtra(const NewOper& op, const Row& e) {
    const qint64 type = e[eType].isNull() ? 0 : e[eType].toInt();
    const qint64 slot = e[eNum].isNull() ? 0 : e[eNum].toInt();
    if (type < 1 || type > operheader::ExtraTypes || slot < 1 || slot > operheader::ExtraSlots)
        ImportedOper::wrongExtraSlot();
    Value dig, str, date;
    if (type == 1)
        dig = ImportedOper::number(e[eDig], QStringLiteral("DigVal"));
    else if (type == 2)
        str = arg::textOrNull(e[eStr], ExtraTextLength);
    else
        date = ImportedOper::date(e[eDate], QStringLiteral("DateVal"));
    if (dig.isNull() && str.isNull() && date.isNull())
        return;
    m_stageExtra.reset();
    m_stageExtra.bindAll({Value(op.id), Value(type), Value(slot), dig, str, date});
    m_stageExtra.exec();
}

void Batch::flush() {
    m_db.exec(QStringLiteral("INSERT INTO op_Oper2 (id_Oper, %1, VatIn, AutoGen) SELECT id_Oper, %1, 1, 0 "
                             "FROM temp.tmp_ImpOper ORDER BY id_Oper")
                  .arg(QLatin1String(OperColumns)));
    m_db.exec(QStringLiteral("INSERT INTO op_OperWare (%1) SELECT %1 FROM temp.tmp_ImpLine ORDER BY seq")
                  .arg(QLatin1String(LineColumns)));
    // A value sent twice for one slot: the later one stays, as when each was written in turn.
    m_db.exec(QStringLiteral("INSERT INTO op_OperExtData (%1) SELECT %1 FROM temp.tmp_ImpExtra WHERE true "
                             "ORDER BY seq ON CONFLICT (id_Oper, Type, NumPrm) DO UPDATE SET "
                             "DigVal = excluded.DigVal, StrVal = excluded.StrVal, DateVal = excluded.DateVal")
                  .arg(QLatin1String(ExtraColumns)));
    m_db.exec(QStringLiteral("DELETE FROM temp.tmp_ImpOper; DELETE FROM temp.tmp_ImpLine; "
                             "DELETE FROM temp.tmp_ImpExtra"));
    m_stock.flushed();
}

void Batch::run(const RowTable& ops, const RowTable& lines, const RowTable& extras) {
    m_db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tmp_ImportNew (id_Oper INTEGER PRIMARY KEY)"));
    m_db.exec(QStringLiteral("DELETE FROM temp.tmp_ImportNew"));
    m_seenKey = m_db.prepare(
        QStringLiteral("SELECT 1 FROM op_Oper2 WHERE id_LC_Oper = ?1 AND id_Replicator IS ?2 AND "
                       "(?2 IS NOT NULL OR id_business = ?3) LIMIT 1"));
    // A call's operations wait in staging tables (untyped: values keep what was bound) and go into the
    // stored tables a statement each (flush), which SQLite journals once instead of once per row.
    m_db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tmp_ImpOper (id_Oper INTEGER PRIMARY KEY, %1)")
                  .arg(QLatin1String(OperColumns)));
    m_db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tmp_ImpLine (seq INTEGER PRIMARY KEY, %1)")
                  .arg(QLatin1String(LineColumns)));
    m_db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tmp_ImpExtra (seq INTEGER PRIMARY KEY, %1)")
                  .arg(QLatin1String(ExtraColumns)));
    m_db.exec(QStringLiteral("DELETE FROM temp.tmp_ImpOper; DELETE FROM temp.tmp_ImpLine; "
                             "DELETE FROM temp.tmp_ImpExtra"));
    auto staging = [this](const char* table, const QString& columns, int count) {
        QStringList marks;
        for (int i = 0; i < count; ++i)
            marks << QStringLiteral("?");
        return m_db.prepare(QStringLiteral("INSERT INTO temp.%1 (%2) VALUES (%3)")
                                .arg(QLatin1String(table), columns, marks.join(QLatin1Char(','))));
    };
    m_stageOper = staging("tmp_ImpOper", QStringLiteral("id_Oper, ") + QLatin1String(OperColumns), 36);
    m_stageLine = staging("tmp_ImpLine", QLatin1String(LineColumns), 9);
    m_stageExtra = staging("tmp_ImpExtra", QLatin1String(ExtraColumns), 6);
    // Ids as SQLite's AUTOINCREMENT would give them, so that lines and values name their operation.
    m_nextId =
        m_db.scalar(QStringLiteral(
                        "SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'op_Oper2'), 0), "
                        "COALESCE((SELECT MAX(id_Oper) FROM op_Oper2), 0)) + 1"))
            .toInt();
    m_noteNew = m_db.prepare(QStringLiteral("INSERT INTO temp.tmp_ImportNew (id_Oper) VALUES (?)"));

    // Lines and values by their operation's place, so that each operation is written whole, in order.
    QVector<QVector<int>> linesOf(ops.size()), extrasOf(ops.size());
    auto bucket = [&](const RowTable& t, int col, QVector<QVector<int>>& out, const char* what) {
        for (qsizetype r = 0; r < t.size(); ++r) {
            const Value at = t.value(r, col);
            if (at.isNull() || at.toInt() < 0 || at.toInt() >= ops.size())
                throw ServerFault(QStringLiteral("%1 %2 ссылается на операцию, которой нет в пакете")
                                      .arg(QString::fromUtf8(what))
                                      .arg(r + 1));
            out[at.toInt()].push_back(static_cast<int>(r));
        }
    };
    bucket(lines, lOper, linesOf, "Строка");
    bucket(extras, eOper, extrasOf, "Значение");

    KeptRowsPause keep(m_db);
    const qint64 firstId = m_nextId;
    for (qsizetype i = 0; i < ops.size(); ++i) {
        QString reason;
        const std::optional<NewOper> n = create(ops.row(i), reason);
        if (!n) {
            m_refused = true;
            m_answers.append({Value(pack::Refused), Value(reason)});
            return;
        }
        if (n->id == 0) {
            m_answers.append({Value(pack::AlreadyImported), Value()});
            continue;
        }
        if (!linesOf[i].isEmpty()) {
            // A reservation holds stock without postings: the rule's own reading judges it, over what is
            // stored.
            if (n->kind == ravel::operkind::Reservation) {
                flush();
                WareStockRule::note(m_s, n->id);
            }
            QVector<ImportStock::Posting> postings;
            for (int r : linesOf[i])
                addLine(*n, lines.row(r), postings);
            if (n->kind == ravel::operkind::Reservation) {
                flush();
                WareStockRule::judge(m_s, n->id);
                m_stock.forgetHeld();
            } else {
                m_stock.written(postings, n->moment);
            }
        }
        for (int r : extrasOf[i])
            addExtra(*n, extras.row(r));
        m_answers.append({Value(n->id), Value()});
    }
    flush();
    keep.writeFor(firstId, m_nextId - 1);
    OperRecord::createdMany(m_s, QStringLiteral("temp.tmp_ImportNew"));
}

} // namespace

Value OperImportBatch::import(Session& s, QVector<Value>& a) {
    const qint64 business = a[0].toInt();
    s.checkUserArg(a[1]);
    Database& db = s.db();
    const Value replicator = ImportedOper::id(a[2], QStringLiteral("id_Replicator"));
    if (!replicator.isNull() &&
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM Rpl_Replicator WHERE id_Replicator = ?"), {replicator})
                .toInt() == 0)
        throw ServerFault(QStringLiteral("Репликатор с кодом %1 не существует").arg(replicator.toInt()));
    const RowTable ops =
        PackedTable::read(a[3], pack::operations(), QStringLiteral("Операции"), pack::MaxOperations);
    const RowTable lines =
        PackedTable::read(a[4], pack::lines(), QStringLiteral("Строки"), pack::MaxRowsPerTable);
    const RowTable extras =
        PackedTable::read(a[5], pack::extras(), QStringLiteral("Доп. значения"), pack::MaxRowsPerTable);
    Transaction tx(db);
    Batch batch(s, business, replicator);
    batch.run(ops, lines, extras);
    RowTable answers = batch.answers();
    if (batch.refused()) {
        // Nothing of a refused call stays: not its operations, not the objects made for them. The refused
        // operation carries its reason; the others are answered Null (not written).
        tx.rollback();
        const qsizetype at = answers.size() - 1;
        RowTable all;
        for (qsizetype i = 0; i < ops.size(); ++i)
            all.append(i == at ? answers.row(at) : Row{Value(), Value()});
        answers = all;
    } else {
        tx.commit();
    }
    return Value(PackedTable::write(pack::answers(), answers));
}

} // namespace ravel::server
