/*
 * Takes a bank statement from the user's choices to stored finance operations. read() fills the
 * payments and, in a parallel list, the names they are sent under; takeCurrency() finds the
 * currency of the chosen business. importRows() needs both done, as it sends these rows under that
 * currency name. It works in batches inside one transaction, and any refusal throws before the
 * commit.
 */
#include "archive/bank/model/StatementImpModel.h"

#include "archive/bank/model/BankImportSettings.h"
#include "archive/bank/readers/PayeeRules.h"
#include "archive/bank/readers/StatementReader.h"
#include "common/ImportPacks.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Error.h"
#include "platform/data/RowPack.h"
#include "platform/net/ServerConnection.h"

#include <algorithm>
#include <optional>

using namespace ravel;

StatementImpModel::Missing StatementImpModel::missing() const {
    // A business of -1 means none chosen, while 0 is a valid choice. The account needs both its
    // name and its id.
    if (business.isNull() || business.toInt() < 0)
        return Missing::Business;
    if (accountName.isEmpty() || account.isNull())
        return Missing::Account;
    if (fileName.trimmed().isEmpty())
        return Missing::File;
    return Missing::Nothing;
}

// With no business chosen yet, or none given for the account, there is nothing to compare and the
// account is taken.
void StatementImpModel::preselectAccount() {
    Value name, id, bsnName, bsn;
    if (!m_dm.SingleAcc(name, id, bsnName, bsn))
        return;
    // The user's one account belongs to one business; it is no choice for another.
    if (!business.isNull() && business.toInt() >= 0 && !bsn.isNull() && bsn.toInt() != business.toInt())
        return;
    account = id;
    accountName = name.toString();
}

// Rows, names and file name describe one reading and are dropped together. The chosen file,
// account and currency stay.
void StatementImpModel::clearRows() {
    m_rows.clear();
    m_payees.clear();
    m_rowsFile.clear();
}

void StatementImpModel::read() {
    clearRows();
    QVector<StatementRow> rows = StatementReader::readFile(fileName.trimmed(), ownAccount.trimmed());
    // The preview shows the names the import sends: one set of rules for both.
    const PayeeRules rules(BankImportSettings::personRules());
    QStringList payees;
    payees.reserve(rows.size());
    for (const StatementRow& r : rows)
        payees.append(rules.nameFor(r.comment, r.name));
    // The members are filled after all the parsing and naming is done, so an exception above
    // leaves them empty. From here on payment i and name i belong together.
    m_rows = std::move(rows);
    m_payees = std::move(payees);
    m_rowsFile = fileName.trimmed();
}

void StatementImpModel::takeCurrency() {
    ClientDataSet cur;
    cur.setProvider(m_dm.rsCA, names::provider::dsCur2);
    cur.setParam(QStringLiteral("@FastAccess"), true);
    cur.setParam(QStringLiteral("@AvForPay"), true);
    // The chosen business's currencies, not the first one of all businesses.
    cur.setParam(QStringLiteral("@id_Bsn"), business);
    cur.open();
    // Thrown before the members are touched, so a currency taken earlier stays in place.
    if (cur.isEmpty())
        throw Error(QStringLiteral("У выбранного бизнеса нет валюты для платежей с быстрым доступом."));
    cur.first();
    m_currency = cur.fieldByName(QStringLiteral("Id_Currency"))->value();
    m_currencyName = cur.fieldByName(QStringLiteral("ShortName"))->value().toString();
}

// Words for the answers below zero. importRows() replaces the text for -5 with one naming the
// currency when a single payment is refused.
QString StatementImpModel::refusalText(int answer) {
    switch (answer) {
    case -1:
        return QStringLiteral("нет права создавать финансовые операции в этом бизнесе");
    case -4:
        return QStringLiteral("день платежа закрыт");
    case -5:
        return QStringLiteral("валюта не найдена");
    case -6:
        return QStringLiteral("счёт не принадлежит выбранному бизнесу");
    case -7:
        return QStringLiteral("сумма должна быть больше нуля");
    default:
        return QStringLiteral("сервер отказал (код %1)").arg(answer);
    }
}

