/*
 * Settles the debts of the chosen counterparties in one of two ways, picked by m_offPayment. In
 * payment-offset mode the server does the work in one call per counterparty. In settling mode the
 * model opens the debts per currency, finds a representative and stores and visas one offset for
 * each debt. Both ways share the chosen list, the progress reports and one server transaction, so
 * a failure at the last counterparty also undoes the first.
 */
#include "operations/wizards/model/NoDeptCAModel.h"

#include "common/Names.h"
#include "common/OperKinds.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "operations/model/OperTexts.h"
#include "operations/wizards/model/MoneyWizTexts.h"
#include "operations/wizards/model/WizOper.h"
#include "platform/data/Error.h"
#include "platform/net/ServerConnection.h"

#include <cmath>

namespace MT = MoneyWizTexts;
namespace names = ravel::names;
using ravel::Value;

namespace {

// Far finer than the threshold of the account write-off: a debt of 0.001 is settled here, whereas
// a balance of that size is left alone there.
constexpr double DebtThreshold = 0.00005;

} // namespace

NoDeptCAModel::NoDeptCAModel(DataModule& session) : m_session(session), m_oper(session) {
    cdsCASumm.setProvider(session.rsCA, names::provider::dsCASumm);
}

bool NoDeptCAModel::setBusiness(const Value& business) {
    // Null or the same id leaves the chosen list alone, so setting the current business again
    // costs the user nothing.
    if (business.isNull() || business.toInt() == m_business.toInt())
        return false;
    m_business = business;
    chosen.clear();
    return true;
}

void NoDeptCAModel::chooseCounterparty(const Value& id) {
    // The name is fetched now and kept in the list; MakeOperations later uses it in the error
    // about a missing representative.
    chosen.add(id.toInt(), m_session.rsCA->call(names::method::GetCAName, {id}).toString());
}

ModelCheck NoDeptCAModel::CheckInput() const {
    if (chosen.isEmpty())
        return ModelCheck::fail(OperTexts::CapNotAll, MT::TxtNoCounterparties, QStringLiteral("chosen"));
    return ModelCheck::ok();
}

QString NoDeptCAModel::confirmText() const {
    return MT::AskCAHead + QString::number(chosen.count()) + MT::AskCATail;
}

NoDeptCAModel::Result NoDeptCAModel::MakeOperations(const Progress& progress) {
    const auto show = [&](const QString& text, int position, int count) {
        if (progress)
            progress(text, position, count);
    };
    Result result;
    const Value currency =
        m_currency.isNull() || m_currency.toInt() <= 0 ? Value() : Value(m_currency.toInt());
    show(MT::PrgPrepare, -1, 0);
    const auto counterparties = chosen.entries();
    ServerTransGuard trans(m_session.rsCA);
    for (int n = 0; n < counterparties.size(); ++n) {
        // Refers into the local list taken before the loop, so the name stays valid until the
        // error text is built.
        const auto& [ca, name] = counterparties[n];
        if (m_offPayment) {
            // Only the counterparty's id is sent, so the currency filter has no effect in this
            // mode. A negative answer is a refusal and ends the whole run; 0 or more counts the
            // counterparty as done.
            const qint64 answer = m_session.rsCA->call(names::method::OffPayment, {Value(ca)}).toInt();
            if (answer < 0)
                throw ravel::Error(MT::TxtOperRefused);
            ++result.created;
        } else {
            cdsCASumm.close();
            cdsCASumm.setParam(QStringLiteral("@RETURN_VALUE"), Value());
            cdsCASumm.setParam(QStringLiteral("@id_ContrAgent"), Value(ca));
            cdsCASumm.setParam(QStringLiteral("@Date"), Value());
            cdsCASumm.setParam(QStringLiteral("@Id_Currency"), currency);
            cdsCASumm.open();
            const int cur = cdsCASumm.fieldIndex(QStringLiteral("Id_CurrencyOper"));
            const int sum = cdsCASumm.fieldIndex(QStringLiteral("OperSumm"));
            // Kept per counterparty and filled at the first debt above the threshold. Debts in
            // three currencies cost one request, and a counterparty without debts is not asked
            // about, so lacking a representative does not stop the run.
            Value repr;
            for (int row = 0; row < cdsCASumm.visibleRowCount(); ++row) {
                const double summ = cdsCASumm.valueAt(row, sum).toDouble();
                if (std::abs(summ) <= DebtThreshold)
                    continue;
                if (repr.isNull()) {
                    repr = m_session.rsCA->call(names::method::GetFirstRepr, {Value(ca)});
                    // A debt needs somebody to be written to; the server names nobody for such a
                    // counterparty, and an offset without a representative settles nothing.
                    if (repr.isNull() || repr.toInt() <= 0)
                        throw ravel::Error(MT::TxtNoReprHead + name + MT::TxtNoReprTail);
                }
                WizHeader op;
                op.OperVid = ravel::operkind::Offset;
                op.id_business = m_business;
                // The direction comes from the sign and the price from the size: a debt of -50
                // gives an incoming offset of 50, one of 50 an outgoing offset of 50.
                op.OperTypeIn = summ < 0;
                op.Id_CurrencyOper = cdsCASumm.valueAt(row, cur);
                op.PriceOper = Value(ravel::Currency::fromDouble(std::abs(summ)));
                op.id_Repr = Value(repr.toInt());
                op.OpComment = MT::CommentCA;
                result.lastId = m_oper.addHeader(op, MT::TxtOperRefused);
                // Counts offsets, not counterparties: one counterparty with debts in two
                // currencies adds 2.
                ++result.created;
                m_oper.visa(result.lastId, MT::TxtVisaFailed);
            }
            cdsCASumm.close();
        }
        show(MT::PrgCreateOffsets, n + 1, counterparties.size());
    }
    trans.Commit();
    return result;
}
