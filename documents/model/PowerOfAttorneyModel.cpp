/*
 * Fills, checks, saves and prints a power of attorney to receive goods. prefill() takes the
 * supplier and the ware lines from the operation and passes the default organisation of the
 * business to applyOrg(), the same method that serves a later choice of organisation. applyOrg()
 * also copies that organisation into the consumer's fields and brings in its default bank through
 * applyDefaultBank() and applyBank(). prefill(), applyOrg() and applyBank() each post the header,
 * so a step that finds nothing leaves the earlier ones in place.
 */
#include "documents/model/PowerOfAttorneyModel.h"

#include "common/Names.h"
#include "core/model/BankCode.h"
#include "core/model/DataModule.h"
#include "documents/model/DocNames.h"
#include "documents/model/DocTexts.h"
#include "platform/data/Field.h"

using namespace ravel;

namespace {

DocKind makeWarrantKind() {
    DocKind k;
    k.className = QStringLiteral("TWarrant");
    k.keyField = QStringLiteral("id_Warrant");
    k.headerProvider = QString(names::provider::dsDoc_Warrant);
    // The wares are a data set of their own beside the header; prefill() fills it from the
    // operation's lines.
    k.linesProvider = QString(names::provider::dsDoc_WarrantWare);
    k.saveMethod = QString(names::method::Doc_WarrantEdit);
    k.numberingCode = 6;
    k.templateName = QStringLiteral("Warrant.xlsx");
    k.captionNew = QStringLiteral("Новая доверенность");
    k.captionExisting = QStringLiteral("Доверенность №");
    k.printName = QStringLiteral("Доверенность");
    return k;
}

// "Doc_WarrantEdit" takes the header in this order after the id; "id_Doc_Org" comes last.
const char* const WarrantSaveFields[] = {
    "GarbDate", "PspDate",  "Doc_Date", "DateTo", "BIK",       "id_Oper", "id_UserCreator", "INN",
    "Chif",     "Buh",      "PspSer",   "PspNum", "PspOwner",  "CorAcc",  "customer",       "FIO",
    "GarbNum",  "Acc",      "Bank",     "OKPO",   "Person",    "Post",    "Doc_Num",        "OrgName",
    "Address",  "OrgName2", "Address2", "INN2",   "id_Doc_Org"};

} // namespace

const DocKind& PowerOfAttorneyModel::docKind() {
    static const DocKind kind = makeWarrantKind();
    return kind;
}

PowerOfAttorneyModel::PowerOfAttorneyModel(DataModule& session) : DocModel(session, docKind()) {}

void PowerOfAttorneyModel::prefill(const ClientDataSet* oper, ClientDataSet* operLines) {
    const Field* repr = oper ? oper->findField(QStringLiteral("ReprName")) : nullptr;
    const QString customer = repr ? repr->asString() : QString();
    // Empty text is stored as Null, so a missing operation, a missing field and a blank partner
    // name all look the same in the header.
    setValue(warrantfield::Customer, customer.isEmpty() ? Value() : Value(customer));
    header().post();
    if (operLines) {
        // Looked up once; the callback keeps the pointer and writes through it the measure that
        // operMeasure() takes from the source line. The field therefore has to live until the
        // copying ends.
        Field* measure = lines().fieldByName(QStringLiteral("MesName"));
        copyOperLines(*operLines,
                      [measure](const ClientDataSet& src) { measure->setValue(operMeasure(src)); });
    }
    const Value business = value(docfield::Business);
    DataModule::DefOrg org;
    // Without a business or a default organisation the supplier and wares stay filled, while the
    // organisation, consumer and bank are not touched.
    if (business.isNull() || !session().GetDefOrg(business.toInt(), org))
        return;
    // The braces fill DocOrgChoice by position, so the order here must follow its members: two
    // texts exchanged would still compile and end up in each other's fields.
    applyOrg({org.id_Doc_Org, org.Name, org.INN, org.KPP, org.Chief, org.Accountant, org.OKPO, org.OKPD,
              org.Address});
}

// Overwrites the consumer's name, address and INN as well, so a consumer typed earlier is lost
// when another organisation is chosen. The KPP and OKPD of the choice are not used here.
void PowerOfAttorneyModel::applyOrg(const DocOrgChoice& org) {
    setValue(warrantfield::OrgId, org.id);
    setValue(warrantfield::OrgName, org.OrgName);
    setValue(QStringLiteral("Address"), org.Address);
    setValue(QStringLiteral("INN"), org.INN);
    setValue(QStringLiteral("OKPO"), org.OKPO);
    setValue(QStringLiteral("Chif"), org.Chif);
    setValue(QStringLiteral("Buh"), org.Buh);
    // The organisation consumes what it receives unless the user names another consumer.
    setValue(warrantfield::OrgName2, org.OrgName);
    setValue(warrantfield::Address2, org.Address);
    setValue(warrantfield::INN2, org.INN);
    header().post();
    applyDefaultBank(org.id);
}

bool PowerOfAttorneyModel::applyDefaultBank(const Value& org) {
    DocOrgBankChoice bank;
    if (!defaultOrgBank(org, bank))
        return false;
    applyBank(bank);
    return true;
}