StatementImpModel::Result StatementImpModel::importRows() {
    Result result;
    ServerTransGuard trans(m_dm.rsCA);
    QVector<Row> batch;
    // The step is the size of the batch just sent, which is at least 1 inside the loop. With
    // batches of 200, for example, 450 payments would go as 0-199, 200-399 and 400-449.
    for (int first = 0; first < m_rows.size(); first += batch.size()) {
        batch.clear();
        const int end = std::min<int>(m_rows.size(), first + importpack::BatchRows);
        for (int i = first; i < end; ++i) {
            const StatementRow& r = m_rows[i];
            const QString& name = m_payees[i];
            Row cells(importpack::PaymentColumns);
            cells[importpack::PayDate] = Value(r.date);
            cells[importpack::PayIncoming] = r.incoming ? 1 : 0;
            cells[importpack::PayAmount] = r.amount;
            cells[importpack::PayDocNo] = r.docNo;
            cells[importpack::PayComment] = r.comment;
            cells[importpack::PayCorrAccount] = r.corrAccount;
            // A payment that nothing names is sent with a null name, not an empty text.
            cells[importpack::PayName] = name.isEmpty() ? Value() : Value(name);
            cells[importpack::PayInn] = r.inn;
            batch.append(std::move(cells));
        }
        QVector<Value> args{business, account, m_currencyName,
                            Value(RowPack::pack(importpack::PaymentColumns, batch))};
        const Value answer = m_dm.rsCA->call(QString(names::method::DCh_Oper_SolmarList), args);
        std::optional<QVector<Row>> answers;
        if (answer.kind() == Value::Kind::Bytes)
            answers = RowPack::unpack(answer.asBytes(), {{RowPack::tagBit(RowPack::Integer), 0}});
        // A refusal of the whole request (no right in the business) comes as one number.
        if (answer.kind() == Value::Kind::Integer && answer.toInt() < 0)
            throw Error(QStringLiteral("Ошибка при импорте операций: %1. Ни одна операция этой выписки не "
                                       "сохранена.")
                            .arg(refusalText(static_cast<int>(answer.toInt()))));
        // Also catches an answer that is no pack or does not unpack. Answers are matched by
        // position, so a short list could credit one payment with another's result.
        if (!answers || answers->size() != batch.size())
            throw Error(
                QStringLiteral("Ошибка при импорте операций: сервер ответил не на каждый платёж. Ни одна "
                               "операция этой выписки не сохранена."));
        for (int k = 0; k < answers->size(); ++k) {
            // k counts within the batch, i within the whole statement; progress and the error text
            // show i + 1.
            const int i = first + k;
            if (progress)
                progress(i + 1, m_rows.size());
            const int code = static_cast<int>((*answers)[k][0].toInt());
            // A positive answer is the number of the operation created, 0 a payment stored before,
            // and a negative one a refusal. The refusal ends the import even if earlier batches
            // went through, as nothing is committed yet.
            if (code > 0) {
                result.numbers.append(QString::number((*answers)[k][0].toInt()));
                continue;
            }
            if (code == 0) {
                ++result.skipped;
                continue;
            }
            const StatementRow& r = m_rows[i];
            throw Error(QStringLiteral("Ошибка при импорте операций: платёж %1 (документ «%2» от %3 на сумму "
                                       "%4) не принят: %5. Ни одна операция этой выписки не сохранена.")
                            .arg(i + 1)
                            .arg(r.docNo, r.date.date().toString(QStringLiteral("dd.MM.yyyy")),
                                 DisplayFormat::formatFloat(r.amount, QStringLiteral("#,##0.00")),
                                 code == -5 ? QStringLiteral("валюта «%1» не найдена").arg(m_currencyName)
                                            : refusalText(code)));
        }
    }
    trans.Commit();
    // Cleared after the commit alone, so a failed import keeps the choices for another try. After
    // success missing() asks for the business again; the rows read stay until clearRows() or the
    // next read().
    fileName.clear();
    business = -1;
    return result;
}
