/*
 * Registers three document kinds, each with a header provider, a lines provider and a save method,
 * plus two lookups that fill a caller's arguments from stored details. A save goes straight to
 * DocStore with its kind, method name, packed layout and unpack function, so the three save
 * handlers differ only in those constants. The lookups run their own query and write the results
 * back into the argument vector by position. The field lists are built while registerIn runs and
 * are handed to the providers there.
 */
#include "server/main/documents/InvoiceFamily.h"

#include "common/Names.h"
#include "common/PackedRecordLayouts.h"
#include "server/db/Database.h"
#include "server/main/documents/DocStore.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/PackedRecordReader.h"

namespace ravel::server {

namespace {

using D = DocStore;

// "Doc_ReprGetProp" (representative, then eight outputs: BIK, bank, account, correspondent account, OKPO,
// address, INN, KPP): 1 with the outputs filled, 0 for no such representative.
Value reprDetails(Session& s, QVector<Value>& a) {
    // Column order is output order: column i lands in a[i + 1], so BIK goes to a[1] and KPP to
    // a[8]. Reordering the columns moves values to other outputs, and a ninth column would write
    // past the nine arguments set in registerIn. An id that isn't numeric is looked up as 0.
    const QVector<Row> rows = s.db().query(
        QStringLiteral(
            "SELECT BIK, Bank, AccName, CorAccNAme, OKPO, Addr, INN, KPP FROM CA_Repr WHERE id_Repr = ?"),
        {a[0].isNumeric() ? a[0].toInt() : 0});
    // Returning here leaves the eight outputs as the caller passed them, so only the result tells
    // that nothing was found.
    if (rows.isEmpty())
        return Value(0);
    // The loop is bounded by the row, not by the argument vector, so the vector must already hold
    // one slot more than the query has columns.
    for (int i = 0; i < rows.first().size(); ++i)
        a[i + 1] = rows.first()[i];
    return Value(1);
}

// "Doc_GoodsGetProp" (ware, then six outputs: customs declaration, country, code, price-list number, article,
// card number): 1 with the outputs filled, 0 for no such ware.
Value wareDetails(Session& s, QVector<Value>& a) {
    // Same scheme as reprDetails with six columns: GTD goes to a[1] and DocNumber to a[6], which
    // together with the id makes seven arguments. A change to the column list needs the same
    // change to the count in registerIn.
    const QVector<Row> rows = s.db().query(
        QStringLiteral("SELECT GTD, Country, DocNomCode, DocPriceCode, DocArt, DocNumber FROM PL_Goods "
                       "WHERE id_Goods = ?"),
        {a[0].isNumeric() ? a[0].toInt() : 0});
    if (rows.isEmpty())
        return Value(0);
    for (int i = 0; i < rows.first().size(); ++i)
        a[i + 1] = rows.first()[i];
    return Value(1);
}

Value saveInvoice(Session& s, QVector<Value>& a) {
    // The kind, method name, layout and unpack function form one set per document, so a copied
    // handler needs all four replaced.
    return D::savePacked(s, a, dockind::Invoice, names::method::Doc_InvoiceEdit, invLayout(), unpackInv);
}

Value saveVatInvoice(Session& s, QVector<Value>& a) {
    return D::savePacked(s, a, dockind::VatInvoice, names::method::Doc_AFEdit, afLayout(), unpackAF);
}

Value saveConsignmentNote(Session& s, QVector<Value>& a) {
    return D::savePacked(s, a, dockind::ConsignmentNote, names::method::Doc_WBillEdit, wbillLayout(),
                         unpackWBill);
}

QVector<DocHeaderField> invoiceHeader() {
    // The shared fields come first, then the invoice's own in the order written. The loops only
    // group neighbours of one type and width, so moving a name from one loop to another also
    // changes its place in the list.
    QVector<DocHeaderField> f = D::commonFields(dockind::Invoice);
    for (const char* name : {"OrgName", "Address", "Bank", "Acc", "CorAcc", "Dept"})
        f.append(D::text(name, 255));
    f.append(D::whole("BIK"));
    // Codes are held as text of 20 characters, while BIK just above is declared as a whole number.
    for (const char* name : {"OKPO", "OKPO2", "OKPO3", "OKPO4", "OKPD"})
        f.append(D::text(name, 20));
    for (const char* name : {"RC_Name", "RC_Address", "RC_Bank", "RC_Acc", "RC_CorAcc"})
        f.append(D::text(name, 255));
    f += {D::whole("RC_BIK"), D::text("RC_Post", 255), D::text("RC_FIO", 255), D::date("RC_Date")};
    for (const char* name : {"Payer_Name", "Payer_Address", "Payer_Bank", "Payer_Acc", "Payer_CorAcc"})
        f.append(D::text(name, 255));
    f += {D::whole("Payer_BIK"),  D::text("Base", 255), D::text("Base_Num", 20), D::date("Base_Date"),
          D::text("CBL_Num", 20), D::date("CBL_Date"),  D::whole("ExtDoc_Count")};
    for (const char* name : {"Chif_Post", "Chif_FIO", "Buh", "Puter_post", "Puter_Name"})
        f.append(D::text(name, 255));
    f += {D::date("Puter_Date"), D::text("War_Num", 20), D::date("War_Date")};
    for (const char* name : {"War_Owner", "War_Name", "Geter_Post", "Geter_FIO"})
        f.append(D::text(name, 255));
    f += D::currencyFields(10);
    f.append(D::rate("VAT"));
    return f;
}

QVector<DocHeaderField> vatInvoiceHeader() {
    // Here the tax numbers of both parties are whole numbers and the remaining details are text,
    // dates or the VAT rate. The currency fields close the list, after VAT, whereas invoiceHeader
    // puts them before it.
    QVector<DocHeaderField> f = D::commonFields(dockind::VatInvoice);
    f += {D::text("OrgName", 255), D::text("Address", 255),     D::whole("INN"),
          D::whole("KPP"),         D::text("Sender_Name", 255), D::text("Sender_Address2", 255),
          D::text("RC_Name", 255), D::text("RC_Address2", 255), D::text("ExtDocNum", 255),
          D::date("ExtDocDate"),   D::text("Bayer_Name", 255),  D::text("Bayer_Address", 255),
          D::whole("Bayer_INN"),   D::whole("Bayer_KPP"),       D::text("PBUL", 255),
          D::text("Chif", 255),    D::text("Buh", 255),         D::rate("VAT")};
    f += D::currencyFields(10);
    return f;
}

QVector<DocHeaderField> consignmentHeader() {
    // Many names match those in invoiceHeader, but the list is kept separately, so a change of
    // type or width there doesn't reach this document.
    QVector<DocHeaderField> f = D::commonFields(dockind::ConsignmentNote);
    f += {D::text("OrgName", 255), D::text("Address", 255), D::text("OKPO", 20), D::text("OKPO2", 20),
          D::text("OKPO3", 20)};
    for (const char* name : {"Bank", "Acc", "CorAcc"})
        f.append(D::text(name, 255));
    f.append(D::whole("BIK"));
    for (const char* name : {"RC_Name", "RC_Address", "RC_Bank", "RC_Acc", "RC_CorAcc"})
        f.append(D::text(name, 255));
    f.append(D::whole("RC_BIK"));
    for (const char* name : {"Payer_Name", "Payer_Address", "Payer_Bank", "Payer_Acc", "Payer_CorAcc"})
        f.append(D::text(name, 255));
    f.append(D::whole("Payer_BIK"));
    for (const char* name :
         {"Buh", "Checker_Name", "Checker_post", "Puter_Name", "Puter_post", "Geter_FIO", "Geter_Post"})
        f.append(D::text(name, 255));
    f.append(D::rate("VAT"));
    f += D::currencyFields(10);
    return f;
}

// The name arrives as a pointer at run time, which QStringLiteral can't take because it needs a
// literal; hence the conversion, which expects Latin-1 characters.
SqlField lineText(const char* name, int size) {
    return {QString::fromLatin1(name), FieldType::String, size};
}

SqlField lineFloat(const char* name) {
    return {QString::fromLatin1(name), FieldType::Float};
}

// The line's sum with VAT has two decimals, so that it prints as a number.
const SqlField LineSum{QStringLiteral("SummWare"), FieldType::Currency, 2};

} // namespace

void InvoiceFamily::registerIn(ServiceRegistry& reg) {
    // A header and its lines are tied together by the same dockind constant and differ in provider
    // name. The field list is evaluated once per registration, not per request.
    reg.addProvider(D::headerProvider(names::provider::dsDoc_Inv, dockind::Invoice, invoiceHeader()));
    reg.addProvider(
        D::linesProvider(names::provider::dsDoc_InvWare, dockind::Invoice,
                         {lineText("WareName", 255), lineText("Code", 20), lineText("MesName", 255),
                          lineText("MesCode", 20), lineText("PackType", 50), lineFloat("AmountInPalace"),
                          lineFloat("PalaceCount"), lineFloat("Brutto"), lineFloat("Amount"), LineSum}));
    reg.addProvider(D::headerProvider(names::provider::dsDoc_AF, dockind::VatInvoice, vatInvoiceHeader()));
    reg.addProvider(
        D::linesProvider(names::provider::dsDoc_AFWare, dockind::VatInvoice,
                         {lineText("WareName", 255), lineText("MesName", 255), lineFloat("Amount"), LineSum,
                          lineText("Country", 255), lineText("GTD", 255)}));
    reg.addProvider(
        D::headerProvider(names::provider::dsDoc_WBill, dockind::ConsignmentNote, consignmentHeader()));
    reg.addProvider(D::linesProvider(names::provider::dsDoc_WBillWare, dockind::ConsignmentNote,
                                     {lineText("WareName", 255), lineText("MesName", 255),
                                      lineText("Code", 20), lineText("PRCNum", 50), lineText("Articul", 50),
                                      lineText("CardNum", 50), lineText("PackType", 50), lineFloat("Amount"),
                                      lineFloat("PalaceCount"), lineFloat("Brutto"), LineSum}));
    // Equal minimum and maximum fix the count at three; saveInvoice itself passes the vector on
    // without checking its size.
    reg.addMethod({.name = names::method::Doc_InvoiceEdit,
                   .minArgs = 3,
                   .maxArgs = 3,
                   .handler = saveInvoice,
                   .access = D::saveAccessOfDocument()});
    reg.addMethod({.name = names::method::Doc_AFEdit,
                   .minArgs = 3,
                   .maxArgs = 3,
                   .handler = saveVatInvoice,
                   .access = D::saveAccessOfDocument()});
    reg.addMethod({.name = names::method::Doc_WBillEdit,
                   .minArgs = 3,
                   .maxArgs = 3,
                   .handler = saveConsignmentNote,
                   .access = D::saveAccessOfDocument()});
    // A representative's or ware's details fill a new document in its business.
    reg.addMethod({.name = names::method::Doc_ReprGetProp,
                   .minArgs = 9,
                   .maxArgs = 9,
                   .handler = reprDetails,
                   .access = Access::read({D::Right}, BusinessOf::row(0, QStringLiteral("CA_Repr"),
                                                                      QStringLiteral("id_Repr")))});
    // The access rule names argument 0, PL_Goods and id_Goods, the same argument, table and key
    // that wareDetails queries. They must stay in step, or the business would be taken from a
    // different row than the one returned.
    reg.addMethod({.name = names::method::Doc_GoodsGetProp,
                   .minArgs = 7,
                   .maxArgs = 7,
                   .handler = wareDetails,
                   .access = Access::read({D::Right}, BusinessOf::row(0, QStringLiteral("PL_Goods"),
                                                                      QStringLiteral("id_Goods")))});
}

} // namespace ravel::server
