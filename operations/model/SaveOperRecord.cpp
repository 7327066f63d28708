#include "operations/model/SaveOperRecord.h"

#include "common/Names.h"
#include "common/OperHeaderFields.h"
#include "core/model/ServerTrans.h"
#include "core/model/ServerTransBatch.h"
#include "operations/model/OperBudgetLinesModel.h"
#include "operations/model/OperExtDataModel.h"
#include "operations/model/OperTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

#include <optional>

namespace names = ravel::names;
namespace operheader = ravel::operheader;
namespace Arg = ravel::operheader::arg;

using ravel::ClientDataSet;
using ravel::Value;

namespace {

Value field(const ClientDataSet& ds, QLatin1StringView name) {
    return ds.fieldByName(QString(name))->value();
}

Value blankAsNull(const Value& v) {
    return !v.isNull() && v.toString().trimmed().isEmpty() ? Value() : v;
}

// The message of an answer other than success.
QString refusalText(qint64 answer) {
    switch (answer) {
    case -2:
        return OperTexts::TxtOperStale;
    case -3:
        return OperTexts::TxtOperClosed;
    default:
        return OperTexts::TxtSavePropError;
    }
}

QVector<Value> editArgs(qint64 id, const ClientDataSet& header, const QVector<Value>& args) {
    QVector<Value> edit;
    edit.reserve(Arg::EditCount);
    edit << Value(id) << args.mid(0, Arg::VatIn) << field(header, QLatin1StringView("CheckDate"))
         << args[Arg::VatIn] << args[Arg::Generated];
    return edit;
}

[[noreturn]] void failLines(const ClientDataSet& lines) {
    // The server's reason (a stock refusal, a ware of another business) follows the general text.
    const ravel::ApplyResult& r = lines.lastApplyResult();
    const QString reason = r.errors.isEmpty() ? QString() : r.errors.first().message;
    throw ravel::Error(reason.isEmpty() ? OperTexts::TxtSaveWareError
                                        : OperTexts::TxtSaveWareError + QStringLiteral(":\n") + reason);
}

void saveInTransaction(ravel::ServerConnection& connection, qint64& id, ClientDataSet& header,
                       ClientDataSet* lines, OperBudgetLinesModel* budget, QVector<Value>& args) {
    if (id == -1) {
        QVector<Value> add = args;
        id = AddOperRecord(connection, add);
        if (id < 0)
            throw ravel::Error(refusalText(id));
    } else {
        QVector<Value> edit = editArgs(id, header, args);
        const qint64 answer = connection.call(names::method::OP_OperEdit_v2, edit).toInt();
        if (answer != 1)
            throw ravel::Error(refusalText(answer));
    }
    if (lines && !ApplyDataSet(*lines, QStringLiteral("id_Oper"), id, true))
        failLines(*lines);
    // A budget line refused would otherwise be lost silently while the operation is stored.
    if (budget && !budget->Save(id))
        throw ravel::Error(OperTexts::TxtSaveBudgetError);
}

// An existing operation's header and lines in one exchange with the server: its transaction begins, the
// header and the lines are written and it commits, or the server rolls all of it back at the first refusal.
void saveInOneExchange(ravel::ServerConnection& connection, qint64 id, const ClientDataSet& header,
                       ClientDataSet* lines, const QVector<Value>& args) {
    ServerTransBatch batch(&connection);
    const int head = batch.Call(names::method::OP_OperEdit_v2, editArgs(id, header, args), Value(1));
    const int sent = lines ? batch.Apply(*lines, QStringLiteral("id_Oper"), id) : ServerTransBatch::None;
    if (batch.Commit())
        return;
    const ravel::net::Reply* answer = batch.Answer(batch.Stopped());
    if (batch.Stopped() == head && answer->kind == ravel::net::Reply::Kind::Done)
        throw ravel::Error(refusalText(answer->result.toInt()));
    if (batch.Stopped() == sent) {
        if (answer->kind != ravel::net::Reply::Kind::Done)
            throw ravel::Error(OperTexts::TxtSaveWareError);
        failLines(*lines);
    }
    throw ravel::Error(batch.ErrorText());
}

} // namespace

