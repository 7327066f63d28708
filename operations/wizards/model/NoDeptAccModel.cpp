/*
 * Turns the balances of the chosen accounts into finance operations towards one target. The
 * setters gather business, currency, target and accounts; CheckInput and confirmText read that
 * state, and MakeOperations then works through it inside one server transaction. For each account
 * it asks the server for balances per currency, stores and visas one operation per balance, and
 * adds the signed amount to mdSumm. If the target is a representative and offsets are on, a second
 * pass turns each row of mdSumm into one offset in the opposite direction. An error on the way
 * leaves before the commit.
 */
#include "operations/wizards/model/NoDeptAccModel.h"

#include "common/Names.h"
#include "common/OperKinds.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "core/model/TSelectedObj.h"
#include "operations/model/OperTexts.h"
#include "operations/wizards/model/MoneyWizTexts.h"
#include "operations/wizards/model/WizOper.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <cmath>

namespace MT = MoneyWizTexts;
using ravel::FieldType;
using ravel::Value;

namespace {

// Balances of a few tenths of a kopeck are rounding left-overs, not money to move.
constexpr double AccThreshold = 0.005;

} // namespace

// mdSumm is a local table filled by the model itself, so its fields must be defined before
// createDataSet; cdsAccSumm gets only its provider here and is opened anew for each account.
NoDeptAccModel::NoDeptAccModel(DataModule& session) : m_session(session), m_oper(session) {
    mdSumm.addField(QStringLiteral("ID_Currency"), FieldType::Integer);
    mdSumm.addField(QStringLiteral("Summ"), FieldType::Float);
    mdSumm.createDataSet();
    cdsAccSumm.setProvider(session.rsCA, ravel::names::provider::dsAccSumm);
}

bool NoDeptAccModel::setBusiness(const Value& business) {
    // The former business starts as -1, so the first real id counts as a change. Null is ignored
    // and keeps the choices made so far.
    if (business.isNull() || business.toInt() == m_business.toInt())
        return false;
    m_business = business;
    m_accTo = Value();
    m_reprTo = Value();
    m_targetName.clear();
    m_offsetDebt = false;
    chosen.clear();
    return true;
}

void NoDeptAccModel::setTarget(const TSelectedObj& obj) {
    if (obj.ObjType != objkind::Account && obj.ObjType != objkind::Representative)
        throw ravel::Error(OperTexts::TxtBadKind);
    // Both ids are cleared before one is set, so at most one of them is filled. MakeOperations
    // relies on this when it copies both into the operation without asking which kind was chosen.
    m_accTo = Value();
    m_reprTo = Value();
    m_targetName = obj.Name;
    (obj.ObjType == objkind::Account ? m_accTo : m_reprTo) = obj.ID;
    // Moving from a representative to an account drops the offset request, which would otherwise
    // come back to life with the next representative.
    if (!offsetAllowed())
        m_offsetDebt = false;
}

ModelCheck NoDeptAccModel::CheckInput() const {
    // The target is judged by its name, not by its id, so an object with a blank name counts as
    // not chosen.
    if (m_targetName.trimmed().isEmpty())
        return ModelCheck::fail(OperTexts::CapNotAll, MT::TxtNoTarget, QStringLiteral("targetName"));
    if (chosen.isEmpty())
        return ModelCheck::fail(OperTexts::CapNotAll, MT::TxtNoAccounts, QStringLiteral("chosen"));
    return ModelCheck::ok();
}

QString NoDeptAccModel::confirmText() const {
    return MT::AskAccsHead + QString::number(chosen.count()) + MT::AskAccsTail;
}

// Keeps one row per currency by looking for the row before adding one. Balances of 100 and -30 in
// the same currency leave a single row with 70.
void NoDeptAccModel::AddCurrencyTotal(qint64 currency, double amount) {
    if (mdSumm.locate(QStringLiteral("ID_Currency"), Value(currency))) {
        mdSumm.edit();
    } else {
        mdSumm.append();
        mdSumm.fieldByName(QStringLiteral("ID_Currency"))->setValue(Value(currency));
    }
    // Shared by both branches: the row is in edit or insert state here, and a new row starts from
    // its still unset Summ, which counts as 0.
    ravel::Field* summ = mdSumm.fieldByName(QStringLiteral("Summ"));
    summ->setValue(Value(summ->value().toDouble() + amount));
    mdSumm.post();
}

