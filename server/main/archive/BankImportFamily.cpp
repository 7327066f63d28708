/*
 * Turns payments read from a bank statement into finance operations in op_Oper2. Both handlers
 * decode their arguments into Payment values and pass them to a PaymentWriter, whose constructor
 * settles what the payments share and whose write() then refuses, recognises or inserts each one.
 * The batch handler reads all its payments before the first write and sends them through one
 * writer, so closed days, rates and parties found for one payment serve the next. An expected
 * refusal comes back as a code of the class, while malformed input throws.
 */
#include "server/main/archive/BankImportFamily.h"

#include "common/ImportPacks.h"
#include "common/Names.h"
#include "common/OperKinds.h"
#include "common/OperRights.h"
#include "platform/data/RowPack.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/archive/DChSessions.h"
#include "server/main/archive/ImportedOper.h"
#include "server/main/operations/OperRecord.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/Figures.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"

#include <QHash>
#include <cmath>

namespace ravel::server {

namespace {

// Amounts are stored as whole ten-thousandths, so 12.34 becomes 123400. Rounding matters because
// the product of doubles can land just below the whole number, and truncation would then lose a
// unit.
qint64 amountM4(double v) {
    return std::llround(v * 10000.0);
}

// The representative named so in the business, or one with that taxpayer number; a named one that is not
// there yet is created with its counterparty, both awaiting approval.
struct Party {
    // Both stay Null when nothing matches and there is no name to create from; the payment is then
    // written without a party.
    Value repr, counterparty;
};

Party partyOf(Database& db, qint64 business, const QString& name, const QString& inn) {
    Party p;
    // The name is tried before the number. Sorting by Disabled and then by id makes the choice
    // among namesakes repeatable from one import to the next.
    if (!name.isEmpty())
        p.repr = db.scalar(
            QStringLiteral("SELECT id_Repr FROM CA_Repr WHERE id_business = ? AND NameKey = fold(?) "
                           "ORDER BY Disabled, id_Repr LIMIT 1"),
            {business, name});
    // Reached when the name is empty or unknown, so a firm spelled differently in the statement is
    // still found by its number instead of being created again.
    if (p.repr.isNull() && !inn.isEmpty())
        p.repr = db.scalar(QStringLiteral("SELECT id_Repr FROM CA_Repr WHERE id_business = ? AND INN = ? "
                                          "ORDER BY Disabled, id_Repr LIMIT 1"),
                           {business, inn});
    if (!p.repr.isNull()) {
        p.counterparty =
            db.scalar(QStringLiteral("SELECT id_ContrAgent FROM CA_Repr WHERE id_Repr = ?"), {p.repr});
        return p;
    }
    // A taxpayer number alone is not enough to create a party.
    if (name.isEmpty())
        return p;
    // The counterparty goes first because the representative row carries its id. Each
    // lastInsertId() has to be read before the next insert replaces it.
    db.execute(
        QStringLiteral("INSERT INTO CA_ContrAgent (id_business, Name, NameKey) VALUES (?, ?, fold(?))"),
        {business, arg::cut(name, 50), arg::cut(name, 50)});
    p.counterparty = db.lastInsertId();
    // The representative keeps up to 255 characters where the counterparty keeps 50. The lookup
    // above searches this table, so the longer name is the one a later payment is matched against.
    db.execute(QStringLiteral("INSERT INTO CA_Repr (id_ContrAgent, id_business, isJur, Name, NameKey, INN) "
                              "VALUES (?, ?, 1, ?, fold(?), ?)"),
               {p.counterparty, business, arg::cut(name, 255), arg::cut(name, 255),
                inn.isEmpty() ? Value() : Value(arg::cut(inn, 50))});
    p.repr = db.lastInsertId();
    return p;
}

// The amount is in plain currency units and positive; the direction is held by incoming alone. The
// moment is in milliseconds.
struct Payment {
    qint64 moment = 0;
    bool incoming = false;
    double amount = 0;
    Value docNo, comment, corrAccount;
    QString name, inn;
};

// Writes the payments of one statement: what every payment shares (the right, the account, the currency)
// is judged once, each name is looked up once, and the statements are prepared once.
class PaymentWriter {
public:
    PaymentWriter(Session& s, const Value& business, const Value& account, const QString& currencyName)
        : m_s(s), m_db(s.db()), m_business(business), m_account(account) {
        // Without the right the constructor stops here and leaves both statements unprepared, so
        // write() must test m_right before it touches them.
        m_right = !business.isNull() && OperRecord::mayWrite(s, ravel::operkind::Finance, business.toInt());
        if (!m_right)
            return;
        m_accountOk =
            !account.isNull() &&
            m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Acc_Acc WHERE id_Acc = ? AND id_business = ?"),
                        {account, business})
                    .toInt() > 0;
        // A currency of the business wins over a shared one, since "id_Bsn IS NULL" sorts 0 before
        // 1: with a shared row 2 and an own row 9 of the same name, 9 is taken.
        m_currency = m_db.scalar(
            QStringLiteral("SELECT Id_Currency FROM Crn_Currency WHERE fold(ShortName) = fold(?) "
                           "AND (id_Bsn IS NULL OR id_Bsn = ?) ORDER BY id_Bsn IS NULL, Id_Currency LIMIT 1"),
            {currencyName, business});
        m_businessCurrency = Figures::businessCurrency(m_db, business);
        // A payment counts as stored when account, moment, business, direction, amount and
        // document number agree; the payer and the comment are not compared. Deleted and hidden
        // operations are left out, so a payment whose operation was deleted can be loaded again.
        m_stored = m_db.prepare(withKinds(QStringLiteral(
            "SELECT id_Oper FROM op_Oper2 WHERE id_Acc = ? AND DateCreate = ? AND id_business = ? "
            "AND OperVid = {Finance} AND OperTypeIn = ? AND PriceOper_m4 = ? "
            "AND COALESCE(AccInv_PayAssignment, '') = ? AND Deleted = 0 AND HidedOper = 0 LIMIT 1")));
        // The operation kind is written into the text by withKinds, so it takes no placeholder:
        // write() binds 19 values for 20 columns, in this order.
        m_insert = m_db.prepare(withKinds(QStringLiteral(
            "INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, DateLocal, RealDataCreate, "
            "id_UserCreator, Id_CurrencyOper, PriceOper_m4, RateOper, Id_CurrencySys, SummSys_m4, RateSys, "
            "RateMain, id_Acc, id_Repr, id_ContrAgent, AccInv_PayAssignment, OpComment, Imp_PayBasic) "
            "VALUES (?, {Finance}, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")));
    }

