#include "server/main/DocFamily.h"

#include "common/Funcs.h"
#include "server/db/Database.h"
#include "server/main/PacketWriter.h"
#include "server/main/RightsGuard.h"
#include "server/main/ServerFault.h"
#include "server/main/ServiceRegistry.h"
#include "server/main/Session.h"
#include "server/main/SqlProvider.h"

#include <algorithm>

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

bool flag(const Value& v) {
    return !v.isNull() && v.toBool();
}

bool fieldChanged(const RowChange& c, int i) {
    return i < c.changed.size() ? c.changed[i] : !(c.newValues.value(i) == c.oldValues.value(i));
}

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

// The packet as it will be stored: texts cut to their column, an unset default stored as False. A kind
// other than a VAT rate or a cashier would leave the row in no list, so it refuses the row.
ChangePacket normalisedDetails(const ChangePacket& p, ApplyResult& refused) {
    ChangePacket out = p;
    const int val = packetField(p, DetailValue);
    const int kind = packetField(p, DetailKind);
    const int def = packetField(p, DetailDefault);
    for (int i = 0; i < out.changes.size(); ++i) {
        RowChange& c = out.changes[i];
        if (c.kind == RowChange::Kind::Delete || c.newValues.size() != out.fields.size())
            continue;
        if (val >= 0 && !c.newValues[val].isNull())
            c.newValues[val] = Value(c.newValues[val].toString().left(DetailSize));
        if (def >= 0 && c.newValues[def].isNull())
            c.newValues[def] = Value(false);
        if (c.kind == RowChange::Kind::Modify && (kind < 0 || !fieldChanged(c, kind)))
            continue;
        const qint64 dt = kind < 0 || c.newValues[kind].isNull() ? 0 : c.newValues[kind].toInt();
        if (dt != VatRateDetail && dt != CashierDetail) {
            refused.errors.append({i, QStringLiteral("Неизвестный вид реквизита")});
            return out;
        }
    }
    return out;
}

// A row the packet marked as its list's default leaves the organisation's other rows of that kind
// unmarked; run once the whole packet is stored so that the client's own unmarking of the old default
// still finds the value it read. The last marked row of a list wins.
void clearOtherDefaults(Session& s, const ChangePacket& p, const ApplyResult& stored) {
    const int key = packetField(p, DetailKey);
    const int kind = packetField(p, DetailKind);
    const int def = packetField(p, DetailDefault);
    if (def < 0)
        return;
    // Backwards: the last mark unmarks the earlier ones, which then unmark nothing.
    for (int i = static_cast<int>(std::min(p.changes.size(), stored.applied.size())) - 1; i >= 0; --i) {
        const RowChange& c = p.changes[i];
        if (c.kind == RowChange::Kind::Delete || !flag(c.newValues[def]))
            continue;
        if (c.kind == RowChange::Kind::Modify && !fieldChanged(c, def) &&
            (kind < 0 || !fieldChanged(c, kind)))
            continue;
        s.db().execute(
            QStringLiteral("UPDATE Doc_OrgDet SET DefDet = 0 WHERE DefDet <> 0 AND id_OrgDet <> ?1 "
                           "AND EXISTS (SELECT 1 FROM Doc_OrgDet d WHERE d.id_OrgDet = ?1 "
                           "AND d.DefDet <> 0 AND d.id_Doc_Org = Doc_OrgDet.id_Doc_Org "
                           "AND d.DT = Doc_OrgDet.DT)"),
            {stored.applied[i].value(key)});
    }
}

ProviderDef orgDetails() {
    // "@DT" Null: details of every kind.
    ProviderDef def = sqlProvider(
        QStringLiteral("dsOrgDet"),
        {{DetailKey, FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
         {OrgKey, FieldType::Integer, 0, 0},
         {DetailValue, FieldType::String, DetailSize, 0},
         {DetailKind, FieldType::Integer, 0, 0},
         {DetailDefault, FieldType::Boolean, 0, 0}},
        QStringLiteral(
            "SELECT d.id_OrgDet, d.id_Doc_Org, d.Val, d.DT, d.DefDet FROM Doc_OrgDet d "
            "JOIN Doc_Org o ON o.id_Doc_Org = d.id_Doc_Org "
            "JOIN v_UserBsn ub ON ub.id_business = o.id_business AND ub.id_User = :session_user "
            "WHERE d.id_Doc_Org = :id_Doc_Org AND (:DT IS NULL OR d.DT = :DT) ORDER BY d.id_OrgDet"));
    PacketSpec spec;
    spec.table = QStringLiteral("Doc_OrgDet");
    spec.keyField = DetailKey;
    spec.stampField = OrgKey;
    spec.writable = {DetailValue, DetailKind, DetailDefault};
    spec.checkParent = checkOrgWritable;
    auto writer = packetWriter(spec);
    def.apply = [writer](Session& s, const Params& params, const ChangePacket& p) {
        ApplyResult refused;
        const ChangePacket packet = normalisedDetails(p, refused);
        if (!refused.ok())
            return refused;
        ApplyResult result = writer(s, params, packet);
        if (result.ok())
            clearOtherDefaults(s, packet, result);
        return result;
    };
    return def;
}

} // namespace

void DocFamily::registerIn(ServiceRegistry& reg) {
    reg.addMethod(
        {.name = "GetDefOrg", .minArgs = 10, .maxArgs = 10, .handler = defaultOrg, .access = Access::read()});
    ProviderDef details = orgDetails();
    details.applyAccess =
        Access::write({DocumentsFunc}, BusinessOf::stamp(OrgKey, QStringLiteral("Doc_Org"), OrgKey));
    reg.addProvider(details);
}

} // namespace ravel::server
