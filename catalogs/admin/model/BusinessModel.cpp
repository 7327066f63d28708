/*
 * Carries the business windows' requests to the server over the session's connection rsCA. Listing
 * and loading go through providers, while hiding, restoring and saving share the method
 * SetBusinessDetail, told apart by its first argument. The detail form is meant to call load, then
 * check, then save; save does not repeat the checks. A new business is saved in dependent steps
 * inside one transaction: its currencies first, then the business, then the links between them.
 */
#include "catalogs/admin/model/BusinessModel.h"

#include "common/Names.h"
#include "common/SaveAnswer.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

namespace {

struct NewCurrency {
    const char* name;
    const char* shortName;
    const char* iso;
    const char* code;
    double rate;
    const char* partName;
};

const NewCurrency Dollar{"Доллар США", "долл", "USD", "840", 27, "цент"};
const NewCurrency Euro{"Евро", "евро", "EUR", "978", 35, "евроцент"};

// The arguments are positional, so their order must stay as the server method takes it. The names
// hold Cyrillic and are decoded as UTF-8; the ISO letters and digits are plain Latin. The answer
// is the new currency's id, and save takes zero or less as a refusal.
qint64 addCurrency(ServerConnection& server, const NewCurrency& c) {
    QVector<Value> args{QString::fromUtf8(c.name),
                        QString::fromUtf8(c.shortName),
                        QString::fromLatin1(c.iso),
                        QString::fromLatin1(c.code),
                        true,
                        1,
                        c.rate,
                        true,
                        Value(),
                        -1,
                        QString::fromUtf8(c.partName)};
    return server.call(names::method::CurrencyAdd_2, args).toInt();
}

} // namespace

BusinessModel::BusinessModel(DataModule& session) : m_session(session) {}

// Only binds the provider; opening the list is left to the caller.
void BusinessModel::bindList(ClientDataSet& list) const {
    list.setProvider(m_session.rsCA, names::provider::dsBsnByFunc);
}

bool BusinessModel::setHidden(int callType, const Value& id) const {
    // Seven arguments as in save, where the call type is 0 or 1; here the five after the id stay
    // Null because only the state of the business changes.
    QVector<Value> args{callType, id, Value(), Value(), Value(), Value(), Value()};
    return m_session.rsCA->call(names::method::SetBusinessDetail, args).toInt() >= 0;
}

bool BusinessModel::passwordHolds(const Value& password) const {
    // Only an answer of exactly 1 counts as a match.
    return m_session.rsCA->call(names::method::DoLogin, {m_session.UserID, password}).toInt() == 1;
}

void BusinessModel::erase(const Value& id) const {
    m_session.rsCA->call(names::method::Bsn_DellAll, {id});
}

void BusinessModel::openCurrencies(ClientDataSet& cur, const Value& business) const {
    cur.setProvider(m_session.rsCA, names::provider::dsCur2);
    cur.setParam(QStringLiteral("@FastAccess"), Value());
    cur.setParam(QStringLiteral("@AvForPay"), true);
    cur.setParam(QStringLiteral("@id_Bsn"), business);
    cur.open();
}

BusinessRecord BusinessModel::load(const Value& id) {
    ClientDataSet rec;
    rec.setProvider(m_session.rsCA, names::provider::dsGetBusiness);
    rec.setParam(QStringLiteral("Id"), id);
    rec.open();
    BusinessRecord r;
    // If the server returns no row, the text fields stay empty, and check will then refuse the
    // record.
    if (!rec.isEmpty()) {
        r.name = rec.fieldByName(QStringLiteral("Name"))->value().toString();
        r.shortName = rec.fieldByName(QStringLiteral("ShortName"))->value().toString();
        r.num = rec.fieldByName(QStringLiteral("Num"))->value().toString();
        m_currency = rec.fieldByName(QStringLiteral("id_Currency"))->value();
    }
    // A new business keeps the choice -1, so the user has to pick a currency before check lets the
    // record through.
    if (id.toInt() != -1) {
        ClientDataSet cur;
        openCurrencies(cur, id);
        // Choice 0 needs the business's currency to be in its payment currencies and marked as
        // base there. Everything else becomes 3, even the dollar or the euro: choices 1 and 2 are
        // never the result of loading.
        const bool base = cur.locate(QStringLiteral("Id_Currency"), m_currency) &&
                          cur.fieldByName(QStringLiteral("Base"))->value().toBool();
        r.currencyChoice = base ? 0 : 3;
    }
    return r;
}