    // The new finance operation's id, AlreadyImported for a payment stored before, or a refusal.
    Value write(const Payment& p) {
        if (!m_right)
            return BankImportFamily::NoRight;
        // The upper bound protects amountM4: 1e14 times 10000 is 1e18, which still fits a qint64
        // (about 9.2e18). The finiteness test is needed because NaN passes both comparisons.
        if (!std::isfinite(p.amount) || p.amount <= 0 || p.amount > 1e14)
            return BankImportFamily::BadAmount;
        if (blocked(p.moment))
            return BankImportFamily::DayClosed;
        if (!m_accountOk)
            return BankImportFamily::ForeignAccount;
        if (m_currency.isNull())
            return BankImportFamily::UnknownCurrency;
        // The same statement loaded twice must not pay twice.
        m_stored.bindAll({m_account, p.moment, m_business, p.incoming ? 1 : 0, amountM4(p.amount),
                          p.docNo.isNull() ? QString() : p.docNo.toString()});
        // The result is saved before the reset, which frees the statement for the next payment
        // whichever way this one ends.
        const bool stored = m_stored.step();
        m_stored.reset();
        if (stored)
            return BankImportFamily::AlreadyImported;
        // The party is resolved only after the duplicate test, so a skipped payment creates no
        // counterparty.
        const Party party = partyFor(p.name, p.inn);
        const Value rate = rateAt(m_currency, p.moment);
        // The operation and system currencies are the same here, hence the repeated currency,
        // amount and rate. RateMain alone takes the rate of the business's own currency at that
        // moment.
        m_insert.bindAll({m_business, p.incoming ? 1 : 0, p.moment, DateTime::now().ms, p.moment,
                          m_s.userId(), m_currency, amountM4(p.amount), rate, m_currency, amountM4(p.amount),
                          rate, rateAt(m_businessCurrency, p.moment), m_account, party.repr,
                          party.counterparty, p.docNo, p.comment, p.corrAccount});
        m_insert.exec();
        m_insert.reset();
        // Read before OperRecord::created, because an insert made there would change the last id.
        const qint64 id = m_db.lastInsertId();
        OperRecord::created(m_s, id);
        return id;
    }

private:
    // Milliseconds divided by 86400000 give a whole day number, for instance 1700000000000 gives
    // 19675, so payments of one day share a single query.
    bool blocked(qint64 moment) {
        const qint64 day = moment / 86400000;
        const auto it = m_blocked.constFind(day);
        if (it != m_blocked.constEnd())
            return *it;
        return *m_blocked.insert(day, Figures::blocked(m_db, m_business, moment));
    }
    // The key holds the exact moment, so payments with the same date and time share a rate. The
    // payment's currency and the business's use the same cache.
    Value rateAt(const Value& currency, qint64 moment) {
        const QPair<qint64, qint64> key{currency.toInt(), moment};
        const auto it = m_rates.constFind(key);
        if (it != m_rates.constEnd())
            return *it;
        return *m_rates.insert(key, Figures::rateAt(m_db, currency, m_business, moment));
    }
    // The zero character keeps the two parts apart: "ab" with "c" and "a" with "bc" get different
    // keys. A party created for one payment is cached like a found one.
    Party partyFor(const QString& name, const QString& inn) {
        const QString key = name + QChar(0) + inn;
        const auto it = m_parties.constFind(key);
        if (it != m_parties.constEnd())
            return *it;
        return *m_parties.insert(key, partyOf(m_db, m_business.toInt(), name, inn));
    }

