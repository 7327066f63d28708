/*
 * Builds the byte layouts of five packed records, each as a list of fields handed to
 * PackedLayout::sequential, which places the fields one directly after another. Small helpers
 * describe a field by its kind, and two of the document headers share their opening fields through
 * documentHead(). The order, kind and capacity of the fields are the record format itself: moving,
 * adding or resizing one shifts everything behind it, so the client and the server must be rebuilt
 * together after a change.
 */
#include "common/PackedRecordLayouts.h"

namespace ravel {

namespace {

// Listed field after field, so an offset is never typed: the fields lie one after another.
using Slot = PackedField::Slot;

// The offset is passed as 0 because it comes from the field's place in its list. An integer takes
// 4 bytes and a variant 16, as the 80 bytes of the ware line show: 4 × 4 + 4 × 16.
PackedField integer(const char* name) {
    return {name, 0, Slot::Integer};
}
PackedField variant(const char* name) {
    return {name, 0, Slot::Variant};
}
// The field takes one byte more than its capacity: 256 bytes by default, 51 for a capacity of 50.
// Changing a capacity therefore changes the record's size too.
PackedField text(const char* name, int capacity = 255) {
    return {name, 0, Slot::ShortString, capacity};
}

// The right-hand side has to be spelled out as a vector, since a bare braced list cannot be an
// operand of +.
std::vector<PackedField> operator+(std::vector<PackedField> head, const std::vector<PackedField>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The consignment note and the VAT invoice open alike.
std::vector<PackedField> documentHead() {
    // These seven fields take 603 bytes: 2 × 4 for the integers, 2 × 16 for the variants, 51 for
    // the number and 2 × 256 for the other texts. A change here moves every later field of both
    // wbillLayout() and afLayout().
    return {integer("id_DocCur"),      integer("id_Oper"), variant("Doc_Date"), text("Doc_Num", 50),
            variant("id_UserCreator"), text("OrgName"),    text("Address")};
}

} // namespace

const PackedLayout& arcOperLayout() {
    // Built on the first call and kept until the program ends, so callers may hold the reference;
    // the language runs this initialisation once even when several threads arrive together. The
    // other layouts are kept the same way.
    static const PackedLayout layout = [] {
        // These 51 variants of 16 bytes fill offsets 0 to 815; id_Oper, the third, starts at 32.
        static const char* const variants[] = {"id_OperParent",
                                               "id_Arc",
                                               "id_Oper",
                                               "DateCreate",
                                               "RealDataCreate",
                                               "id_LC_Oper",
                                               "OperVid",
                                               "id_Replicator",
                                               "id_UserCreator",
                                               "id_business",
                                               "DateLocal",
                                               "Correct",
                                               "OperTypeIn",
                                               "Id_CurrencyOper",
                                               "PriceOper",
                                               "RateOper",
                                               "Id_CurrencySys",
                                               "SummSys",
                                               "RateSys",
                                               "id_Acc",
                                               "id_Warehouse",
                                               "id_Manufact",
                                               "id_Repr",
                                               "id_ContrAgent_ex",
                                               "id_Acc_Ext",
                                               "id_Warehouse_Ext",
                                               "id_Manufact_Ext",
                                               "id_FormalDistrib",
                                               "id_FuncDistrib",
                                               "id_UserChecker",
                                               "CheckDate",
                                               "Koeff",
                                               "Id_CurrencyInv",
                                               "RateInv",
                                               "OrdNum",
                                               "RateMain",
                                               "Dig1",
                                               "Dig2",
                                               "Dig3",
                                               "Dig4",
                                               "Dig5",
                                               "Dig6",
                                               "Dig7",
                                               "Dig8",
                                               "Dig9",
                                               "Dig10",
                                               "Dig11",
                                               "Dig12",
                                               "Dig13",
                                               "Dig14",
                                               "Dig15"};
        static const char* const texts[] = {"Str1",  "Str2",  "Str3",  "Str4",  "Str5",
                                            "Str6",  "Str7",  "Str8",  "Str9",  "Str10",
                                            "Str11", "Str12", "Str13", "Str14", "Str15"};
        std::vector<PackedField> f;
        for (const char* name : variants)
            f.push_back(variant(name));
        // The nameless fields hold 15 × 16 = 240 bytes of room. Without them VatIn would start at
        // 816 instead of 1056, and everything from there on would be read from the wrong place.
        for (int n = 0; n < 15; ++n)
            f.push_back(variant(nullptr)); // never filled
        f.push_back(variant("VatIn"));
        f.push_back(variant("AutoGen"));
        // The strings start at 1088, after 68 variants, and take 101 bytes each: Str2 is at 1189,
        // and Str15 ends at 2603, the record's size.
        for (const char* name : texts)
            f.push_back(text(name, 100));
        return PackedLayout::sequential(f);
    }();
    return layout;
}

const PackedLayout& arcOperWareLayout() {
    static const PackedLayout layout = PackedLayout::sequential(
        {integer("id_OperWare"), integer("id_Oper"), integer("id_Measure"), integer("id_Goods"),
         variant("AmountOper"), variant("PriceOper"), variant("PriceInv"), variant("SummSys")});
    return layout;
}

const PackedLayout& wbillLayout() {
    // After the 603 bytes of the shared head come 20 texts of 256, three of 21 and four variants
    // of 16: 603 + 5120 + 63 + 64 = 5850.
    static const PackedLayout layout = PackedLayout::sequential(
        documentHead() +
        std::vector<PackedField>{
            text("Bank"),         variant("BIK"),       text("CorAcc"),        text("Acc"),
            text("OKPO", 20),     text("OKPO2", 20),    text("OKPO3", 20),     text("RC_Name"),
            text("RC_Address"),   text("RC_Bank"),      variant("RC_BIK"),     text("RC_Acc"),
            text("RC_CorAcc"),    text("Payer_Name"),   text("Payer_Address"), text("Payer_Bank"),
            variant("Payer_BIK"), text("Payer_Acc"),    text("Payer_CorAcc"),  text("Buh"),
            text("Checker_post"), text("Checker_Name"), text("Puter_post"),    text("Puter_Name"),
            text("Geter_Post"),   text("Geter_FIO"),    variant("VAT")});
    return layout;
}

// After "id_DocCur" the fields follow the alphabetical order of their names.
const PackedLayout& invLayout() {
    // This header cannot open with documentHead(): id_Oper is a variant here, not an integer, and
    // stands far from the start. VAT closes the record, after the War_ fields. The size is 4 + 28
    // × 256 + 8 × 21 + 51 + 13 × 16 = 7599.
    static const PackedLayout layout =
        PackedLayout::sequential({integer("id_DocCur"),  text("Acc"),
                                  text("Address"),       text("Bank"),
                                  text("Base"),          variant("Base_Date"),
                                  text("Base_Num", 20),  variant("BIK"),
                                  text("Buh"),           variant("CBL_Date"),
                                  text("CBL_Num", 20),   text("Chif_FIO"),
                                  text("Chif_Post"),     text("CorAcc"),
                                  text("Dept"),          variant("Doc_Date"),
                                  text("Doc_Num", 50),   variant("ExtDoc_Count"),
                                  text("Geter_FIO"),     text("Geter_Post"),
                                  variant("id_Oper"),    variant("id_UserCreator"),
                                  text("OKPD", 20),      text("OKPO", 20),
                                  text("OKPO2", 20),     text("OKPO3", 20),
                                  text("OKPO4", 20),     text("OrgName"),
                                  text("Payer_Acc"),     text("Payer_Address"),
                                  text("Payer_Bank"),    variant("Payer_BIK"),
                                  text("Payer_CorAcc"),  text("Payer_Name"),
                                  variant("Puter_Date"), text("Puter_Name"),
                                  text("Puter_post"),    text("RC_Acc"),
                                  text("RC_Address"),    text("RC_Bank"),
                                  variant("RC_BIK"),     text("RC_CorAcc"),
                                  variant("RC_Date"),    text("RC_FIO"),
                                  text("RC_Name"),       text("RC_Post"),
                                  variant("War_Date"),   text("War_Name"),
                                  text("War_Num", 20),   text("War_Owner"),
                                  variant("VAT")});
    return layout;
}

const PackedLayout& afLayout() {
    // The shared head, nine texts of 256, one of 51 and six variants of 16 give 603 + 2304 + 51 +
    // 96 = 3054.
    static const PackedLayout layout = PackedLayout::sequential(
        documentHead() +
        std::vector<PackedField>{variant("INN"), variant("KPP"), text("Sender_Name"), text("Sender_Address2"),
                                 text("RC_Name"), text("RC_Address2"), variant("ExtDocDate"),
                                 text("ExtDocNum", 50), text("Bayer_Name"), text("Bayer_Address"),
                                 variant("Bayer_INN"), variant("Bayer_KPP"), text("PBUL"), text("Chif"),
                                 text("Buh"), variant("VAT")});
    return layout;
}

} // namespace ravel
