/*
 * Defines the column set of an operation row once and derives from it a field list, a select list
 * and a visibility condition. The table holds two placeholder entries that are expanded into
 * numbered columns on first use, and the expanded list is cached for the life of the process. The
 * select list is generated from that cache, so names and order agree between the two. The
 * visibility condition is independent of the table and is SQL text to be placed in a query over
 * the same kind of row.
 */
#include "server/main/operations/ArcRowShape.h"

#include "common/OperHeaderFields.h"

namespace ravel::server {

namespace {

// Placeholders in the table below for the fifteen extra-data columns of each kind.
const SqlField ExtDig{QStringLiteral("#Dig"), FieldType::Float};
// Both placeholders must stay above the table: objects in one unit are initialised in order of
// definition, and the table copies them. The leading # marks an entry for expand and isn't part of
// any column name.
const SqlField ExtStr{QStringLiteral("#Str"), FieldType::String, operheader::ExtraTextLength};

const SqlField Layout[] = {
    {"id_Oper", FieldType::Integer},
    {"DateCreate", FieldType::DateTime},
    {"OperVid", FieldType::Integer},
    {"BusinessName", FieldType::String, 50},
    {"Correct", FieldType::Boolean},
    {"OperTypeIn", FieldType::Boolean},
    {"CurrencyOperShortName", FieldType::String, 10},
    {"AmountOper", FieldType::Float},
    {"AmountOper2", FieldType::Float},
    {"PriceOper", FieldType::Float},
    {"MeasureName", FieldType::String, 10},
    {"CurrencySysShortName", FieldType::String, 10},
    {"SummSys", FieldType::Float},
    {"id_Acc", FieldType::Integer},
    {"id_Warehouse", FieldType::Integer},
    {"id_Manufact", FieldType::Integer},
    {"SrcName", FieldType::String, 50},
    {"SrcID_Main", FieldType::Integer},
    {"id_Repr", FieldType::Integer},
    {"id_Acc_Ext", FieldType::Integer},
    {"id_Warehouse_Ext", FieldType::Integer},
    {"id_Manufact_Ext", FieldType::Integer},
    {"ReprName", FieldType::String, 255},
    {"ReprID_Main", FieldType::Integer},
    {"PriceInv", FieldType::Float},
    {"CurrencyInvShortName", FieldType::String, 30},
    {"id_Goods", FieldType::Integer},
    {"WareName", FieldType::String, 255},
    {"WareID_Main", FieldType::Integer},
    {"Koeff", FieldType::Integer},
    {"KoeffName", FieldType::String, 50},
    {"CheckDate", FieldType::DateTime},
    {"id_UserChecker", FieldType::Integer},
    {"FormalDistribName", FieldType::String, 50},
    {"FuncDistribName", FieldType::String, 50},
    {"Deleted", FieldType::Boolean},
    {"id_ContrAgent", FieldType::Integer},
    {"ContrAgentName", FieldType::String, 50},
    {"SummOper", FieldType::Float},
    {"TypeName", FieldType::String, 30},
    {"OperNum", FieldType::String, 255},
    {"OperDelta", FieldType::Float},
    {"OperRateDelta", FieldType::Float},
    {"OperTotalDelta", FieldType::Float},
    {"DTDiff", FieldType::Integer},
    {"HasViza", FieldType::Boolean},
    {"OperState", FieldType::Integer},
    {"OperSummSys", FieldType::Float},
    {"Imp_PayBasic", FieldType::String, 1000},
    {"AccInv_PayAssignment", FieldType::String, 1000},
    {"Contract", FieldType::String, 1000},
    {"OperDeltaCrn", FieldType::Float},
    {"OperRateDeltaCrn", FieldType::Float},
    {"OperTotalDeltaCrn", FieldType::Float},
    {"OperCrnName", FieldType::String, 10},
    {"OperSum_Offer", FieldType::Float},
    {"CRN_OLD_OperSum", FieldType::Float},
    {"CRN_OLD_OperSum_Offer", FieldType::Float},
    {"CRN_OperSum_Inv", FieldType::Float},
    {"OperSumCalced", FieldType::Float},
    {"OperSum_OfferCalced", FieldType::Float},
    {"Blocked", FieldType::Boolean},
    {"CurrencyBsnName", FieldType::String, 10},
    {"OpComment", FieldType::String, 1000},
    {"RealDataCreate", FieldType::DateTime},
    ExtDig,
    ExtStr,
    {"OperVidName", FieldType::String, 50},
    {"CRN_OperSumRez", FieldType::Float},
    {"OnlyDate", FieldType::DateTime},
    {"is_Mirr", FieldType::Boolean},
    {"id_Repr_Ex", FieldType::Integer},
    {"id_business", FieldType::Integer},
    {"OperTypeSIGN", FieldType::Integer},
    {"VatIn", FieldType::Boolean},
    {"AutoGen", FieldType::Boolean},
    {"id_OperParent", FieldType::Integer},
    {"id_old_Oper", FieldType::Integer},
    {"id_LC_Oper", FieldType::Integer},
    {"id_Replicator", FieldType::Integer},
    {"ReplicatorShortName", FieldType::String, 10},
    {"id_UserCreator", FieldType::Integer},
    {"Id_CurrencyBsn", FieldType::Integer},
    {"BusinessNum", FieldType::String, 5},
    {"DateLocal", FieldType::DateTime},
    {"Id_CurrencyOper", FieldType::Integer},
    {"CurrencyOperName", FieldType::String, 30},
    {"RateOper", FieldType::Float},
    {"id_Measure", FieldType::Integer},
    {"RealKoef", FieldType::Float},
    {"AmountOperBaseMS", FieldType::Float},
    {"Id_CurrencySys", FieldType::Integer},
    {"CurrencySysName", FieldType::String, 30},
    {"RateSys", FieldType::Float},
    {"Id_CurrencyInv", FieldType::Integer},
    {"RateInv", FieldType::Float},
    {"CurrencyInvName", FieldType::String, 10},
    {"id_FormalDistrib", FieldType::Integer},
    {"id_FuncDistrib", FieldType::Integer},
    {"id_CAGroup", FieldType::Integer},
    {"HidedOper", FieldType::Boolean},
    {"RateMain", FieldType::Float},
    {"id_DocType", FieldType::Integer},
    {"HasChild", FieldType::Integer},
    {"id_OperWare", FieldType::Integer},
    {"id_Acc_Group", FieldType::Integer},
    {"id_Warehouse_Group", FieldType::Integer},
    {"id_Manufact_Group", FieldType::Integer},
    {"CreatorFIO", FieldType::String, 255},
    {"id_Raw", FieldType::Integer},
    {"id_ExtRaw", FieldType::Integer},
    {"id_Service", FieldType::Integer},
    {"CheckerFIO", FieldType::String, 255},
    {"OperSum_Inv", FieldType::Float},
};

// Turns the table into real columns, keeping its order. The numeric placeholder is expanded
// completely before the text one, giving Dig1, Dig2 and so on, then Str1, Str2 and so on.
QVector<SqlField> expand() {
    QVector<SqlField> out;
    for (const SqlField& f : Layout) {
        // An entry without the marker is a real column and is taken as it stands.
        if (!f.name.startsWith(QLatin1Char('#'))) {
            out.append(f);
            continue;
        }
        // Numbering starts at 1 and includes ExtraSlots itself.
        for (int i = 1; i <= operheader::ExtraSlots; ++i) {
            SqlField e = f;
            // mid(1) drops the marker, so "#Dig" with i = 3 becomes "Dig3"; the type and size come
            // along with the copy of the placeholder.
            e.name = f.name.mid(1) + QString::number(i);
            out.append(e);
        }
    }
    return out;
}

} // namespace

const QVector<SqlField>& ArcRowShape::fields() {
    // Built on the first call and kept, with initialisation that is thread-safe in C++11 and
    // later. That first call must not come from another unit's static initialiser, since the table
    // might not be constructed yet and the wrong list would stay cached.
    static const QVector<SqlField> all = expand();
    return all;
}

QString ArcRowShape::columns(const QString& alias) {
    QStringList names;
    // With alias "o" the text begins "o.id_Oper, o.DateCreate". The alias is required in practice,
    // because an empty one would still leave the dot in front of each name.
    for (const SqlField& f : fields())
        names << alias + QLatin1Char('.') + f.name;
    return names.join(QStringLiteral(", "));
}

QString ArcRowShape::visibleTo(const QString& a, const QString& u) {
    // The user must have the row's business. Beyond that, isPPP = 0 is enough; otherwise the
    // account and the contragent must each be NULL or listed for the user in v_UserObj, under
    // ObjKind 2 and 5. If isPPP is NULL or the user row is absent, the comparison isn't true, so
    // the object checks decide. The outer parentheses let the text be combined with other
    // conditions.
    return QStringLiteral(
               "(EXISTS (SELECT 1 FROM v_UserBsn ub WHERE ub.id_User = %2 AND ub.id_business = "
               "%1.id_business) AND ((SELECT isPPP FROM Usr_User WHERE id_User = %2) = 0 OR ("
               "(%1.id_Acc IS NULL OR EXISTS (SELECT 1 FROM v_UserObj uo WHERE uo.id_User = %2 AND "
               "uo.ObjKind = 2 AND uo.ID = %1.id_Acc)) AND (%1.id_ContrAgent IS NULL OR EXISTS ("
               "SELECT 1 FROM v_UserObj uo WHERE uo.id_User = %2 AND uo.ObjKind = 5 AND uo.ID = "
               "%1.id_ContrAgent)))))")
        .arg(a, u);
}

} // namespace ravel::server