// The four fields describe one account and are replaced together, so the bank's name and BIK do
// not stay behind with another account number.
void PowerOfAttorneyModel::applyBank(const DocOrgBankChoice& bank) {
    setValue(QStringLiteral("Bank"), bank.Bank);
    setValue(QStringLiteral("BIK"), bank.BIK);
    setValue(QStringLiteral("Acc"), bank.Acc);
    setValue(QStringLiteral("CorAcc"), bank.CorAcc);
    header().post();
}

QVector<Value> PowerOfAttorneyModel::saveArguments() const {
    // The document id and the 29 names of the array make 30 values, told apart by position alone.
    // The operation id does not come second, as in the other two documents, but seventh, after
    // "BIK".
    QVector<Value> args{docId()};
    for (const char* name : WarrantSaveFields)
        args.append(value(QString::fromLatin1(name)));
    return args;
}

QVector<QPair<QString, QString>> PowerOfAttorneyModel::requiredFields() const {
    // The consumer's fields are not demanded here; applyOrg() fills them from the issuing
    // organisation.
    return {{docfield::DocDate, DocTexts::ChangeDocDate},
            {warrantfield::DateTo, QStringLiteral("Срок действия")},
            {QStringLiteral("FIO"), QStringLiteral("Фамилия, имя, отчество")},
            {QStringLiteral("Post"), QStringLiteral("Должность")},
            {warrantfield::Customer, QStringLiteral("Поставщик")},
            {QStringLiteral("PspSer"), QStringLiteral("Серия паспорта")},
            {QStringLiteral("PspNum"), QStringLiteral("Номер паспорта")},
            {warrantfield::PspDate, QStringLiteral("Дата выдачи")},
            {QStringLiteral("PspOwner"), QStringLiteral("Кем выдан")},
            {warrantfield::OrgName, QStringLiteral("Организация")},
            {QStringLiteral("BIK"), QStringLiteral("БИК")},
            {QStringLiteral("Bank"), QStringLiteral("Банк")},
            {QStringLiteral("Acc"), QStringLiteral("Рас. счет №")},
            {QStringLiteral("CorAcc"), QStringLiteral("Кор. счет")},
            {QStringLiteral("Buh"), QStringLiteral("Главный бухгалтер")},
            {QStringLiteral("Chif"), QStringLiteral("Руководитель предприятия")}};
}

QVector<QPair<QString, QString>> PowerOfAttorneyModel::confirmedFields() const {
    // Extends the base class's list instead of replacing it, so the fields DocModel asks about
    // stay covered and the consumer's name joins them.
    QVector<QPair<QString, QString>> fields = DocModel::confirmedFields();
    fields.append({warrantfield::OrgName2, WarrantTexts::ChangeConsumer});
    return fields;
}

QVector<DocMarker> PowerOfAttorneyModel::printMarkers(const QDate& today, const DocDateWords& words) const {
    Q_UNUSED(today);
    const auto text = [this](const char* field) { return value(QString::fromLatin1(field)).toString(); };
    const auto inWords = [&](const QString& field) {
        return words.formatDate(DocDateWords::Format, value(field));
    };
    // Leaves the third member of DocMarker at its default, unlike party() below, which sets it so
    // that the row grows.
    const auto marker = [](const char* name, const QString& v) {
        return DocMarker{QString::fromLatin1(name), Value(v)};
    };
    // The parties' requisites wrap in their merged cells: their rows grow to hold them.
    const auto party = [](const char* name, const QString& v) {
        return DocMarker{QString::fromLatin1(name), Value(v), true};
    };
    // Trimmed so that a position made of blanks counts as empty; "^FIOAdv2" then goes straight
    // from "Доверенность выдана: " to the name, without a stray space.
    const QString post = text("Post").trimmed();
    return {
        marker("^FIOAdv", text("FIO") + QLatin1Char(' ') + text("Post")),
        marker("^Doc_NumAdv", WarrantTexts::Caption + QStringLiteral(" №") + text("Doc_Num")),
        marker("^DateToAdv", inWords(warrantfield::DateTo)),
        party("^OrgNameAdv", keepWordGroups(text("OrgName") + QLatin1Char(' ') + text("Address"))),
        party("^OrgNameAdv2", keepWordGroups(text("OrgName2") + QLatin1Char(' ') + text("Address2"))),
        party("^AccAdv",
              keepWordGroups(QStringLiteral("Счет №") + text("Acc") + QStringLiteral(" в ") + text("Bank") +
                             QStringLiteral(", БИК ") + BankCodeText(value(QStringLiteral("BIK"))) +
                             QStringLiteral(", корр. сч. ") + text("CorAcc"))),
        // The trustee is named once, after the position, as the form reads.
        marker("^FIOAdv2", QStringLiteral("Доверенность выдана: ") +
                               (post.isEmpty() ? QString() : post + QLatin1Char(' ')) + text("FIO")),
        marker("^Psp",
               QStringLiteral("Паспорт: серия ") + text("PspSer") + QStringLiteral(" № ") + text("PspNum")),
        marker("^Psp2", QStringLiteral("Кем выдан ") + text("PspOwner")),
        marker("^Psp3", QStringLiteral("Дата выдачи: ") + inWords(warrantfield::PspDate)),
        marker("^customerAdv", QStringLiteral("На получение от ") + text("customer")),
        marker("^ChifAdv", signerInBrackets(text("Chif"))),
        marker("^BuhAdv", signerInBrackets(text("Buh"))),
    };
}