    Session& m_s;
    Database& m_db;
    Value m_business, m_account, m_currency, m_businessCurrency;
    // Both start false, so the constructor's early return leaves a writer that refuses all
    // payments.
    bool m_right = false, m_accountOk = false;
    Statement m_stored, m_insert;
    QHash<qint64, bool> m_blocked;
    QHash<QPair<qint64, qint64>, Value> m_rates;
    QHash<QString, Party> m_parties;
};

// "DCh_Oper_Solmar" (date, business, kind 2, incoming, currency short name, amount, account, document
// number, comment, correspondent account, counterparty name or Null, taxpayer number, -, 0): the new finance
// operation's id, AlreadyImported for a payment stored before, or a refusal of the class.
Value importPayment(Session& s, QVector<Value>& a) {
    // Another operation kind is answered as a missing right, before a writer is built.
    if (a[2].toInt() != ravel::operkind::Finance)
        return BankImportFamily::NoRight;
    PaymentWriter w(s, arg::idOrNull(a[1]), arg::idOrNull(a[6]), arg::text(a[4], 10));
    Payment p;
    // The argument number in the fault counts from 1, while the vector index counts from 0.
    p.moment = arg::date(a[0], fault::argument(1, names::method::DCh_Oper_Solmar)).toInt();
    p.incoming = arg::flag(a[3]);
    p.amount = a[5].toDouble();
    p.docNo = arg::textOrNull(a[7], TextLength);
    p.comment = arg::textOrNull(a[8], TextLength);
    p.corrAccount = arg::textOrNull(a[9], TextLength);
    // Trimming turns a field of blanks into an empty one, which partyOf neither searches for nor
    // creates.
    p.name = arg::text(a[10], 255).trimmed();
    p.inn = arg::text(a[11], 50).trimmed();
    return w.write(p);
}

// The order must follow the Pay* indexes of importpack, through which the cells are read. The
// assertion notices a changed number of columns but not a changed order.
const QVector<RowPack::Column>& paymentColumns() {
    using namespace RowPack;
    const quint32 text = tagBit(Null) | tagBit(Text);
    static_assert(importpack::PaymentColumns == 8);
    static const QVector<Column> columns{{tagBit(Moment), 0},
                                         {tagBit(Integer), 0},
                                         {tagBit(Integer) | tagBit(Float), 0},
                                         {text, TextLength},
                                         {text, TextLength},
                                         {text, TextLength},
                                         {text, 255},
                                         {text, 50}};
    return columns;
}

// "DCh_Oper_SolmarList" (business, account, currency short name, payments packed): every payment as
// "DCh_Oper_Solmar" takes it, in the request's transaction; the answer packs "DCh_Oper_Solmar"'s answer
// per payment, in their order.
Value importPayments(Session& s, QVector<Value>& a) {
    if (a[3].kind() != Value::Kind::Bytes)
        throw ServerFault(QStringLiteral("Платежи выписки переданы не пакетом"));
    const std::optional<QVector<Row>> rows = RowPack::unpack(a[3].asBytes(), paymentColumns());
    if (!rows)
        throw ServerFault(QStringLiteral("Неверный пакет платежей выписки"));
    // The column layout admits other integers too, so the range is checked here.
    for (const Row& r : *rows)
        if (r[importpack::PayIncoming].toInt() != 0 && r[importpack::PayIncoming].toInt() != 1)
            throw ServerFault(QStringLiteral("Неверный признак прихода платежа"));
    // Every payment is read before any is written: a bad one refuses the request before it changes anything.
    QVector<Payment> payments;
    payments.reserve(rows->size());
    for (const Row& r : *rows) {
        Payment p;
        // payments.size() + 1 is the number of the payment being read: with two already read, a
        // bad date is reported for payment 3.
        p.moment =
            arg::date(r[importpack::PayDate], QStringLiteral("дата платежа %1 в аргументе 4 метода «%2»")
                                                  .arg(payments.size() + 1)
                                                  .arg(names::method::DCh_Oper_SolmarList))
                .toInt();
        p.incoming = r[importpack::PayIncoming].toInt() == 1;
        p.amount = r[importpack::PayAmount].toDouble();
        p.docNo = arg::textOrNull(r[importpack::PayDocNo], TextLength);
        p.comment = arg::textOrNull(r[importpack::PayComment], TextLength);
        p.corrAccount = arg::textOrNull(r[importpack::PayCorrAccount], TextLength);
        p.name = arg::text(r[importpack::PayName], 255);
        p.inn = arg::text(r[importpack::PayInn], 50);
        payments.append(std::move(p));
    }
    PaymentWriter w(s, arg::idOrNull(a[0]), arg::idOrNull(a[1]), arg::text(a[2], 10));
    QVector<Row> answers;
    answers.reserve(payments.size());
    for (const Payment& p : payments) {
        // A refusal code is an ordinary answer and the loop goes on. An exception is passed on
        // with the payment's number, which is one more than the answers collected so far.
        try {
            answers.append({w.write(p)});
        } catch (const std::exception&) {
            ImportedOper::rethrowNamingRow(
                QStringLiteral("Платёж %1 выписки не записан").arg(answers.size() + 1));
        }
    }
    return Value(RowPack::pack(1, answers));
}

} // namespace

// The index given to BusinessOf must match the place of the business in each handler's arguments:
// 1 for the single payment, 0 for the list.
void BankImportFamily::registerIn(ServiceRegistry& reg) {
    reg.addMethod({.name = names::method::DCh_Oper_Solmar,
                   .minArgs = 14,
                   .maxArgs = 14,
                   .handler = importPayment,
                   .access = OperRecord::access(BusinessOf::arg(1)).refusedWith(NoRight)});
    // judgesBeforeWriting relies on importPayments decoding the whole pack before the writer makes
    // its first insert; keep that order when changing the handler.
    reg.addMethod({.name = names::method::DCh_Oper_SolmarList,
                   .minArgs = 4,
                   .maxArgs = 4,
                   .handler = importPayments,
                   .access = OperRecord::access(BusinessOf::arg(0)).refusedWith(NoRight),
                   .judgesBeforeWriting = true});
    DChSessions::registerIn(reg);
}

} // namespace ravel::server
