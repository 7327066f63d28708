/*
 * Stores one payment of a bank statement as a finance operation. importPayment runs its checks in
 * order (right, amount, closed day, account, currency, earlier import) and answers the first that
 * fails with a code of its own. Only then does partyOf find or create the other side, after which
 * the operation is inserted and reported to OperRecord. Registration also passes the registry on
 * to DChSessions.
 */
#include "server/main/BankImportFamily.h"

#include "common/Names.h"
#include "common/OperRights.h"
#include "server/db/Database.h"
#include "server/main/ArgValue.h"
#include "server/main/DChSessions.h"
#include "server/main/Figures.h"
#include "server/main/OperRecord.h"
#include "server/main/ServiceRegistry.h"
#include "server/main/Session.h"
#include "server/main/SqlProvider.h"

#include <cmath>

namespace ravel::server {

namespace {

constexpr int TextSize = 1000;
// The SQL below repeats this kind as a literal 2, in the search for an earlier import and in the
// insert; they must change together.
constexpr int KindFinance = 2;

qint64 m4(double v) {
    // Amounts are stored as whole ten-thousandths: 12.34 becomes 123400. Rounding rather than
    // truncating absorbs the binary error of the product.
    return std::llround(v * 10000.0);
}

// The representative named so in the business, or one with that taxpayer number; a named one that is not
// there yet is created with its counterparty, both awaiting approval.
struct Party {
    Value repr, counterparty;
};

Party partyOf(Database& db, qint64 business, const QString& name, const QString& inn) {
    Party p;
    if (!name.isEmpty())
        p.repr = db.scalar(
            QStringLiteral("SELECT id_Repr FROM CA_Repr WHERE id_business = ? AND NameKey = fold(?) "
                           "ORDER BY Disabled, id_Repr LIMIT 1"),
            {business, name});
    // The number is tried only when the name found nothing, so a match by name wins even if its
    // taxpayer number differs.
    if (p.repr.isNull() && !inn.isEmpty())
        p.repr = db.scalar(QStringLiteral("SELECT id_Repr FROM CA_Repr WHERE id_business = ? AND INN = ? "
                                          "ORDER BY Disabled, id_Repr LIMIT 1"),
                           {business, inn});
    if (!p.repr.isNull()) {
        // A representative that exists brings its own counterparty; the sent name and number
        // change neither record.
        p.counterparty =
            db.scalar(QStringLiteral("SELECT id_ContrAgent FROM CA_Repr WHERE id_Repr = ?"), {p.repr});
        return p;
    }
    // An unknown number alone creates nothing: both ids stay Null and the payment is stored
    // without a party.
    if (name.isEmpty())
        return p;
    db.execute(
        QStringLiteral("INSERT INTO CA_ContrAgent (id_business, Name, NameKey) VALUES (?, ?, fold(?))"),
        {business, arg::cut(name, 50), arg::cut(name, 50)});
    // Must be read before the next insert, which replaces the last id; the representative's row
    // needs it.
    p.counterparty = db.lastInsertId();
    db.execute(QStringLiteral("INSERT INTO CA_Repr (id_ContrAgent, id_business, isJur, Name, NameKey, INN) "
                              "VALUES (?, ?, 1, ?, fold(?), ?)"),
               {p.counterparty, business, arg::cut(name, 255), arg::cut(name, 255),
                inn.isEmpty() ? Value() : Value(arg::cut(inn, 50))});
    p.repr = db.lastInsertId();
    return p;
}

// "DCh_Oper_Solmar" (date, business, kind 2, incoming, currency short name, amount, account, document
// number, comment, correspondent account, counterparty name or Null, taxpayer number, -, 0): the new finance
// operation's id, AlreadyImported for a payment stored before, or a refusal of the class.
Value importPayment(Session& s, QVector<Value>& a) {
    Database& db = s.db();
    const Value business = arg::idOrNull(a[1]);
    if (business.isNull() || a[2].toInt() != KindFinance ||
        !OperRecord::mayWrite(s, KindFinance, business.toInt()))
        return BankImportFamily::NoRight;
    const qint64 bsn = business.toInt();
    const double amount = a[5].toDouble();
    // The upper bound also protects m4: 1e14 times 10000 is 1e18, which still fits a 64-bit
    // integer. NaN and infinity are refused first.
    if (!std::isfinite(amount) || amount <= 0 || amount > 1e14)
        return BankImportFamily::BadAmount;
    const qint64 moment = a[0].toDateTime().ms;
    if (Figures::blocked(db, business, moment))
        return BankImportFamily::DayClosed;
    const Value account = arg::idOrNull(a[6]);
    if (account.isNull() ||
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM Acc_Acc WHERE id_Acc = ? AND id_business = ?"),
                  {account, business})
                .toInt() == 0)
        return BankImportFamily::ForeignAccount;
    // "id_Bsn IS NULL" sorts as 0 for the business's own currency and 1 for a shared one, so its
    // own wins when both have the short name.
    const Value currency = db.scalar(
        QStringLiteral("SELECT Id_Currency FROM Crn_Currency WHERE fold(ShortName) = fold(?) "
                       "AND (id_Bsn IS NULL OR id_Bsn = ?) ORDER BY id_Bsn IS NULL, Id_Currency LIMIT 1"),
        {arg::text(a[4], 10), business});
    if (currency.isNull())
        return BankImportFamily::UnknownCurrency;
    const bool incoming = arg::flag(a[3]);
    // The search below reads a stored Null number as an empty one, so two payments without a
    // number can still be recognised as the same.
    const QString docNo = arg::text(a[7], TextSize);
    // The same statement loaded twice must not pay twice.
    const Value stored =
        db.scalar(QStringLiteral(
                      "SELECT id_Oper FROM op_Oper2 WHERE id_Acc = ? AND DateCreate = ? AND id_business = ? "
                      "AND OperVid = 2 AND OperTypeIn = ? AND PriceOper_m4 = ? "
                      "AND COALESCE(AccInv_PayAssignment, '') = ? AND Deleted = 0 AND HidedOper = 0 LIMIT 1"),
                  {account, moment, business, incoming ? 1 : 0, m4(amount), docNo});
    if (!stored.isNull())
        return BankImportFamily::AlreadyImported;
    // Comes after the last refusal, because it may insert: a refused or repeated payment must not
    // leave a new counterparty behind.
    const Party party = partyOf(db, bsn, arg::text(a[10], 255).trimmed(), arg::text(a[11], 50).trimmed());
    const Value rate = Figures::rateAt(db, currency, business, moment);
    db.execute(
        QStringLiteral(
            "INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, DateLocal, RealDataCreate, "
            "id_UserCreator, Id_CurrencyOper, PriceOper_m4, RateOper, Id_CurrencySys, SummSys_m4, RateSys, "
            "RateMain, id_Acc, id_Repr, id_ContrAgent, AccInv_PayAssignment, OpComment, Imp_PayBasic) "
            "VALUES (?, 2, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {business, incoming ? 1 : 0, moment, DateTime::now().ms, moment, s.userId(), currency, m4(amount),
         rate, currency, m4(amount), rate,
         Figures::rateAt(db, Figures::businessCurrency(db, business), business, moment), account, party.repr,
         party.counterparty, arg::textOrNull(a[7], TextSize), arg::textOrNull(a[8], TextSize),
         arg::textOrNull(a[9], TextSize)});
    const qint64 id = db.lastInsertId();
    OperRecord::created(s, id);
    return id;
}

} // namespace

void BankImportFamily::registerIn(ServiceRegistry& reg) {
    // The count is fixed at 14, so the handler can index its arguments without checking the size.
    // BusinessOf::arg(1) names the same argument that the handler reads as the business.
    reg.addMethod({.name = names::method::DCh_Oper_Solmar,
                   .minArgs = 14,
                   .maxArgs = 14,
                   .handler = importPayment,
                   .access = OperRecord::access(BusinessOf::arg(1)).refusedWith(NoRight)});
    DChSessions::registerIn(reg);
}

} // namespace ravel::server
