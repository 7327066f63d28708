/*
 * Fills, checks, saves and prints an act that sets off the mutual debts of two sides. The data
 * sits in the header record of the DocModel base and is reached by field name, with a suffix of 1
 * or 2 telling the sides apart. A new act takes its sum, currency and counterparty from the
 * operation in prefill(), and loaded() has the session locate the act's currency in the currency
 * list. Printing prefers the current row of that list and falls back on the header.
 */
#include "documents/model/OffsetActModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "documents/model/DocMoneyText.h"
#include "documents/model/DocNames.h"
#include "documents/model/DocTexts.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;
namespace AF = actclfield;

namespace {

DocKind makeActCLKind() {
    DocKind k;
    k.className = QStringLiteral("TActCL");
    k.keyField = QStringLiteral("id_ActCl");
    k.headerProvider = QString(names::provider::dsDoc_ActCL);
    k.saveMethod = QString(names::method::Doc_ActClEdit);
    k.numberingCode = 0;
    k.templateName = QStringLiteral("Offset.xlsx");
    k.captionNew = QStringLiteral("Новый акт взимозачета");
    k.captionExisting = QStringLiteral("Акт взимозачета №");
    k.printName = QStringLiteral("Акт взаимозачета");
    return k;
}

// Gives Null both for a missing operation and for a missing field, so callers need a single
// isNull() test to pick a fallback.
Value actOperValue(const ClientDataSet* ds, const QString& name) {
    const Field* f = ds ? ds->findField(name) : nullptr;
    return f ? f->value() : Value();
}

} // namespace

const DocKind& OffsetActModel::docKind() {
    static const DocKind kind = makeActCLKind();
    return kind;
}

OffsetActModel::OffsetActModel(DataModule& session) : DocModel(session, docKind()) {
    m_currencies.setProvider(session.rsCA, names::provider::dsDocCurGetList);
}

// Side 2 is the operation's partner, side 1 the default organisation of the business. The header
// is posted before that organisation is looked up, so an early return still leaves the sum,
// partner and currency posted.
void OffsetActModel::prefill(const ClientDataSet* oper, ClientDataSet* operLines) {
    Q_UNUSED(operLines);
    const Value sys = actOperValue(oper, QStringLiteral("SummSys"));
    // "SummSys" wins and "PriceOper" steps in when it is Null: with "SummSys" Null and "PriceOper"
    // 1500 the act starts at 1500. A "SummSys" of 0 is not Null and is kept.
    const Value summ = sys.isNull() ? actOperValue(oper, QStringLiteral("PriceOper")) : sys;
    // A Null sum is passed on as Null, so an unknown amount does not turn into a zero one.
    setValue(AF::Summ, summ.isNull() ? Value() : Value(Currency::fromDouble(summ.toDouble())));
    setValue(AF::side("OrgName", 2), actOperValue(oper, QStringLiteral("ReprName")));
    const Value sysCur = actOperValue(oper, QStringLiteral("Id_CurrencySys"));
    setValue(AF::DocCur, sysCur.isNull() ? actOperValue(oper, QStringLiteral("Id_CurrencyOper")) : sysCur);
    header().post();
    const Value business = value(docfield::Business);
    DataModule::DefOrg org;
    // Without a business or a default organisation, side 1 keeps what the header already holds.
    if (business.isNull() || !session().GetDefOrg(business.toInt(), org))
        return;
    setValue(AF::OrgId, org.id_Doc_Org);
    setValue(AF::side("OrgName", 1), org.Name);
    header().post();
}

void OffsetActModel::loaded() {
    // An id of -1 marks a new act. An existing one passes nullptr and 0 instead of the header and
    // -1, so the lookup is given no record to write a currency into.
    const bool fresh = params().id_Doc == -1;
    const Value business = value(docfield::Business);
    if (!business.isNull())
        session().LocateDocCurrency(m_currencies, fresh ? &header() : nullptr, AF::DocCur, business.toInt(),
                                    fresh ? -1 : 0, value(AF::DocCur));
}

// Replaces the id and name of side 1 alone; its debt, basis and signatory stay as entered.
void OffsetActModel::applyOrg(const DocOrgChoice& org) {
    setValue(AF::OrgId, org.id);
    setValue(AF::side("OrgName", 1), org.OrgName);
    header().post();
}

QVector<Value> OffsetActModel::saveArguments() const {
    // The save method receives bare values, so position alone tells them apart: document id,
    // operation id, then the sixteen fields below. An exchange of two fields would go unnoticed
    // here.
    QVector<Value> args{docId(), value(QStringLiteral("id_Oper"))};
    const QStringList fields{docfield::DocNum,
                             docfield::DocDate,
                             AF::side("OrgName", 1),
                             AF::side("OrgName", 2),
                             AF::side("Summ", 1),
                             AF::side("Summ", 2),
                             AF::side("Doc", 1),
                             AF::side("Doc", 2),
                             AF::side("Name", 1),
                             AF::side("Name", 2),
                             AF::side("Post", 1),
                             AF::side("Post", 2),
                             AF::Summ,
                             docfield::UserCreator,
                             AF::DocCur,
                             AF::OrgId};
    for (const QString& f : fields)
        args.append(value(f));
    return args;
}

