/*
 * Registers one document kind with its header, its lines and a save method that takes separate
 * arguments. The save passes through a position table to DocStore, and the same table supplies the
 * operation's position for the access rule. Reading is described by a separate field list, so a
 * stored column appears once in the table and once in that list.
 */
#include "server/main/documents/WarehouseOrderFamily.h"

#include "common/Names.h"
#include "server/main/documents/DocStore.h"
#include "server/main/service/ServiceRegistry.h"

namespace ravel::server {

namespace {

// Argument 1 (always -1) and 9 (always empty) carry nothing; the business (12) is the operation's.
const DocSaveArgs WarehouseOrderArgs{.oper = 2,
                                     .creator = 5,
                                     .columns = {{3, {"Doc_Num", DocConv::Text, 50}},
                                                 {4, {"Doc_Date", DocConv::Date}},
                                                 {6, {"Payer", DocConv::Text, 255}},
                                                 {7, {"Expeditor", DocConv::Text, 255}},
                                                 {8, {"OpComment", DocConv::Text, 1000}},
                                                 {10, {"TotalAmount_Pack", DocConv::Whole}},
                                                 {11, {"TotalAmount_Box", DocConv::Whole}}}};

// "Doc_WHOrdEdit" (13 arguments): the id or -1.
Value saveWarehouseOrder(Session& s, QVector<Value>& a) {
    // The handler adds nothing of its own: argument positions come from the table above, and the
    // result is whatever DocStore returns.
    return DocStore::saveArgs(s, a, dockind::WarehouseOrder, names::method::Doc_WHOrdEdit,
                              WarehouseOrderArgs);
}

} // namespace

void WarehouseOrderFamily::registerIn(ServiceRegistry& reg) {
    // The added fields repeat the widths of the table, 255 for Payer and Expeditor and 1000 for
    // OpComment; change both places together.
    QVector<DocHeaderField> header = DocStore::commonFields(dockind::WarehouseOrder);
    header +=
        {DocStore::text("Payer", 255), DocStore::text("Expeditor", 255), DocStore::text("OpComment", 1000),
         DocStore::whole("TotalAmount_Pack"), DocStore::whole("TotalAmount_Box")};
    reg.addProvider(DocStore::headerProvider(names::provider::dsDoc_WHOrd, dockind::WarehouseOrder, header));
    // The lines carry a quantity but no sum, so this list has no currency field.
    reg.addProvider(DocStore::linesProvider(names::provider::dsDoc_WHOrdWare, dockind::WarehouseOrder,
                                            {{QStringLiteral("WareName"), FieldType::String, 255},
                                             {QStringLiteral("MesName"), FieldType::String, 255},
                                             {QStringLiteral("Amount"), FieldType::Float}}));
    // Positions 0 to 12 make the 13 arguments. Taking the operation's position from the table, not
    // as a literal 2, keeps the access rule on the argument that the save uses.
    reg.addMethod({.name = names::method::Doc_WHOrdEdit,
                   .minArgs = 13,
                   .maxArgs = 13,
                   .handler = saveWarehouseOrder,
                   .access = DocStore::saveAccess(WarehouseOrderArgs.oper)});
}

} // namespace ravel::server
