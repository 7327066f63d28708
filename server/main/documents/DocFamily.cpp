#include "server/main/documents/DocFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/main/service/ArgValue.h"
#include "server/main/service/PacketRow.h"
#include "server/main/service/PacketWriter.h"
#include "server/main/service/RightsGuard.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/Session.h"
#include "server/main/service/SqlProvider.h"

namespace ravel::server {

namespace {

constexpr int DocumentsFunc = func::Documents;
constexpr int DetailSize = 255;
constexpr qint64 VatRateDetail = 1;
constexpr qint64 CashierDetail = 2;

const QString OrgKey = QStringLiteral("id_Doc_Org");
const QString DetailKey = QStringLiteral("id_OrgDet");
const QString DetailValue = QStringLiteral("Val");
const QString DetailKind = QStringLiteral("DT");
const QString DetailDefault = QStringLiteral("DefDet");

Value orgBusiness(Session& s, const Value& org) {
    return RightsGuard::businessOf(s, QStringLiteral("Doc_Org"), OrgKey, org);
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

// A row the packet marked as its list's default leaves the organisation's other rows of that kind
// unmarked; run once the whole packet is stored so that the client's own unmarking of the old default
// still finds the value it read. The last marked row of a list wins.
void clearOtherDefaults(Session& s, const std::vector<PacketRow>& rows) {
    // Backwards: the last mark unmarks the earlier ones, which then unmark nothing.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const PacketRow& row = *it;
        if (row.kind() == RowChange::Kind::Delete || !arg::flag(row.value(DetailDefault)))
            continue;
        if (row.kind() == RowChange::Kind::Modify && !row.changed(DetailDefault) && !row.changed(DetailKind))
            continue;
        s.db().execute(
            QStringLiteral("UPDATE Doc_OrgDet SET DefDet = 0 WHERE DefDet <> 0 AND id_OrgDet <> ?1 "
                           "AND EXISTS (SELECT 1 FROM Doc_OrgDet d WHERE d.id_OrgDet = ?1 "
                           "AND d.DefDet <> 0 AND d.id_Doc_Org = Doc_OrgDet.id_Doc_Org "
                           "AND d.DT = Doc_OrgDet.DT)"),
            {row.key()});
    }
}

ProviderDef orgDetails() {
    // "@DT" Null: details of every kind.
    const QVector<SqlField> fields{{DetailKey, FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
                                   {OrgKey, FieldType::Integer, 0, 0},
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
    spec.afterPacket = clearOtherDefaults;
    def.apply = packetWriter(spec);
    return def;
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
}

} // namespace ravel::server