QVector<QPair<QString, QString>> OffsetActModel::requiredFields() const {
    // Both sides label their fields alike: the side's group names them apart.
    const std::pair<const char*, const char*> sideFields[] = {{"OrgName", "Название"},
                                                              {"Summ", "Задолженность"},
                                                              {"Doc", "Основание"},
                                                              {"Post", "Должность"},
                                                              {"Name", "Сотрудник"}};
    // Prefixes the label with the side's group, so caption(2, "Должность") gives "Контрагент:
    // Должность". The labels are narrow literals in Cyrillic and have to be decoded as UTF-8.
    const auto caption = [](int n, const char* label) -> QString {
        return (n == 1 ? OffsetTexts::GrpOrg : OffsetTexts::GrpCounterparty) + QStringLiteral(": ") +
               QString::fromUtf8(label);
    };
    QVector<QPair<QString, QString>> list{{docfield::DocDate, DocTexts::ChangeDocDate},
                                          {AF::side("OrgName", 1), caption(1, "Название")},
                                          {AF::DocCur, QStringLiteral("Валюта")}};
    // Adds four fields for side 1 and five for side 2: the name of side 1 already stands near the
    // head of the list and would otherwise appear twice.
    for (int n : {1, 2})
        for (const auto& [field, label] : sideFields)
            if (n == 2 || QLatin1String(field) != QLatin1String("OrgName"))
                list.append({AF::side(field, n), caption(n, label)});
    list.append({AF::Summ, QStringLiteral("Сумма взаимозачета")});
    return list;
}

QVector<QPair<QString, QString>> OffsetActModel::confirmedFields() const {
    // The signatories' names too: a change of a name alone would otherwise be saved unasked.
    QVector<QPair<QString, QString>> list{{docfield::DocNum, DocTexts::ChangeDocNum},
                                          {docfield::DocDate, DocTexts::ChangeDocDate}};
    for (int n : {1, 2}) {
        list.append({AF::side("OrgName", n), QStringLiteral("Организация")});
        list.append({AF::side("Summ", n), QStringLiteral("Задолженность")});
        list.append({AF::side("Doc", n), QStringLiteral("Основание")});
        list.append({AF::side("Post", n), QStringLiteral("Должность")});
        list.append({AF::side("Name", n), QStringLiteral("Сотрудник")});
    }
    list.append({AF::Summ, QStringLiteral("Сумма зачета")});
    return list;
}

QString OffsetActModel::currencyName(const QString& field) const {
    // A closed or empty list has no current row to read; the header's field of the same name
    // serves then.
    const bool located = m_currencies.active() && !m_currencies.isEmpty();
    const Field* f = located ? m_currencies.findField(field) : nullptr;
    return f ? f->asString() : value(field).toString();
}

QVector<DocMarker> OffsetActModel::printMarkers(const QDate& today, const DocDateWords& words) const {
    Q_UNUSED(today);
    const QString cur = currencyName(QStringLiteral("DocCurName"));
    const QString part = currencyName(QStringLiteral("DocCurPartName"));
    const auto figures = [&](const QString& field) {
        return DocMoney::of(value(field)).inFigures(cur, part);
    };
    // The debtor's own field gives the amount: debt(1, 2) says that side 1 owes side 2 the value
    // of "Summ1", and debt(2, 1) the reverse with "Summ2".
    const auto debt = [&](int from, int to) -> QString {
        return QStringLiteral("Задолженность ") + value(AF::side("OrgName", from)).toString() +
               QStringLiteral(" перед ") + value(AF::side("OrgName", to)).toString() +
               QStringLiteral(" составляет ") + figures(AF::side("Summ", from)) +
               QStringLiteral(" по следующим договорам:");
    };
    const auto marker = [](const char* name, const QString& v, bool fit) {
        return DocMarker{QString::fromLatin1(name), v, fit};
    };
    return {
        marker("^Doc_Num", QStringLiteral("Акт взаимозачета №") + value(docfield::DocNum).toString(), false),
        marker("^Doc_DateAdv",
               QStringLiteral("от ") + words.formatDate(DocDateWords::Format, value(docfield::DocDate)),
               false),
        marker("^SummAdv", figures(AF::Summ), false), marker("^OrgNameAdv1", debt(1, 2), true),
        marker("^OrgNameAdv2", debt(2, 1), true)};
}
