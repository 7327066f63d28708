#include "server/main/documents/DocFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"
#include "server/main/service/packets/PacketRow.h"
#include "server/main/service/packets/PacketWriter.h"
#include "server/main/service/packets/SentNumber.h"

namespace ravel::server {

namespace {

constexpr int DocumentsFunc = func::Documents;
constexpr int DetailSize = 255;
constexpr int OrgTextSize = 255;
constexpr int OrgCodeSize = 20;
constexpr qint64 VatRateDetail = 1;
constexpr qint64 CashierDetail = 2;

const QString OrgTable = QStringLiteral("Doc_Org");
const QString OrgKey = QStringLiteral("id_Doc_Org");
const QString DetailKey = QStringLiteral("id_OrgDet");
const QString DetailValue = QStringLiteral("Val");
const QString DetailKind = QStringLiteral("DT");
const QString DetailDefault = QStringLiteral("DefDet");
const QString BankKey = QStringLiteral("id_Doc_OrgBank");
const QString BankDefault = QStringLiteral("DefBank");

Value orgBusiness(Session& s, const Value& org) {
    return RightsGuard::businessOf(s, OrgTable, OrgKey, org);
}

// Details of an organisation are written by the holders of the documents function in its business.
void checkOrgWritable(Session& s, const Value& org) {
    const Value bsn = orgBusiness(s, org);
    if (bsn.isNull() || !RightsGuard::requireRight(s, {DocumentsFunc}, bsn))
        throw ServerFault(QStringLiteral("Нет прав на изменение организации %1").arg(org.toInt()));
}

// (var business, then nine outputs: id, name, INN, KPP, head, chief accountant, OKPO, OKPD, address).
// 1 with the outputs filled when the business has a default organisation in use, else 0 and the outputs
// as sent.
Value defaultOrg(Session& s, QVector<Value>& a) {
    if (!RightsGuard::seesBusiness(s, a[0]))
        return Value(0);
    const QVector<Row> rows =
        s.db().query(QStringLiteral("SELECT id_Doc_Org, OrgName, INN, KPP, Chif, Buh, OKPO, OKPD, Address "
                                    "FROM Doc_Org WHERE id_business = ? AND DefOrg <> 0 AND DisabledOrg = 0 "
                                    "ORDER BY id_Doc_Org LIMIT 1"),
                     {a[0].toInt()});
    if (rows.isEmpty())
        return Value(0);
    for (int i = 0; i < rows.first().size(); ++i)
        a[i + 1] = rows.first()[i];
    return Value(1);
}

// A kind other than a VAT rate or a cashier would leave the row in no list.
void checkDetailKind(PacketRow& row) {
    if (row.kind() == RowChange::Kind::Delete ||
        (row.kind() == RowChange::Kind::Modify && !row.changed(DetailKind)))
        return;
    const Value kind = row.value(DetailKind);
    const qint64 dt = kind.isNull() ? 0 : kind.toInt();
    if (dt != VatRateDetail && dt != CashierDetail)
        row.refuse(QStringLiteral("Неизвестный вид реквизита"));
}

// One list of an organisation whose rows may carry a default mark: the rows of the same owner and, for the
// details, of the same kind form the list.
struct DefaultList {
    QString table;
    QString key;
    QString flag;
    QString sameColumns; // "AND d.X = T.X" for each column besides the organisation that splits the lists
};

DefaultList bankList() {
    return {QStringLiteral("Doc_OrgBank"), BankKey, BankDefault, QString()};
}

DefaultList detailList() {
    return {QStringLiteral("Doc_OrgDet"), DetailKey, DetailDefault, QStringLiteral("AND d.DT = %1.DT")};
}

// A row the packet marked as its list's default leaves the organisation's other rows of that list
// unmarked; run once the whole packet is stored so that the client's own unmarking of the old default
// still finds the value it read. The last marked row of a list wins.
void clearOtherDefaults(Session& s, const std::vector<PacketRow>& rows, const DefaultList& list) {
    const QString sql = QStringLiteral("UPDATE %1 SET %3 = 0 WHERE %3 <> 0 AND %2 <> ?1 "
                                       "AND EXISTS (SELECT 1 FROM %1 d WHERE d.%2 = ?1 "
                                       "AND d.%3 <> 0 AND d.id_Doc_Org = %1.id_Doc_Org %4)")
                            .arg(list.table, list.key, list.flag,
                                 list.sameColumns.isEmpty() ? QString() : list.sameColumns.arg(list.table));
    // Backwards: the last mark unmarks the earlier ones, which then unmark nothing.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const PacketRow& row = *it;
        if (row.kind() == RowChange::Kind::Delete || !arg::flag(row.value(list.flag)))
            continue;
        if (row.kind() == RowChange::Kind::Modify && !row.changed(list.flag) &&
            (list.sameColumns.isEmpty() || !row.changed(DetailKind)))
            continue;
        s.db().execute(sql, {row.key()});
    }
}

ProviderDef orgDetails() {
    // "@DT" Null: details of every kind.
    const QVector<SqlField> fields{{DetailKey, FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
                                   {OrgKey, FieldType::Integer, 0, FieldParent},
                                   {DetailValue, FieldType::String, DetailSize, 0},
                                   {DetailKind, FieldType::Integer, 0, 0},
                                   {DetailDefault, FieldType::Boolean, 0, 0}};
    ProviderDef def = sqlProvider(
        names::provider::dsOrgDet, fields,
        QStringLiteral(
            "SELECT d.id_OrgDet, d.id_Doc_Org, d.Val, d.DT, d.DefDet FROM Doc_OrgDet d "
            "JOIN Doc_Org o ON o.id_Doc_Org = d.id_Doc_Org "
            "JOIN v_UserBsn ub ON ub.id_business = o.id_business AND ub.id_User = :session_user "
            "WHERE d.id_Doc_Org = :id_Doc_Org AND (:DT IS NULL OR d.DT = :DT) ORDER BY d.id_OrgDet"));
    PacketSpec spec;
    spec.table = QStringLiteral("Doc_OrgDet");
    spec.fields = fields;
    spec.keyFields = {DetailKey};
    spec.stampField = OrgKey;
    spec.writable = {DetailValue, DetailKind, DetailDefault};
    spec.checkParent = checkOrgWritable;
    spec.before = checkDetailKind;
    spec.afterPacket = [](Session& s, const std::vector<PacketRow>& rows) {
        clearOtherDefaults(s, rows, detailList());
    };
    def.apply = packetWriter(spec);
    return def;
}

// The organisation's fields as the list, the editor and the documents read them. INN is a whole number of up
// to twelve digits; VAT a rate kept in ten-thousandths of a per cent.
QVector<SqlField> orgFields() {
    return {{OrgKey, FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
            {QStringLiteral("OrgName"), FieldType::String, OrgTextSize, 0},
            {QStringLiteral("Address"), FieldType::String, OrgTextSize, 0},
            {QStringLiteral("Chif"), FieldType::String, OrgTextSize, 0},
            {QStringLiteral("Buh"), FieldType::String, OrgTextSize, 0},
            {QStringLiteral("OKPO"), FieldType::String, OrgCodeSize, 0},
            {QStringLiteral("OKPD"), FieldType::String, OrgCodeSize, 0},
            {QStringLiteral("KPP"), FieldType::String, OrgCodeSize, 0},
            {QStringLiteral("INN"), FieldType::Integer, 0, 0},
            {QStringLiteral("id_business"), FieldType::Integer, 0, 0},
            {QStringLiteral("DefOrg"), FieldType::Boolean, 0, 0},
            {QStringLiteral("VAT"), FieldType::Currency, 0, 0},
            {QStringLiteral("DisabledOrg"), FieldType::Boolean, 0, 0}};
}

const QString OrgColumns =
    QStringLiteral("o.id_Doc_Org, o.OrgName, o.Address, o.Chif, o.Buh, o.OKPO, o.OKPD, "
                   "o.KPP, o.INN, o.id_business, o.DefOrg, o.VAT_m4, o.DisabledOrg");
const QString OrgSeen = QStringLiteral(
    "FROM Doc_Org o JOIN v_UserBsn ub ON ub.id_business = o.id_business AND ub.id_User = :session_user ");

// The organisations of a business, by name; none for a business the user does not see.
ProviderDef orgList() {
    return sqlProvider(
        names::provider::dsDocOrg, orgFields(),
        QStringLiteral("SELECT ") + OrgColumns + QStringLiteral(" ") + OrgSeen +
            QStringLiteral("WHERE o.id_business = :id_business ORDER BY o.OrgName, o.id_Doc_Org"));
}

// One organisation; -1 (a new one) gives the field list alone.
ProviderDef orgRecord() {
    return sqlProvider(names::provider::dsOrgGetProp, orgFields(),
                       QStringLiteral("SELECT ") + OrgColumns + QStringLiteral(" ") + OrgSeen +
                           QStringLiteral("WHERE o.id_Doc_Org = :id_Doc_Org"));
}

ProviderDef orgBanks() {
    const QVector<SqlField> fields{{BankKey, FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
                                   {OrgKey, FieldType::Integer, 0, FieldParent},
                                   {QStringLiteral("Bank"), FieldType::String, OrgTextSize, 0},
                                   {QStringLiteral("BIK"), FieldType::Integer, 0, 0},
                                   {QStringLiteral("Acc"), FieldType::String, OrgTextSize, 0},
                                   {QStringLiteral("CorAcc"), FieldType::String, OrgTextSize, 0},
                                   {BankDefault, FieldType::Boolean, 0, 0}};
    ProviderDef def = sqlProvider(
        names::provider::dsOrgBank, fields,
        QStringLiteral("SELECT b.id_Doc_OrgBank, b.id_Doc_Org, b.Bank, b.BIK, b.Acc, b.CorAcc, b.DefBank "
                       "FROM Doc_OrgBank b JOIN Doc_Org o ON o.id_Doc_Org = b.id_Doc_Org "
                       "JOIN v_UserBsn ub ON ub.id_business = o.id_business AND ub.id_User = :session_user "
                       "WHERE b.id_Doc_Org = :id_Doc_Org ORDER BY b.id_Doc_OrgBank"));
    PacketSpec spec;
    spec.table = QStringLiteral("Doc_OrgBank");
    spec.fields = fields;
    spec.keyFields = {BankKey};
    spec.stampField = OrgKey;
    spec.writable = {QStringLiteral("Bank"), QStringLiteral("BIK"), QStringLiteral("Acc"),
                     QStringLiteral("CorAcc"), BankDefault};
    spec.checkParent = checkOrgWritable;
    spec.afterPacket = [](Session& s, const std::vector<PacketRow>& rows) {
        clearOtherDefaults(s, rows, bankList());
    };
    def.apply = packetWriter(spec);
    def.applyAccess = Access::write({DocumentsFunc}, BusinessOf::stamp(OrgKey, OrgTable, OrgKey));
    return def;
}

bool addsOrg(const Value& id) {
    qint64 n = 0;
    return SentNumber::wholeOf(id, &n) != SentNumber::Status::Number || n <= 0;
}

// A whole number of the organisation's codes; Null or blank text is none.
Value orgNumber(const Value& v, const QString& what) {
    qint64 n = 0;
    if (SentNumber::wholeOf(v, &n) == SentNumber::Status::Empty)
        return Value();
    return Value(SentNumber::whole(v, what));
}

// "Doc_OrgEdit" (var id, Address, Buh, Chif, var DefOrg, var DisabledOrg, var business, INN, KPP, OKPD,
// OKPO, OrgName, VAT): the organisation's id, -1 when refused. An organisation stays in its business; one
// marked as the default leaves the business's others unmarked in the same write.
Value saveOrg(Session& s, QVector<Value>& a) {
    const bool adding = addsOrg(a[0]);
    const QString name = arg::text(a[11], OrgTextSize);
    if (name.isEmpty())
        return Failed;
    Value business;
    if (adding) {
        business = Value(SentNumber::whole(a[6], QStringLiteral("Бизнес")));
    } else {
        business = orgBusiness(s, Value(a[0].toInt()));
        qint64 sent = 0;
        if (SentNumber::wholeOf(a[6], &sent) == SentNumber::Status::Number && sent != business.toInt())
            return Failed;
    }
    const bool isDefault = arg::flag(a[4]);
    double vat = 0;
    const bool hasVat = SentNumber::floatOf(a[12], &vat) == SentNumber::Status::Number;
    const QVector<Value> values{arg::textOrNull(a[1], OrgTextSize),
                                arg::textOrNull(a[2], OrgTextSize),
                                arg::textOrNull(a[3], OrgTextSize),
                                Value(isDefault),
                                Value(arg::flag(a[5])),
                                orgNumber(a[7], QStringLiteral("ИНН")),
                                arg::textOrNull(a[8], OrgCodeSize),
                                arg::textOrNull(a[9], OrgCodeSize),
                                arg::textOrNull(a[10], OrgCodeSize),
                                Value(name),
                                hasVat ? m4(Value(vat)) : Value(),
                                business};
    qint64 id = adding ? 0 : a[0].toInt();
    Statement st = s.db().prepare(
        adding ? QStringLiteral(
                     "INSERT INTO Doc_Org (Address, Buh, Chif, DefOrg, DisabledOrg, INN, KPP, OKPD, "
                     "OKPO, OrgName, VAT_m4, id_business) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
               : QStringLiteral(
                     "UPDATE Doc_Org SET Address = ?, Buh = ?, Chif = ?, DefOrg = ?, DisabledOrg = ?, "
                     "INN = ?, KPP = ?, OKPD = ?, OKPO = ?, OrgName = ?, VAT_m4 = ? "
                     "WHERE id_business = ? AND id_Doc_Org = ?"));
    Row bound = values;
    if (!adding)
        bound.append(Value(id));
    st.bindAll(bound);
    st.exec();
    if (adding)
        id = s.db().lastInsertId();
    if (isDefault)
        s.db().execute(
            QStringLiteral("UPDATE Doc_Org SET DefOrg = 0 WHERE id_business = ? AND id_Doc_Org <> ? "
                           "AND DefOrg <> 0"),
            {business, id});
    a[0] = Value(id);
    a[6] = business;
    return Value(id);
}

// "Doc_OrgDel" (id): 1. The organisation goes with its banks and details; one that documents print stays,
// and the refusal names why, since the documents would lose their seller.
Value deleteOrg(Session& s, QVector<Value>& a) {
    const qint64 id = SentNumber::whole(a[0], QStringLiteral("Организация"));
    if (s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Doc_Doc WHERE id_Doc_Org = ?"), {id}).toInt() > 0)
        throw ServerFault(QStringLiteral("Организация используется в документах и не может быть удалена"));
    s.db().execute(QStringLiteral("DELETE FROM Doc_OrgBank WHERE id_Doc_Org = ?"), {id});
    s.db().execute(QStringLiteral("DELETE FROM Doc_OrgDet WHERE id_Doc_Org = ?"), {id});
    s.db().execute(QStringLiteral("DELETE FROM Doc_Org WHERE id_Doc_Org = ?"), {id});
    return Value(1);
}

// "Doc_OrgBankGetDef" (var organisation id, then four outputs: bank, BIK, account, correspondent account):
// 1 with the outputs filled when the organisation has a default bank the user may see, else 0 and the
// outputs as sent.
Value defaultBank(Session& s, QVector<Value>& a) {
    qint64 org = 0;
    if (SentNumber::wholeOf(a[0], &org) != SentNumber::Status::Number || org <= 0)
        return Value(0);
    const QVector<Row> rows = s.db().query(
        QStringLiteral("SELECT b.Bank, b.BIK, b.Acc, b.CorAcc FROM Doc_OrgBank b "
                       "JOIN Doc_Org o ON o.id_Doc_Org = b.id_Doc_Org "
                       "JOIN v_UserBsn ub ON ub.id_business = o.id_business AND ub.id_User = ? "
                       "WHERE b.id_Doc_Org = ? AND b.DefBank <> 0 ORDER BY b.id_Doc_OrgBank LIMIT 1"),
        {s.userId(), org});
    if (rows.isEmpty())
        return Value(0);
    for (int i = 0; i < rows.first().size(); ++i)
        a[i + 1] = rows.first()[i];
    return Value(1);
}

} // namespace

void DocFamily::registerIn(ServiceRegistry& reg) {
    reg.addMethod({.name = names::method::GetDefOrg,
                   .minArgs = 10,
                   .maxArgs = 10,
                   .handler = defaultOrg,
                   .access = Access::read()});
    ProviderDef details = orgDetails();
    details.applyAccess =
        Access::write({DocumentsFunc}, BusinessOf::stamp(OrgKey, QStringLiteral("Doc_Org"), OrgKey));
    reg.addProvider(details);
    reg.addProvider(orgList());
    reg.addProvider(orgRecord());
    reg.addProvider(orgBanks());
    reg.addMethod({.name = names::method::Doc_OrgEdit,
                   .minArgs = 13,
                   .maxArgs = 13,
                   .handler = saveOrg,
                   .access = Access::write({DocumentsFunc}, BusinessOf::row(0, OrgTable, OrgKey).orArg(6))
                                 .refusedWith(Failed)
                                 .withRef(6, QStringLiteral("Bsn_Business"), QStringLiteral("id_business"),
                                          QStringLiteral("Бизнес"), QStringLiteral("id_business"))});
    reg.addMethod({.name = names::method::Doc_OrgDel,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = deleteOrg,
                   .access = Access::write({DocumentsFunc}, BusinessOf::row(0, OrgTable, OrgKey))});
    reg.addMethod({.name = names::method::Doc_OrgBankGetDef,
                   .minArgs = 5,
                   .maxArgs = 5,
                   .handler = defaultBank,
                   .access = Access::read()});
}

} // namespace ravel::server