QVector<Value> OperAddArgs(const ClientDataSet& header, const OperExtDataModel* ext) {
    QVector<Value> args(Arg::AddCount, Value::unassigned());
    for (int i = 0; i < Arg::HeaderCount; ++i)
        args[i] = field(header, operheader::Fields[i]);
    args[Arg::Correct] = Value(args[Arg::Correct].toBool());
    args[Arg::OperTypeIn] = Value(args[Arg::OperTypeIn].toBool());
    args[Arg::RateOper] = Value(args[Arg::RateOper].toDouble());
    args[Arg::Koeff] = args[Arg::Koeff].isNull() ? Value() : Value(args[Arg::Koeff].toInt());
    args[Arg::OperState] = Value(args[Arg::OperState].toInt());
    for (int i : {Arg::Imp_PayBasic, Arg::AccInv_PayAssignment, Arg::Contract})
        args[i] = blankAsNull(args[i]);
    const auto& pairs = operheader::MirroredPairs;
    const bool complete = std::any_of(std::begin(pairs), std::end(pairs), [&](const operheader::SidePair& p) {
        return !args[p.own].isNull() && !args[p.other].isNull();
    });
    if (field(header, QLatin1StringView("is_Mirr")).toBool() && complete) {
        args[Arg::OperTypeIn] = Value(!args[Arg::OperTypeIn].toBool());
        for (const operheader::SidePair& p : pairs)
            std::swap(args[p.own], args[p.other]);
    }
    if (ext) {
        QVector<Value> extra(OperExtDataModel::ValueCount, Value::unassigned());
        ext->GetExtDataParams(extra);
        for (int i = 0; i < OperExtDataModel::ValueCount; ++i)
            args[Arg::ExtraFirst + i] = extra[i];
    }
    const ravel::Field* vat = header.findField(QStringLiteral("VATIn"));
    args[Arg::VatIn] = vat ? Value(vat->value().toBool()) : Value(true);
    args[Arg::Generated] = Value(false);
    return args;
}

qint64 AddOperRecord(ravel::ServerConnection& connection, QVector<Value>& args) {
    return connection.call(names::method::OP_OperAdd_v2, args).toInt();
}

bool SaveOperRecord(ravel::ServerConnection& connection, qint64& id, ClientDataSet& header,
                    ClientDataSet* lines, OperExtDataModel* ext, OperBudgetLinesModel* budget, bool useTrans,
                    const std::function<void()>& first) {
    const qint64 callersId = id;
    QVector<Value> args = OperAddArgs(header, ext);
    // An existing operation goes in one exchange; a new one needs its id before its lines, and the budget
    // lines' model and a first step send their own: those keep one exchange per step.
    const bool oneExchange = useTrans && id != -1 && !budget && !first;
    // A sent packet merges the dataset's change log; when the transaction is rolled back after it, the
    // lines must go again with the next save instead of counting as stored. One exchange merges them only
    // once the server has committed them: nothing to put back then.
    std::optional<ClientDataSet::RowsMark> linesBefore;
    if (lines && lines->active() && !oneExchange)
        linesBefore = lines->markRows();
    ClientDataSet* budgetLines = budget && budget->cdsBJ_ByOper.active() ? &budget->cdsBJ_ByOper : nullptr;
    const QByteArray budgetBefore = budgetLines ? budgetLines->saveToBytes() : QByteArray();
    const ravel::Params budgetParams = budgetLines ? budgetLines->params() : ravel::Params();
    std::optional<ServerTransGuard> trans;
    if (useTrans && !oneExchange)
        trans.emplace(&connection);
    try {
        if (oneExchange) {
            saveInOneExchange(connection, id, header, lines, args);
        } else {
            if (first)
                first();
            saveInTransaction(connection, id, header, lines, budget, args);
            if (trans)
                trans->Commit();
        }
    } catch (const std::exception& e) {
        if (trans)
            trans.reset(); // rolls back; a failing rollback is swallowed so that this error is the one shown
        id = callersId;
        if (linesBefore)
            lines->restoreRows(*linesBefore);
        if (budgetLines) {
            budgetLines->loadFromBytes(budgetBefore);
            budgetLines->params() = budgetParams;
        }
        // The error goes on as itself, its class kept: a lost connection is told as one, not as plain text.
        if (dynamic_cast<const ravel::Error*>(&e))
            throw;
        throw ravel::Error(QString::fromUtf8(e.what()));
    }
    return true;
}