NoDeptAccModel::Result NoDeptAccModel::MakeOperations(const Progress& progress) {
    const auto show = [&](const QString& text, int position, int count) {
        if (progress)
            progress(text, position, count);
    };
    Result result;
    const Value reprTo = m_reprTo;
    const Value accTo = m_accTo;
    // Null asks for every currency; 0 and negative ids are brought to Null so that the server sees
    // one form of "no filter".
    const Value currency =
        m_currency.isNull() || m_currency.toInt() <= 0 ? Value() : Value(m_currency.toInt());
    // The totals of the former run must go first, or the offsets of this run would settle them a
    // second time.
    mdSumm.emptyDataSet();
    show(MT::PrgPrepare, -1, 0);
    const auto accounts = chosen.entries();
    ServerTransGuard trans(m_session.rsCA);
    for (int n = 0; n < accounts.size(); ++n) {
        const qint64 acc = accounts[n].first;
        // The target account may itself be among the chosen ones; it is passed over, as moving
        // money onto itself makes no sense. It still counts in the progress and in the number that
        // confirmText shows.
        if (accTo.isNull() || acc != accTo.toInt()) {
            cdsAccSumm.close();
            cdsAccSumm.setParam(QStringLiteral("@RETURN_VALUE"), Value());
            cdsAccSumm.setParam(QStringLiteral("@id_Acc"), Value(acc));
            cdsAccSumm.setParam(QStringLiteral("@Date"), Value());
            cdsAccSumm.setParam(QStringLiteral("@Id_Currency"), currency);
            cdsAccSumm.open();
            const int cur = cdsAccSumm.fieldIndex(QStringLiteral("Id_CurrencyOper"));
            const int sum = cdsAccSumm.fieldIndex(QStringLiteral("Summ"));
            for (int row = 0; row < cdsAccSumm.visibleRowCount(); ++row) {
                const double summ = cdsAccSumm.valueAt(row, sum).toDouble();
                // The sign is ignored, so an overdrawn account is levelled too: 0.004 and -0.004
                // are skipped, while 0.01 and -0.01 are written off.
                if (std::abs(summ) <= AccThreshold)
                    continue;
                WizHeader op;
                op.OperVid = ravel::operkind::Finance;
                op.id_business = m_business;
                // The price carries no sign, so the direction lives here: a balance of 100 gives
                // an outgoing operation of 100, a balance of -30 an incoming one of 30.
                op.OperTypeIn = summ < 0;
                op.Id_CurrencyOper = cdsAccSumm.valueAt(row, cur);
                op.PriceOper = Value(ravel::Currency::fromDouble(std::abs(summ)));
                op.id_Repr = reprTo;
                op.id_Acc = Value(acc);
                op.id_Acc_Ext = accTo;
                op.OpComment = MT::CommentAcc;
                result.lastId = m_oper.addHeader(op, MT::TxtOperRefused);
                // Counted once stored: a refused operation ends the run before it reaches the totals.
                AddCurrencyTotal(op.Id_CurrencyOper.toInt(), summ);
                ++result.created;
                m_oper.visa(result.lastId, MT::TxtVisaFailed);
            }
            cdsAccSumm.close();
        }
        show(MT::PrgCreate, n + 1, accounts.size());
    }
    // Both conditions are needed, because setOffsetDebt takes the flag without looking at the
    // target.
    if (!reprTo.isNull() && m_offsetDebt) {
        const int cur = mdSumm.fieldIndex(QStringLiteral("ID_Currency"));
        const int sum = mdSumm.fieldIndex(QStringLiteral("Summ"));
        for (int row = 0; row < mdSumm.visibleRowCount(); ++row) {
            const double total = mdSumm.valueAt(row, sum).toDouble();
            WizHeader op;
            op.OperVid = ravel::operkind::Offset;
            op.id_business = m_business;
            // The reverse of the finance operations' test. If 100 and -30 were written off in one
            // currency, the total of 70 gives one incoming offset of 70. Offsets change lastId but
            // are not counted in created.
            op.OperTypeIn = total > 0;
            op.Id_CurrencyOper = mdSumm.valueAt(row, cur);
            op.PriceOper = Value(ravel::Currency::fromDouble(std::abs(total)));
            op.id_Repr = reprTo;
            op.OpComment = MT::CommentAccOffset;
            result.lastId = m_oper.addHeader(op, MT::TxtOperRefused);
            m_oper.visa(result.lastId, MT::TxtVisaFailed);
        }
    }
    // Reached only when every operation and visa went through; an exception above skips it and the
    // guard rolls the run back.
    trans.Commit();
    return result;
}
