/*
 * Defines the byte layouts of five fixed records and turns filled records into a single Value.
 * Each layout is a table of field name, byte offset, slot kind and string capacity, and each
 * record constructor hands one such table to the PackedRecord base. Data then enters by field name
 * from a ClientDataSet row, or by offset for short strings, and leaves through the Pack functions,
 * which pass the record's bytes to PackedLayout::pack. A record has to be filled before it is
 * packed, since packing reads only the bytes present at that moment.
 */
#include "core/RecordPackers.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"

namespace ravel {

namespace {

using Slot = PackedField::Slot;
using FieldSlot = PackedField;

// Builds the largest table in steps, because two runs of fifteen numbered fields follow a regular
// spacing and are easier to generate than to list. Slots are laid end to end: a Variant takes 16
// bytes and a ShortString one byte more than its capacity. The total of 2603 is where the last
// string ends, so adding or resizing a slot means moving each later offset and the total with it.
const PackedLayout& arcOperLayout() {
    // The lambda is called in place, so the list is assembled once, on the first call. Later calls
    // return the same object, and the reference stays valid until the program's static objects are
    // destroyed.
    static const PackedLayout layout{
        2603, [] {
            // These leading entries step by 16 from 0 to 560, so the last one ends at 576, which
            // is the base used for the first generated run below. The capacity of 0 goes with
            // slots that are not strings.
            std::vector<FieldSlot> l = {
                {"id_OperParent", 0, Slot::Variant, 0},     {"id_Arc", 16, Slot::Variant, 0},
                {"id_Oper", 32, Slot::Variant, 0},          {"DateCreate", 48, Slot::Variant, 0},
                {"RealDataCreate", 64, Slot::Variant, 0},   {"id_LC_Oper", 80, Slot::Variant, 0},
                {"OperVid", 96, Slot::Variant, 0},          {"id_Replicator", 112, Slot::Variant, 0},
                {"id_UserCreator", 128, Slot::Variant, 0},  {"id_business", 144, Slot::Variant, 0},
                {"DateLocal", 160, Slot::Variant, 0},       {"Correct", 176, Slot::Variant, 0},
                {"OperTypeIn", 192, Slot::Variant, 0},      {"Id_CurrencyOper", 208, Slot::Variant, 0},
                {"PriceOper", 224, Slot::Variant, 0},       {"RateOper", 240, Slot::Variant, 0},
                {"Id_CurrencySys", 256, Slot::Variant, 0},  {"SummSys", 272, Slot::Variant, 0},
                {"RateSys", 288, Slot::Variant, 0},         {"id_Acc", 304, Slot::Variant, 0},
                {"id_Warehouse", 320, Slot::Variant, 0},    {"id_Manufact", 336, Slot::Variant, 0},
                {"id_Repr", 352, Slot::Variant, 0},         {"id_ContrAgent_ex", 368, Slot::Variant, 0},
                {"id_Acc_Ext", 384, Slot::Variant, 0},      {"id_Warehouse_Ext", 400, Slot::Variant, 0},
                {"id_Manufact_Ext", 416, Slot::Variant, 0}, {"id_FormalDistrib", 432, Slot::Variant, 0},
                {"id_FuncDistrib", 448, Slot::Variant, 0},  {"id_UserChecker", 464, Slot::Variant, 0},
                {"CheckDate", 480, Slot::Variant, 0},       {"Koeff", 496, Slot::Variant, 0},
                {"Id_CurrencyInv", 512, Slot::Variant, 0},  {"RateInv", 528, Slot::Variant, 0},
                {"OrdNum", 544, Slot::Variant, 0},          {"RateMain", 560, Slot::Variant, 0}};
            // Position in this array decides the offset, so the order matters as much as the
            // spelling: the names are also what dataset columns are looked up by.
            static const char* const dig[15] = {"Dig1",  "Dig2",  "Dig3",  "Dig4",  "Dig5",
                                                "Dig6",  "Dig7",  "Dig8",  "Dig9",  "Dig10",
                                                "Dig11", "Dig12", "Dig13", "Dig14", "Dig15"};
            // Same rule as for the array above: entry n is bound to the n-th string slot, so
            // swapping two names would swap where their values are stored.
            static const char* const str[15] = {"Str1",  "Str2",  "Str3",  "Str4",  "Str5",
                                                "Str6",  "Str7",  "Str8",  "Str9",  "Str10",
                                                "Str11", "Str12", "Str13", "Str14", "Str15"};
            // Sixteen bytes per step: n = 0 gives 576 for Dig1 and n = 14 gives 576 + 224 = 800
            // for Dig15, which ends at 816.
            for (int n = 0; n < 15; ++n)
                l.push_back({dig[n], 576 + 16 * n, Slot::Variant, 0});
            // Offsets 816 to 1040 hold fifteen Variants that nothing fills.
            l.push_back({"VatIn", 1056, Slot::Variant, 0});
            // The fifteen unfilled Variants take 15 * 16 = 240 bytes, which is why the entry
            // before this one starts at 816 + 240 = 1056. This slot ends at 1088, the base of the
            // string run. Closing the gap would shift both Variants and the strings after them.
            l.push_back({"AutoGen", 1072, Slot::Variant, 0});
            // The step is 101 because a string of capacity 100 needs one extra byte. Str1 is at
            // 1088, Str2 at 1189 and Str15 at 1088 + 1414 = 2502, ending at 2603, the size given
            // at the top.
            for (int n = 0; n < 15; ++n)
                l.push_back({str[n], 1088 + 101 * n, Slot::ShortString, 100});
            return l;
        }()};
    return layout;
}

// The ids here are 4-byte Integer slots, whereas arcOperLayout stores id_Oper as a Variant. Four
// integers fill bytes 0 to 15 and four Variants the next 64, which gives the size of 80.
const PackedLayout& arcOperWareLayout() {
    static const PackedLayout layout(80, {{"id_OperWare", 0, Slot::Integer, 0},
                                          {"id_Oper", 4, Slot::Integer, 0},
                                          {"id_Measure", 8, Slot::Integer, 0},
                                          {"id_Goods", 12, Slot::Integer, 0},
                                          {"AmountOper", 16, Slot::Variant, 0},
                                          {"PriceOper", 32, Slot::Variant, 0},
                                          {"PriceInv", 48, Slot::Variant, 0},
                                          {"SummSys", 64, Slot::Variant, 0}});
    return layout;
}

// Offsets are packed without alignment padding, so many Variants begin at odd addresses. For
// example, Doc_Num starts at 24 with capacity 50, takes 51 bytes, and the Variant after it starts
// at 75. The last slot starts at 5834 and ends at 5850, the record size.
const PackedLayout& wbillLayout() {
    static const PackedLayout layout(5850, {{"id_DocCur", 0, Slot::Integer, 0},
                                            {"id_Oper", 4, Slot::Integer, 0},
                                            {"Doc_Date", 8, Slot::Variant, 0},
                                            {"Doc_Num", 24, Slot::ShortString, 50},
                                            {"id_UserCreator", 75, Slot::Variant, 0},
                                            {"OrgName", 91, Slot::ShortString, 255},
                                            {"Address", 347, Slot::ShortString, 255},
                                            {"Bank", 603, Slot::ShortString, 255},
                                            {"BIK", 859, Slot::Variant, 0},
                                            {"CorAcc", 875, Slot::ShortString, 255},
                                            {"Acc", 1131, Slot::ShortString, 255},
                                            {"OKPO", 1387, Slot::ShortString, 20},
                                            {"OKPO2", 1408, Slot::ShortString, 20},
                                            {"OKPO3", 1429, Slot::ShortString, 20},
                                            {"RC_Name", 1450, Slot::ShortString, 255},
                                            {"RC_Address", 1706, Slot::ShortString, 255},
                                            {"RC_Bank", 1962, Slot::ShortString, 255},
                                            {"RC_BIK", 2218, Slot::Variant, 0},
                                            {"RC_Acc", 2234, Slot::ShortString, 255},
                                            {"RC_CorAcc", 2490, Slot::ShortString, 255},
                                            {"Payer_Name", 2746, Slot::ShortString, 255},
                                            {"Payer_Address", 3002, Slot::ShortString, 255},
                                            {"Payer_Bank", 3258, Slot::ShortString, 255},
                                            {"Payer_BIK", 3514, Slot::Variant, 0},
                                            {"Payer_Acc", 3530, Slot::ShortString, 255},
                                            {"Payer_CorAcc", 3786, Slot::ShortString, 255},
                                            {"Buh", 4042, Slot::ShortString, 255},
                                            {"Checker_post", 4298, Slot::ShortString, 255},
                                            {"Checker_Name", 4554, Slot::ShortString, 255},
                                            {"Puter_post", 4810, Slot::ShortString, 255},
                                            {"Puter_Name", 5066, Slot::ShortString, 255},
                                            {"Geter_Post", 5322, Slot::ShortString, 255},
                                            {"Geter_FIO", 5578, Slot::ShortString, 255},
                                            {"VAT", 5834, Slot::Variant, 0}});
    return layout;
}

// Apart from the leading id and the trailing VAT, the fields run roughly in alphabetical order, so
// offsets cannot be carried over from wbillLayout even where the names match. Slot kinds differ
// too: id_Oper is a Variant here but an Integer there. Capacities of 20, 50 and 255 advance the
// offset by 21, 51 and 256, as with Base_Num at 1044 and BIK at 1065. VAT ends at 7583 + 16 =
// 7599.
const PackedLayout& invLayout() {
    static const PackedLayout layout(7599, {{"id_DocCur", 0, Slot::Integer, 0},
                                            {"Acc", 4, Slot::ShortString, 255},
                                            {"Address", 260, Slot::ShortString, 255},
                                            {"Bank", 516, Slot::ShortString, 255},
                                            {"Base", 772, Slot::ShortString, 255},
                                            {"Base_Date", 1028, Slot::Variant, 0},
                                            {"Base_Num", 1044, Slot::ShortString, 20},
                                            {"BIK", 1065, Slot::Variant, 0},
                                            {"Buh", 1081, Slot::ShortString, 255},
                                            {"CBL_Date", 1337, Slot::Variant, 0},
                                            {"CBL_Num", 1353, Slot::ShortString, 20},
                                            {"Chif_FIO", 1374, Slot::ShortString, 255},
                                            {"Chif_Post", 1630, Slot::ShortString, 255},
                                            {"CorAcc", 1886, Slot::ShortString, 255},
                                            {"Dept", 2142, Slot::ShortString, 255},
                                            {"Doc_Date", 2398, Slot::Variant, 0},
                                            {"Doc_Num", 2414, Slot::ShortString, 50},
                                            {"ExtDoc_Count", 2465, Slot::Variant, 0},
                                            {"Geter_FIO", 2481, Slot::ShortString, 255},
                                            {"Geter_Post", 2737, Slot::ShortString, 255},
                                            {"id_Oper", 2993, Slot::Variant, 0},
                                            {"id_UserCreator", 3009, Slot::Variant, 0},
                                            {"OKPD", 3025, Slot::ShortString, 20},
                                            {"OKPO", 3046, Slot::ShortString, 20},
                                            {"OKPO2", 3067, Slot::ShortString, 20},
                                            {"OKPO3", 3088, Slot::ShortString, 20},
                                            {"OKPO4", 3109, Slot::ShortString, 20},
                                            {"OrgName", 3130, Slot::ShortString, 255},
                                            {"Payer_Acc", 3386, Slot::ShortString, 255},
                                            {"Payer_Address", 3642, Slot::ShortString, 255},
                                            {"Payer_Bank", 3898, Slot::ShortString, 255},
                                            {"Payer_BIK", 4154, Slot::Variant, 0},
                                            {"Payer_CorAcc", 4170, Slot::ShortString, 255},
                                            {"Payer_Name", 4426, Slot::ShortString, 255},
                                            {"Puter_Date", 4682, Slot::Variant, 0},
                                            {"Puter_Name", 4698, Slot::ShortString, 255},
                                            {"Puter_post", 4954, Slot::ShortString, 255},
                                            {"RC_Acc", 5210, Slot::ShortString, 255},
                                            {"RC_Address", 5466, Slot::ShortString, 255},
                                            {"RC_Bank", 5722, Slot::ShortString, 255},
                                            {"RC_BIK", 5978, Slot::Variant, 0},
                                            {"RC_CorAcc", 5994, Slot::ShortString, 255},
                                            {"RC_Date", 6250, Slot::Variant, 0},
                                            {"RC_FIO", 6266, Slot::ShortString, 255},
                                            {"RC_Name", 6522, Slot::ShortString, 255},
                                            {"RC_Post", 6778, Slot::ShortString, 255},
                                            {"War_Date", 7034, Slot::Variant, 0},
                                            {"War_Name", 7050, Slot::ShortString, 255},
                                            {"War_Num", 7306, Slot::ShortString, 20},
                                            {"War_Owner", 7327, Slot::ShortString, 255},
                                            {"VAT", 7583, Slot::Variant, 0}});
    return layout;
}

// The first seven entries have the same names, kinds and offsets as those of wbillLayout, up to
// Address at 347. From 603 on the two diverge, with a Variant here where the other has a string.
// The last Variant starts at 3038 and closes the record at 3054.
const PackedLayout& afLayout() {
    static const PackedLayout layout(3054, {{"id_DocCur", 0, Slot::Integer, 0},
                                            {"id_Oper", 4, Slot::Integer, 0},
                                            {"Doc_Date", 8, Slot::Variant, 0},
                                            {"Doc_Num", 24, Slot::ShortString, 50},
                                            {"id_UserCreator", 75, Slot::Variant, 0},
                                            {"OrgName", 91, Slot::ShortString, 255},
                                            {"Address", 347, Slot::ShortString, 255},
                                            {"INN", 603, Slot::Variant, 0},
                                            {"KPP", 619, Slot::Variant, 0},
                                            {"Sender_Name", 635, Slot::ShortString, 255},
                                            {"Sender_Address2", 891, Slot::ShortString, 255},
                                            {"RC_Name", 1147, Slot::ShortString, 255},
                                            {"RC_Address2", 1403, Slot::ShortString, 255},
                                            {"ExtDocDate", 1659, Slot::Variant, 0},
                                            {"ExtDocNum", 1675, Slot::ShortString, 50},
                                            {"Bayer_Name", 1726, Slot::ShortString, 255},
                                            {"Bayer_Address", 1982, Slot::ShortString, 255},
                                            {"Bayer_INN", 2238, Slot::Variant, 0},
                                            {"Bayer_KPP", 2254, Slot::Variant, 0},
                                            {"PBUL", 2270, Slot::ShortString, 255},
                                            {"Chif", 2526, Slot::ShortString, 255},
                                            {"Buh", 2782, Slot::ShortString, 255},
                                            {"VAT", 3038, Slot::Variant, 0}});
    return layout;
}

} // namespace

// Writes text straight into the record's buffer by offset instead of going through set() by name.
// The capacity comes from the caller and is not looked up in the layout, so both arguments have to
// agree with the slot's entry, and the slot has to lie inside the record.
void PackedRecord::setShortString(int offset, int capacity, const QString& text) {
    // Fallback label for an offset at which no slot starts. In the wbillLayout table, offset 24 is
    // replaced by "Doc_Num" in the loop, while 25 would stay "@25".
    QString name = QStringLiteral("@%1").arg(offset);
    // Only an exact match on the start of a slot counts. The scan does not stop at a match, which
    // gives a single answer because no two slots of a layout share an offset.
    for (const FieldSlot& f : layout())
        if (f.offset == offset)
            name = QLatin1String(f.name);
    // The label goes along with the text only to identify the field; the position written to
    // depends on the offset alone.
    PackedLayout::writeShortString(m_bytes.data() + offset, capacity, text, name);
}

// The layout drives the copy, not the dataset. A slot whose name has no column in the dataset is
// skipped and keeps what it held before, and a column with no slot is ignored. Refilling one
// record from datasets with different columns can therefore leave values from the earlier fill.
void PackedRecord::fillFrom(const ClientDataSet& ds) {
    // Field names are matched to columns by the strings in the layout tables, so renaming an entry
    // there silently stops its column from being copied.
    for (const FieldSlot& f : layout())
        if (Field* field = ds.findField(QLatin1String(f.name)))
            set(QLatin1String(f.name), field->value());
}

// Picks the table that the inherited methods work from; fillFrom and setShortString read it back
// through layout().
V_Arc_OP_Oper::V_Arc_OP_Oper() : PackedRecord(arcOperLayout()) {}

// Copies the row by name, then blanks the price and sum when the row refers to goods. For a row
// with PriceOper 10 and a non-null id_Goods, the record ends with an empty PriceOper; with a null
// id_Goods it keeps 10.
void V_Arc_OP_Oper::fillFromArchiveRow(const ClientDataSet& ds) {
    // Has to come first: it copies PriceOper and SummSys whenever the row has them, and would put
    // back the values cleared below.
    fillFrom(ds);
    // Read from the dataset itself, because arcOperLayout has no id_Goods slot and the value never
    // reaches the record.
    const Field* goods = ds.findField(QStringLiteral("id_Goods"));
    // A missing column and a null value are treated alike: both leave the copied price and sum in
    // place. The pointer test has to precede isNull(), since the lookup may find nothing.
    if (goods && !goods->isNull()) {
        set(QStringLiteral("PriceOper"), Value());
        set(QStringLiteral("SummSys"), Value());
    }
}

// This and the next three constructors differ only in the table they choose, so a record's type
// fixes its field names, offsets and size.
V_Arc_OP_Oper_Ware::V_Arc_OP_Oper_Ware() : PackedRecord(arcOperWareLayout()) {}
V_WBill::V_WBill() : PackedRecord(wbillLayout()) {}
V_Inv::V_Inv() : PackedRecord(invLayout()) {}
V_AF::V_AF() : PackedRecord(afLayout()) {}

// Overwrites whatever the caller's Value held and leaves the record unchanged, so the same record
// can be altered and packed again. The typed parameter ties each Pack function to one layout,
// although the bodies are alike.
void PackArcOper(const V_Arc_OP_Oper& rec, Value& packed) {
    packed = PackedLayout::pack(rec.bytes());
}
// Packs one record per call; a caller with several of these has to supply a separate Value for
// each, as the output is assigned and not appended to.
void PackArcOperWare(const V_Arc_OP_Oper_Ware& rec, Value& packed) {
    packed = PackedLayout::pack(rec.bytes());
}
void PackWBill(const V_WBill& rec, Value& packed) {
    packed = PackedLayout::pack(rec.bytes());
}
void PackInv(const V_Inv& rec, Value& packed) {
    packed = PackedLayout::pack(rec.bytes());
}
// Takes the bytes as they stand, with no check here that any field was filled.
void PackAF(const V_AF& rec, Value& packed) {
    packed = PackedLayout::pack(rec.bytes());
}

} // namespace ravel
