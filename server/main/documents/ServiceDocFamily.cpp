/*
 * Registers five document kinds whose headers are saved from separate call arguments, not from a
 * packed record. For each kind a DocSaveArgs table maps argument positions to columns, a small
 * handler passes that table to DocStore, and addSave registers the handler with access derived
 * from the same table. The header field lists for reading are built separately in registerIn, so a
 * column's save mapping and its read declaration have to be kept in agreement by hand. The tables
 * are namespace-scope constants, so registerIn has to run after this unit's static initialisation.
 */
#include "server/main/documents/ServiceDocFamily.h"

#include "common/Names.h"
#include "server/main/documents/DocStore.h"
#include "server/main/service/ServiceRegistry.h"

namespace ravel::server {

namespace {

using Docs = DocStore;

// The default width for text, used by txt, texts and plainLines and named directly in the header
// lists. Changing it alters the saved and the read widths together.
constexpr int NameSize = 255;
// The width for short codes such as OKPO and the passport series and number, used on both the
// saving and the reading side.
constexpr int CodeSize = 20;

// Text is the one conversion here that carries a width; num, day and cash leave the size to
// DocColumn's default. Pass a width when the column differs from 255, as Doc_Num does with 50.
DocColumn txt(const char* column, int size = NameSize) {
    return {column, DocConv::Text, size};
}
DocColumn num(const char* column) {
    return {column, DocConv::Whole};
}
DocColumn day(const char* column) {
    return {column, DocConv::Date};
}
// The columns saved this way have names ending in _m4, while the header lists read them without
// the suffix, such as Summ_m4 here and Summ there.
DocColumn cash(const char* column) {
    return {column, DocConv::Money};
}

// "Doc_WarrantEdit": thirty arguments by reference, the organisation last.
const DocSaveArgs WarrantArgs{.oper = 6,
                              .creator = 7,
                              .org = 29,
                              .columns = {{1, day("GarbDate")},
                                          {2, day("PspDate")},
                                          {3, day("Doc_Date")},
                                          {4, day("DateTo")},
                                          {5, num("BIK")},
                                          {8, num("INN")},
                                          {9, txt("Chif")},
                                          {10, txt("Buh")},
                                          {11, txt("PspSer", CodeSize)},
                                          {12, txt("PspNum", CodeSize)},
                                          {13, txt("PspOwner")},
                                          {14, txt("CorAcc")},
                                          {15, txt("customer")},
                                          {16, txt("FIO")},
                                          {17, txt("GarbNum", CodeSize)},
                                          {18, txt("Acc")},
                                          {19, txt("Bank")},
                                          {20, txt("OKPO", CodeSize)},
                                          {21, txt("Person")},
                                          {22, txt("Post")},
                                          {23, txt("Doc_Num", 50)},
                                          {24, txt("OrgName")},
                                          {25, txt("Address")},
                                          {26, txt("OrgName2")},
                                          {27, txt("Address2")},
                                          {28, num("INN2")}}};

// Positions count from 0, and together the special ones (1, 4, 10, 11) and the columns cover 1 to
// 12 with no gap or repeat. That is why the method is registered with 13 arguments; argument 0
// isn't mapped in this table. A new argument at the end would take position 13 and raise the count
// to 14.
const DocSaveArgs FinalActArgs{.oper = 1,
                               .creator = 4,
                               .org = 11,
                               .currency = 10,
                               .columns = {{2, txt("Doc_Num", 50)},
                                           {3, day("Doc_Date")},
                                           {5, txt("OrgName")},
                                           {6, txt("Address")},
                                           {7, txt("performer")},
                                           {8, txt("customer")},
                                           {9, txt("CusPerson")},
                                           {12, cash("VAT_m4")}}};

// The highest position is 19, so the method takes 20 arguments. The creator at 5, currency at 17
// and organisation at 18 sit between ordinary columns, which is why they are missing from the
// column list.
const DocSaveArgs BillArgs{.oper = 1,
                           .creator = 5,
                           .org = 18,
                           .currency = 17,
                           .columns = {{2, txt("Doc_Num", 50)},
                                       {3, day("Doc_Date")},
                                       {4, num("BIK")},
                                       {6, num("INN")},
                                       {7, txt("Payer")},
                                       {8, txt("Chif")},
                                       {9, txt("Buh")},
                                       {10, txt("customer")},
                                       {11, txt("Bank")},
                                       {12, txt("Acc1")},
                                       {13, txt("Acc2")},
                                       {14, txt("OrgName")},
                                       {15, txt("Address")},
                                       {16, num("KPP")},
                                       {19, cash("VAT_m4")}}};

// Two amounts are saved as money, at 5 and 6. The creator (11), currency (14) and organisation
// (15) are named outside the column list, and 15 being the last position gives the 16 arguments of
// the registration.
const DocSaveArgs CashReceiptArgs{.oper = 1,
                                  .creator = 11,
                                  .org = 15,
                                  .currency = 14,
                                  .columns = {{2, txt("Doc_Num", 50)},
                                              {3, day("Doc_Date")},
                                              {4, txt("OKPO", CodeSize)},
                                              {5, cash("Summ_m4")},
                                              {6, cash("VAT_m4")},
                                              {7, txt("BasePM")},
                                              {8, txt("Payer")},
                                              {9, txt("Buh")},
                                              {10, txt("Casser")},
                                              {12, txt("OrgName")},
                                              {13, txt("ExtInfo")}}};

// Arguments for the two parties come in pairs, so OrgName1 at 4 is followed by OrgName2 at 5,
// whereas the header list in registerIn groups all of the first party's fields before the
// second's. Doc1 and Doc2 are given 1000 characters in both places. The last position is 17, hence
// 18 arguments.
const DocSaveArgs OffsetActArgs{.oper = 1,
                                .creator = 15,
                                .org = 17,
                                .currency = 16,
                                .columns = {{2, txt("Doc_Num", 50)},
                                            {3, day("Doc_Date")},
                                            {4, txt("OrgName1")},
                                            {5, txt("OrgName2")},
                                            {6, cash("Summ1_m4")},
                                            {7, cash("Summ2_m4")},
                                            {8, txt("Doc1", 1000)},
                                            {9, txt("Doc2", 1000)},
                                            {10, txt("Name1")},
                                            {11, txt("Name2")},
                                            {12, txt("Post1")},
                                            {13, txt("Post2")},
                                            {14, cash("Summ_m4")}}};

// The registry's handler is a plain function pointer, which can't carry a table with it, so each
// kind needs its own function to bind its DocSaveArgs, kind and method name.
Value saveWarrant(Session& s, QVector<Value>& a) {
    return Docs::saveArgs(s, a, dockind::PowerOfAttorney, names::method::Doc_WarrantEdit, WarrantArgs);
}
Value saveFinalAct(Session& s, QVector<Value>& a) {
    return Docs::saveArgs(s, a, dockind::CompletionAct, names::method::Doc_FinalActEdit, FinalActArgs);
}
Value saveBill(Session& s, QVector<Value>& a) {
    return Docs::saveArgs(s, a, dockind::Bill, names::method::Doc_AccountEdit, BillArgs);
}
Value saveCashReceipt(Session& s, QVector<Value>& a) {
    return Docs::saveArgs(s, a, dockind::CashReceipt, names::method::Doc_Pay_InEdit, CashReceiptArgs);
}
Value saveOffsetAct(Session& s, QVector<Value>& a) {
    return Docs::saveArgs(s, a, dockind::OffsetAct, names::method::Doc_ActClEdit, OffsetActArgs);
}

// Every name in one call gets the same width; a field of another width or type has to be added
// outside the call, which is why registerIn alternates between this helper and braced lists.
QVector<DocHeaderField> texts(std::initializer_list<const char*> names, int size = NameSize) {
    QVector<DocHeaderField> out;
    for (const char* n : names)
        out.append(Docs::text(n, size));
    return out;
}

// The ware, its measure (255 characters in every kind), quantity and sum; the sum has two decimals, so that
// it prints as a number.
QVector<SqlField> plainLines() {
    // Three kinds share this shape: the power of attorney, the act of completion and the bill.
    // Each call builds a new vector, but an edit here changes the lines of all three.
    return {{QStringLiteral("WareName"), FieldType::String, NameSize},
            {QStringLiteral("MesName"), FieldType::String, NameSize},
            {QStringLiteral("Amount"), FieldType::Float},
            {QStringLiteral("SummWare"), FieldType::Currency, 2}};
}

// The argument count becomes both minimum and maximum, so it must equal the highest position in
// the table plus one: WarrantArgs ends at 29 and is registered with 30.
void addSave(ServiceRegistry& reg, QLatin1StringView name, int args,
             Value (*handler)(Session&, QVector<Value>&), const DocSaveArgs& spec) {
    // Only the operation's position is taken from the table here; the columns reach DocStore
    // through the handler. The table passed must therefore be the one the handler uses:
    // WarrantArgs has the operation at 6 and the other four at 1, so a mix-up would derive access
    // from the wrong argument.
    reg.addMethod({.name = name,
                   .minArgs = args,
                   .maxArgs = args,
                   .handler = handler,
                   .access = Docs::saveAccess(spec.oper)});
}

} // namespace

void ServiceDocFamily::registerIn(ServiceRegistry& reg) {
    // The header is assembled in stages, starting from the fields common to the kind. Its order is
    // independent of the argument order in WarrantArgs: DateTo is argument 4 but opens the list of
    // added fields.
    QVector<DocHeaderField> warrant = Docs::commonFields(dockind::PowerOfAttorney);
    warrant += {Docs::date("DateTo"),
                Docs::text("FIO", NameSize),
                Docs::text("Post", NameSize),
                Docs::text("PspSer", CodeSize),
                Docs::text("PspNum", CodeSize),
                Docs::text("PspOwner", NameSize),
                Docs::date("PspDate"),
                Docs::text("customer", NameSize),
                Docs::text("OrgName", NameSize),
                Docs::text("Address", NameSize),
                Docs::whole("INN"),
                Docs::text("OKPO", CodeSize)};
    warrant += texts({"Chif", "Buh", "Bank", "Acc", "CorAcc"});
    warrant += {Docs::whole("BIK"),
                Docs::text("OrgName2", NameSize),
                Docs::text("Address2", NameSize),
                Docs::whole("INN2"),
                Docs::text("Person", NameSize),
                Docs::text("GarbNum", CodeSize),
                Docs::date("GarbDate"),
                Docs::money("VAT")};
    reg.addProvider(Docs::headerProvider(names::provider::dsDoc_Warrant, dockind::PowerOfAttorney, warrant));
    reg.addProvider(
        Docs::linesProvider(names::provider::dsDoc_WarrantWare, dockind::PowerOfAttorney, plainLines()));

    // The widths of the text fields repeat those in FinalActArgs. VAT is read as a rate although
    // the argument table saves VAT_m4 as money.
    QVector<DocHeaderField> act = Docs::commonFields(dockind::CompletionAct);
    act += texts({"OrgName", "Address", "customer", "CusPerson", "performer"});
    act += Docs::currencyFields(50);
    act.append(Docs::rate("VAT"));
    reg.addProvider(Docs::headerProvider(names::provider::dsDoc_FinalAct, dockind::CompletionAct, act));
    reg.addProvider(
        Docs::linesProvider(names::provider::dsDoc_FinalActWare, dockind::CompletionAct, plainLines()));

    // The two accounts are separate fields, Acc1 and Acc2, matching arguments 12 and 13 of
    // BillArgs. As in the act, VAT is declared as a rate.
    QVector<DocHeaderField> bill = Docs::commonFields(dockind::Bill);
    bill += {Docs::text("OrgName", NameSize), Docs::text("Address", NameSize), Docs::whole("INN"),
             Docs::whole("KPP")};
    bill += texts({"Chif", "Buh", "Bank", "Acc1", "Acc2"});
    bill += {Docs::whole("BIK"), Docs::text("customer", NameSize), Docs::text("Payer", NameSize)};
    bill += Docs::currencyFields(10);
    bill.append(Docs::rate("VAT"));
    reg.addProvider(Docs::headerProvider(names::provider::dsDoc_DAcc, dockind::Bill, bill));
    reg.addProvider(Docs::linesProvider(names::provider::dsDoc_DAccWare, dockind::Bill, plainLines()));

    // Unlike in the act and the bill, VAT is declared as money here, next to the sum. This kind
    // gets a header provider only, with no lines.
    QVector<DocHeaderField> receipt = Docs::commonFields(dockind::CashReceipt);
    receipt += {Docs::text("OrgName", NameSize), Docs::text("OKPO", CodeSize), Docs::money("Summ"),
                Docs::money("VAT")};
    receipt += texts({"BasePM", "Payer", "Buh", "Casser", "ExtInfo"});
    receipt += Docs::currencyFields(10);
    reg.addProvider(Docs::headerProvider(names::provider::dsDoc_PayIn, dockind::CashReceipt, receipt));

    // This kind too has no lines provider; its content is the two parties' sums and document texts
    // plus the overall Summ, all held in the header.
    QVector<DocHeaderField> offset = Docs::commonFields(dockind::OffsetAct);
    offset += {Docs::text("OrgName1", NameSize),
               Docs::money("Summ1"),
               Docs::text("Doc1", 1000),
               Docs::text("Post1", NameSize),
               Docs::text("Name1", NameSize),
               Docs::text("OrgName2", NameSize),
               Docs::money("Summ2"),
               Docs::text("Doc2", 1000),
               Docs::text("Post2", NameSize),
               Docs::text("Name2", NameSize),
               Docs::money("Summ")};
    offset += Docs::currencyFields(50);
    reg.addProvider(Docs::headerProvider(names::provider::dsDoc_ActCL, dockind::OffsetAct, offset));

    // Each count below is one more than the highest position in its table: 29, 12, 19, 15 and 17
    // give 30, 13, 20, 16 and 18. When an argument is added to a table, its count here has to
    // follow.
    addSave(reg, names::method::Doc_WarrantEdit, 30, saveWarrant, WarrantArgs);
    addSave(reg, names::method::Doc_FinalActEdit, 13, saveFinalAct, FinalActArgs);
    addSave(reg, names::method::Doc_AccountEdit, 20, saveBill, BillArgs);
    addSave(reg, names::method::Doc_Pay_InEdit, 16, saveCashReceipt, CashReceiptArgs);
    addSave(reg, names::method::Doc_ActClEdit, 18, saveOffsetAct, OffsetActArgs);
}

} // namespace ravel::server
