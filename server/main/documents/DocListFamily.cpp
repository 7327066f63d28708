#include "server/main/documents/DocListFamily.h"

#include "common/Names.h"
#include "server/main/documents/DocStore.h"
#include "server/main/service/SentNumber.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/Session.h"
#include "server/main/service/SqlProvider.h"

namespace ravel::server {

namespace {

// "GetDoc_Num2" (numbering code, business): the next number of that kind in the business, as text. Only
// offered: a new document keeps it unless someone saved it first (DocStore::save).
Value nextDocNumber(Session& s, QVector<Value>& a) {
    const QString method(names::method::GetDoc_Num2);
    const DocKind* kind = dockind::ofNumberingCode(SentNumber::whole(a[0], fault::argument(1, method)));
    if (!kind)
        throw ServerFault(QStringLiteral("Неизвестный вид документа: %1").arg(a[0].toString()));
    return Value(DocStore::nextNumber(s, kind->type, SentNumber::whole(a[1], fault::argument(2, method))));
}

ProviderDef docCurrencies() {
    // The business's own currencies and the shared ones; "Def" marks the business currency.
    ProviderDef def =
        sqlProvider(names::provider::dsDocCurGetList,
                    {{QStringLiteral("id_DocCur"), FieldType::Integer},
                     {QStringLiteral("DocCurName"), FieldType::String, 10},
                     {QStringLiteral("DocCurPartName"), FieldType::String, 50},
                     {QStringLiteral("Def"), FieldType::Boolean}},
                    QStringLiteral("SELECT c.Id_Currency, c.ShortName, c.DocCurPartName, "
                                   "CASE WHEN c.Id_Currency = b.Id_Currency THEN 1 ELSE 0 END "
                                   "FROM Bsn_Business b JOIN Crn_Currency c "
                                   "ON c.id_Bsn IS NULL OR c.id_Bsn = b.id_business "
                                   "WHERE b.id_business = :id_Bsn ORDER BY c.ShortName, c.Id_Currency"));
    def.openAccess = Access::read({DocStore::Right}, BusinessOf::param(QStringLiteral("@id_Bsn")));
    return def;
}

} // namespace

void DocListFamily::registerIn(ServiceRegistry& reg) {
    reg.addMethod({.name = names::method::GetDoc_Num2,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = nextDocNumber,
                   .access = Access::read({DocStore::Right}, BusinessOf::arg(1))});
    reg.addProvider(docCurrencies());
}

} // namespace ravel::server