// Stops at the first missing field and names it, so the form can lead the user there. Text of
// blanks only counts as missing. Choice 3 passes for business 7 but fails for id -1.
ModelCheck BusinessModel::check(const BusinessRecord& r, const Value& id) {
    if (r.name.trimmed().isEmpty())
        return ModelCheck::fail(TxtBusinessMissing, QStringLiteral("Не введено название"),
                                QStringLiteral("Name"));
    if (r.shortName.trimmed().isEmpty())
        return ModelCheck::fail(TxtBusinessMissing, QStringLiteral("Не введено короткое название"),
                                QStringLiteral("ShortName"));
    if (r.num.trimmed().isEmpty())
        return ModelCheck::fail(TxtBusinessMissing, QStringLiteral("Не введен код"), QStringLiteral("Num"));
    // A new business's own currency needs the currency properties frame, which this form does not embed.
    if (r.currencyChoice < 0 || (id.toInt() == -1 && r.currencyChoice == 3))
        return ModelCheck::fail(TxtBusinessMissing, QStringLiteral("Не выбран валюта"),
                                QStringLiteral("Currency"));
    return ModelCheck::ok();
}

Value BusinessModel::save(const BusinessRecord& r, const Value& id) {
    const bool isNew = id.toInt() == -1;
    // Cleared first, so that a refusal for another reason does not report the name conflict of an
    // earlier save.
    m_nameTaken = false;
    ServerConnection& server = *m_session.rsCA;
    // One transaction: a refused step takes the currencies added before it back with it.
    ServerTransGuard trans(&server);
    qint64 dollar = 0;
    qint64 euro = 0;
    Value currency = 0;
    // The currencies must exist before the business, since its own currency may be one of the ids
    // just made.
    if (isNew) {
        dollar = addCurrency(server, Dollar);
        euro = addCurrency(server, Euro);
        if (dollar <= 0 || euro <= 0) {
            trans.Rollback();
            return Value();
        }
        switch (r.currencyChoice) {
        case 0: {
            ClientDataSet cur;
            // The business has no id yet, so the base currency is looked up with -1; if none is
            // marked as base, the currency stays 0.
            openCurrencies(cur, -1);
            currency = cur.locate(QStringLiteral("Base"), true)
                           ? cur.fieldByName(QStringLiteral("Id_Currency"))->value()
                           : Value(0);
            break;
        }
        case 1:
            currency = dollar;
            break;
        case 2:
            currency = euro;
            break;
        }
    }
    // Call type 0 adds and 1 changes. The currency is worked out for a new business only; a
    // changed one is sent with 0.
    QVector<Value> args{isNew ? 0 : 1, id, r.name, r.shortName, currency, r.num, false};
    const Value answer = server.call(names::method::SetBusinessDetail, args);
    // Has to be noted before the refusal below returns, as the caller gets only Null and asks
    // nameTaken for the reason.
    m_nameTaken = !answer.isNull() && answer.toInt() == saveanswer::NameTaken;
    if (answer.isNull() || answer.toInt() < 0) {
        trans.Rollback();
        return Value();
    }
    const Value saved = answer.toInt();
    // The links can only be made now, because the server has just given the business its id.
    if (isNew) {
        for (qint64 c : {dollar, euro})
            server.call(names::method::SetCurid_Bsn, {c, saved});
    }
    trans.Commit();
    // Reloading after the commit lets the session read the stored business; a changed one does not
    // trigger it.
    if (isNew)
        m_session.ReloadBusinesses();
    return saved;
}
