#include "operations/SaveOperRecord.h"

#include "common/Names.h"
#include "core/model/ServerTrans.h"
#include "core/model/ServerTransBatch.h"
#include "core/TDM.h"
#include "operations/OperBudgetLinesModel.h"
#include "operations/OperExtDataModel.h"
#include "operations/OperTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"

#include <QCursor>
#include <QGuiApplication>
#include <optional>

namespace names = ravel::names;

using ravel::ClientDataSet;
using ravel::Value;

namespace {

// The header fields in the order of the first 29 arguments.
const char* const HeaderFields[OperArg::ExtraFirst] = {
    "OperVid",        "id_business",     "Correct",
    "OperTypeIn",     "Id_CurrencyOper", "PriceOper",
    "RateOper",       "Id_CurrencySys",  "SummSys",
    "RateSys",        "id_Repr",         "id_Acc",
    "id_Acc_Ext",     "id_Warehouse",    "id_Warehouse_Ext",
    "id_Manufact",    "id_Manufact_Ext", "id_FormalDistrib",
    "id_FuncDistrib", "Koeff",           "Id_CurrencyInv",
    "id_OperParent",  "OperState",       "id_UserCreator",
    "id_DocType",     "Imp_PayBasic",    "AccInv_PayAssignment",
    "Contract",       "OpComment",
};

// The three own pairs a mirrored row exchanges, as argument positions.
constexpr std::pair<int, int> Pairs[] = {{11, 12}, {13, 14}, {15, 16}};

// Shows the hourglass while the save runs, where there is a screen to show it on.
class BusyCursor {
public:
    BusyCursor() : m_on(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_on)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor() {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_on;
};

Value field(const ClientDataSet& ds, const char* name) {
    return ds.fieldByName(QString::fromLatin1(name))->value();
}

Value blankAsNull(const Value& v) {
    return !v.isNull() && v.toString().trimmed().isEmpty() ? Value() : v;
}

ravel::ServerConnection* connection() {
    if (!DM || !DM->rsCA)
        throw ravel::Error(QStringLiteral("Нет соединения с сервером"));
    return DM->rsCA;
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
    edit.reserve(OperArg::EditCount);
    edit << Value(id) << args.mid(0, OperArg::VatIn) << field(header, "CheckDate") << args[OperArg::VatIn]
         << args[OperArg::Generated];
    return edit;
}

[[noreturn]] void failLines(const ClientDataSet& lines) {
    // The server's reason (a stock refusal, a ware of another business) follows the general text.
    const ravel::ApplyResult& r = lines.lastApplyResult();
    const QString reason = r.errors.isEmpty() ? QString() : r.errors.first().message;
    throw ravel::Error(reason.isEmpty() ? OperTexts::TxtSaveWareError
                                        : OperTexts::TxtSaveWareError + QStringLiteral(":\n") + reason);
}

void saveInTransaction(qint64& id, ClientDataSet& header, ClientDataSet* lines, OperBudgetLinesModel* budget,
                       QVector<Value>& args) {
    if (id == -1) {
        QVector<Value> add = args;
        id = AddOperRecord(add);
        if (id < 0)
            throw ravel::Error(refusalText(id));
    } else {
        QVector<Value> edit = editArgs(id, header, args);
        const qint64 answer = connection()->call(names::method::OP_OperEdit_v2, edit).toInt();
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
void saveInOneExchange(qint64 id, const ClientDataSet& header, ClientDataSet* lines,
                       const QVector<Value>& args) {
    ServerTransBatch batch(connection());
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
    QVector<Value> args(OperArg::AddCount, Value::unassigned());
    for (int i = 0; i < OperArg::ExtraFirst; ++i)
        args[i] = field(header, HeaderFields[i]);
    args[2] = Value(args[2].toBool());
    args[OperArg::OperTypeIn] = Value(args[OperArg::OperTypeIn].toBool());
    args[6] = Value(args[6].toDouble());
    args[19] = args[19].isNull() ? Value() : Value(args[19].toInt());
    args[22] = Value(args[22].toInt());
    for (int i : {25, 26, 27})
        args[i] = blankAsNull(args[i]);
    const bool complete = std::any_of(std::begin(Pairs), std::end(Pairs), [&](const auto& p) {
        return !args[p.first].isNull() && !args[p.second].isNull();
    });
    if (field(header, "is_Mirr").toBool() && complete) {
        args[OperArg::OperTypeIn] = Value(!args[OperArg::OperTypeIn].toBool());
        for (const auto& [own, other] : Pairs)
            std::swap(args[own], args[other]);
    }
    if (ext) {
        QVector<Value> extra(OperExtDataModel::ValueCount, Value::unassigned());
        ext->GetExtDataParams(extra);
        for (int i = 0; i < OperExtDataModel::ValueCount; ++i)
            args[OperArg::ExtraFirst + i] = extra[i];
    }
    const ravel::Field* vat = header.findField(QStringLiteral("VATIn"));
    args[OperArg::VatIn] = vat ? Value(vat->value().toBool()) : Value(true);
    args[OperArg::Generated] = Value(false);
    return args;
}

qint64 AddOperRecord(QVector<Value>& args) {
    return connection()->call(names::method::OP_OperAdd_v2, args).toInt();
}

bool SaveOperRecord(qint64& id, ClientDataSet& header, ClientDataSet* lines, OperExtDataModel* ext,
                    OperBudgetLinesModel* budget, bool useTrans) {
    const qint64 callersId = id;
    BusyCursor busy;
    QVector<Value> args = OperAddArgs(header, ext);
    // An existing operation goes in one exchange; a new one needs its id before its lines, and the budget
    // lines' model sends its own packet: those keep one exchange per step.
    const bool oneExchange = useTrans && id != -1 && !budget;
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
        trans.emplace(connection());
    try {
        if (oneExchange) {
            saveInOneExchange(id, header, lines, args);
        } else {
            saveInTransaction(id, header, lines, budget, args);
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
        const auto* error = dynamic_cast<const ravel::Error*>(&e);
        throw ravel::Error(error ? error->message() : QString::fromUtf8(e.what()));
    }
    return true;
}
