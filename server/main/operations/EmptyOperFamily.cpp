/*
 * Registers the save methods and the read providers for operations of the Empty kind, which live
 * as rows of op_Oper2. Both methods write that table directly, and OperRecord surrounds each
 * write: it decides whether the session may write, and is then told of the new or changed
 * operation. The header provider reads one operation for the editor, while the children provider
 * lists the operations gathered under a parent as archive rows. Both readers filter through
 * ArcRowShape::visibleTo, so a row the user may not see is simply absent from the result.
 */
#include "server/main/operations/EmptyOperFamily.h"

#include "common/Names.h"
#include "common/OperRights.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/operations/OperRecord.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/Figures.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"

namespace ravel::server {

namespace {

// "OP_EmptyAdd" (user, incoming, unused, Contract, OpComment, business, Imp_PayBasic,
// AccInv_PayAssignment): the new operation's id, -1 when refused.
Value addEmpty(Session& s, QVector<Value>& a) {
    // The returned id, not the raw argument, is what gets stored as id_UserCreator.
    const qint64 user = s.checkUserArg(a[0]);
    const Value business = arg::idOrNull(a[5]);
    // The null test must come first, since toInt() is meaningful only for a business that was
    // sent. The access declaration in registerIn names no operation kind, so the right for the
    // Empty kind is asked here.
    if (business.isNull() || !OperRecord::mayWrite(s, operkind::Empty, business.toInt()))
        return OperRecord::Refused;
    Database& db = s.db();
    // No moment for this business means no operation can be opened in it now, and that is answered
    // like a missing right.
    const std::optional<qint64> moment = Figures::newOperationMoment(db, business);
    if (!moment)
        return OperRecord::Refused;
    // The moment from Figures goes into both DateCreate and RealDataCreate, while DateLocal takes
    // the current clock. The literal OperVid 0 has to stay equal to {Empty}, or header() would not
    // find the new row. Argument 2 is skipped, and argument 5 is bound first, as the business.
    db.execute(
        QStringLiteral("INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, DateLocal, "
                       "RealDataCreate, id_UserCreator, Contract, OpComment, Imp_PayBasic, "
                       "AccInv_PayAssignment, RateMain) VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
        {business, arg::flag(a[1]) ? 1 : 0, *moment, DateTime::now().ms, *moment, user,
         arg::textOrNull(a[3], TextLength), arg::textOrNull(a[4], TextLength),
         arg::textOrNull(a[6], TextLength), arg::textOrNull(a[7], TextLength)});
    // Read the id straight after the insert: it belongs to the connection's latest insert, and
    // OperRecord::created may write rows of its own.
    const qint64 id = db.lastInsertId();
    OperRecord::created(s, id);
    return id;
}

// "OP_EmptyEdit" (id, user, unused, Contract, OpComment, business, Imp_PayBasic, AccInv_PayAssignment):
// 1, or the refusal of OperRecord (no right, stale, visaed or closed). Only an empty operation is changed
// here, and it stays in its business.
Value editEmpty(Session& s, QVector<Value>& a) {
    // Called for the check alone; an edit leaves id_UserCreator as it was.
    s.checkUserArg(a[1]);
    const std::optional<OperRecord::Head> head = OperRecord::load(s.db(), a[0].toInt());
    if (!head || head->kind != operkind::Empty)
        return OperRecord::Refused;
    // Zero means writable; a nonzero code is itself the answer sent to the client.
    if (const int refused = OperRecord::writable(s, *head))
        return refused;
    // The UPDATE below does not touch id_business, so a missing or different business is stopped
    // here instead of being silently ignored.
    const Value business = arg::idOrNull(a[5]);
    if (business.isNull() || business.toInt() != head->business)
        OperRecord::businessUnchangeable();
    Database& db = s.db();
    // The snapshot has to be taken before the UPDATE, because OperRecord::changed receives it as
    // the earlier state.
    const QString before = OperRecord::snapshot(db, head->id);
    db.execute(QStringLiteral("UPDATE op_Oper2 SET Contract = ?, OpComment = ?, Imp_PayBasic = ?, "
                              "AccInv_PayAssignment = ? WHERE id_Oper = ?"),
               {arg::textOrNull(a[3], TextLength), arg::textOrNull(a[4], TextLength),
                arg::textOrNull(a[6], TextLength), arg::textOrNull(a[7], TextLength), head->id});
    OperRecord::changed(s, head->id, QStringLiteral("edit"), before);
    return 1;
}

// The header the editor fills itself for a new operation: every field but the id is its to write.
QVector<SqlField> emptyHeaderFields() {
    using T = FieldType;
    // The order must match the SELECT list in header(), because the names do not always agree:
    // uc.FIO fills CreatorFIO and b.Name fills BusinessName.
    QVector<SqlField> f = {{"OperVid", T::Integer},
                           {"id_UserCreator", T::Integer},
                           {"CreatorFIO", T::String, 152},
                           {"OperTypeIn", T::Boolean},
                           {"DateLocal", T::DateTime},
                           {"id_DocType", T::Integer},
                           {"DocTypeName", T::String, 255},
                           {"Contract", T::String, TextLength},
                           {"OpComment", T::String, TextLength},
                           {"id_Oper", T::AutoInc, 0, FieldKey | FieldReadOnly},
                           {"id_business", T::Integer},
                           {"BusinessName", T::String, 50},
                           {"CheckDate", T::DateTime},
                           {"Imp_PayBasic", T::String, TextLength},
                           {"AccInv_PayAssignment", T::String, TextLength}};
    // Entries written without flags carry the default of SqlField; setting 0 lifts it, while
    // id_Oper keeps its key and read-only marks.
    for (SqlField& field : f)
        if (field.name != u"id_Oper")
            field.flags = 0;
    return f;
}

// The field list and the SQL text are built once at registration and copied into the open handler,
// so each opening only prepares, binds and streams. No apply is set, because saving goes through
// the two methods.
ProviderDef header() {
    ProviderDef def;
    def.name = names::provider::dsEOp;
    const QVector<FieldDef> fields = fieldDefs(emptyHeaderFields());
    // The document type and creator are outer joins, so an operation lacking either still opens
    // with empty names. The kind test keeps other operations out of this editor even when their id
    // is asked for.
    const QString sql =
        withKinds(QStringLiteral(
            "SELECT o.OperVid, o.id_UserCreator, uc.FIO, o.OperTypeIn, o.DateLocal, o.id_DocType, "
            "dt.DocTypeName, o.Contract, o.OpComment, o.id_Oper, o.id_business, b.Name, o.CheckDate, "
            "o.Imp_PayBasic, o.AccInv_PayAssignment FROM op_Oper2 o "
            "JOIN Bsn_Business b ON b.id_business = o.id_business "
            "LEFT JOIN op_DocType dt ON dt.id_DocType = o.id_DocType "
            "LEFT JOIN v_UserName uc ON uc.id_User = o.id_UserCreator "
            "WHERE o.id_Oper = :id_Oper AND o.OperVid = {Empty} AND o.HidedOper = 0 AND ")) +
        ArcRowShape::visibleTo(QStringLiteral("o"), QStringLiteral(":session_user"));
    def.open = [fields, sql](Session& s, Params& params, RowSink& sink) {
        Statement st = s.db().prepare(sql);
        bindParams(s, st, params);
        streamRows(st, fields, sink);
        // Notes the operation this session has opened, using the same id_Oper parameter as the
        // query.
        OperRecord::recordRead(s, paramValue(params, QStringLiteral("@id_Oper")));
    };
    return def;
}

// The live operations whose parent is the given one, as archive rows.
ProviderDef children() {
    // The inner query picks the children from op_Oper2 and the view supplies the columns. One
    // operation can give several archive rows, so the sort goes on to is_Mirr and id_OperWare to
    // keep their order stable.
    return sqlProvider(
        QString(names::provider::dsEOpArc), ArcRowShape::fields(),
        QStringLiteral("SELECT ") + ArcRowShape::columns(QStringLiteral("a")) +
            QStringLiteral(
                " FROM v_ArcRow a WHERE a.id_Oper IN (SELECT k.id_Oper FROM op_Oper2 k "
                "WHERE k.id_OperParent = :id_OperParent AND k.HidedOper = 0 AND k.Deleted = 0) AND ") +
            ArcRowShape::visibleTo(QStringLiteral("a"), QStringLiteral(":session_user")) +
            QStringLiteral(" ORDER BY a.DateCreate, a.id_Oper, a.is_Mirr, a.id_OperWare"));
}

} // namespace

void EmptyOperFamily::registerIn(ServiceRegistry& reg) {
    // The exact count of 8 matters: the handlers index a[0] to a[7] without checking the size. A
    // new operation has no row yet, so its business is taken from argument 5.
    reg.addMethod({.name = names::method::OP_EmptyAdd,
                   .minArgs = 8,
                   .maxArgs = 8,
                   .handler = addEmpty,
                   .access = OperRecord::access(BusinessOf::arg(5)).refusedWith(OperRecord::Refused)});
    // The business whose right is asked comes from the stored row named by argument 0, not from
    // the business the client sends.
    reg.addMethod({.name = names::method::OP_EmptyEdit,
                   .minArgs = 8,
                   .maxArgs = 8,
                   .handler = editEmpty,
                   .access = OperRecord::access(
                                 BusinessOf::row(0, QStringLiteral("op_Oper2"), QStringLiteral("id_Oper")))
                                 .refusedWith(OperRecord::Refused)});
    reg.addProvider(header());
    reg.addProvider(children());
}

} // namespace ravel::server
