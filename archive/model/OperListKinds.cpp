/*
 * Describes each operation list as a constant record: its window name and caption, its row source,
 * its criterion and the fields its user list is built from. OperListModel keeps a reference to one
 * record and branches on it instead of having a class per list. Records with the ArcOld source
 * carry a function that sets one field of the parameter record; the others carry nullptr, so a
 * caller must test it before calling.
 */
#include "archive/model/OperListKinds.h"

using ravel::Value;

namespace {

// Every record but the Rate one uses this pair; Rate has "ReprName" as both key and name.
const QString Creator = QStringLiteral("id_UserCreator");
const QString CreatorName = QStringLiteral("CreatorFIO");

// The order must match the OperList enum, since the position is the key: OperList::Rate is 6 and
// finds the seventh record. A new list needs its enum value, its record in the same place and a
// higher OperListCount.
const OperListKind Kinds[OperListCount] = {
    {QStringLiteral("TRptForm1"), QStringLiteral("Удаленные операции"), OperListKind::Source::ArcOld,
     [](TParamBlnc& p) { p.Deleted = Value(true); }, Creator, CreatorName},
    {QStringLiteral("TOperList_Corr"), QStringLiteral("Корректирующие операции"),
     OperListKind::Source::ArcOld, [](TParamBlnc& p) { p.Correct = Value(true); }, Creator, CreatorName},
    {QStringLiteral("TOperList_Empty"), QStringLiteral("Пустые операции"), OperListKind::Source::ArcOld,
     [](TParamBlnc& p) { p.OperVid = Value(qint64(0)); }, Creator, CreatorName},
    {QStringLiteral("TOperList_HasViza"), QStringLiteral("Завизированные операции"),
     OperListKind::Source::ArcOld, [](TParamBlnc& p) { p.HasViza = Value(true); }, Creator, CreatorName},
    {QStringLiteral("TOperList_NotHasViza"), QStringLiteral("Не завизированные операции"),
     OperListKind::Source::ArcOld, [](TParamBlnc& p) { p.HasViza = Value(false); }, Creator, CreatorName},
    {QStringLiteral("TOperList_Zatrata"), QStringLiteral("Операции - затраты"), OperListKind::Source::ArcOld,
     [](TParamBlnc& p) { p.DoDOWN = Value(true); }, Creator, CreatorName},
    {QStringLiteral("TOperList_Rate"), QStringLiteral("Курсовые изменения"), OperListKind::Source::ArcOld,
     [](TParamBlnc& p) { p.OperVid = Value(qint64(-1)); }, QStringLiteral("ReprName"),
     QStringLiteral("ReprName")},
    {QStringLiteral("TOperList_Minus"), QStringLiteral("Складские операции с отрицательной прибылью"),
     OperListKind::Source::Minus, nullptr, Creator, CreatorName},
    {QStringLiteral("TOperList_Foget"), QStringLiteral("Операции не завизированные в день создания"),
     OperListKind::Source::Foget, nullptr, Creator, CreatorName},
    {QStringLiteral("TOperList_Self"), QStringLiteral("Внутренние операции"), OperListKind::Source::Self,
     nullptr, Creator, CreatorName},
};

} // namespace

// The value is used as an index unchecked, so it must be one of the enum's own. The reference
// points into a static table and may be kept.
const OperListKind& operListKind(OperList list) {
    return Kinds[static_cast<int>(list)];
}
