/*
 * Gathers the captions, messages, signs, special ids and data set field names that the category
 * report code shares. The field constants serve both to declare calculated fields and to find
 * fields by name, so one changed spelling reaches both uses together. Some name columns the data
 * set is read with, others exist only because CRepModel adds them.
 */
#pragma once

#include <QString>

// The cost-category reports' texts and field names, each spelt once.
namespace crep {

// The constants are inline, so the program holds one object of each, however many files include
// this header.
inline const QString ExportTitle = QStringLiteral("КРОНТ");
inline const QString SecondCaption = QStringLiteral("Среднемесячные несырьевые затраты КРОНТ");
inline const QString CategoryCaption = QStringLiteral("Раздел");
inline const QString PickerCaption = QStringLiteral("Выбор категории");
inline const QString NoName = QStringLiteral("Не введено название");
inline const QString NoNameCaption = QStringLiteral("Введены не все данные");
inline const QString SaveFailed = QStringLiteral("Ошибка при сохранении");
inline const QString DeleteCaption = QStringLiteral("Подтвердите удаление");
inline const QString NotDeleted = QStringLiteral("Раздел не удален: его уже нет");
inline const QString UndeterminedCaption = QStringLiteral("не определенные операции");
// These two signs are what the category editor shows for a distribution condition; the second
// stands for a negative stored id.
inline const QString Equal = QStringLiteral("=");
inline const QString NotEqual = QStringLiteral("<>");

/// The category of the operations that fall into none, as the detail window asks for it.
inline constexpr qint64 Undetermined = -1000;
/// The costing business every lookup of the categories is made in.
inline constexpr qint64 Business = 24;

namespace field {
// The names from here on are looked up in the data sets at run time: a misspelt one still compiles
// and fails only when the field is sought.
inline const QString ID = QStringLiteral("ID");
inline const QString PID = QStringLiteral("PID");
inline const QString id_Cat = QStringLiteral("id_Cat");
inline const QString id_Oper = QStringLiteral("id_Oper");
inline const QString OperVid = QStringLiteral("OperVid");
inline const QString Name = QStringLiteral("Name");
inline const QString LS = QStringLiteral("LS");
inline const QString SRub = QStringLiteral("SRub");
inline const QString S_USD = QStringLiteral("S_USD");
inline const QString DateCreate = QStringLiteral("DateCreate");
// SR_X, SU_X and X_DS are calculated in the first version from SRub, S_USD and DateCreate; X_DS is
// the date as text.
inline const QString SR_X = QStringLiteral("SR_X");
inline const QString SU_X = QStringLiteral("SU_X");
inline const QString X_DS = QStringLiteral("X_DS");
inline const QString S_IN = QStringLiteral("S_IN");
inline const QString S_OUT = QStringLiteral("S_OUT");
inline const QString APlan = QStringLiteral("APlan");
// D1 is S_OUT less S_IN, and D_PL is D1 less APlan. They and the SS_ fields are declared for the
// second version only.
inline const QString D1 = QStringLiteral("D1");
inline const QString D_PL = QStringLiteral("D_PL");
inline const QString SS_IN = QStringLiteral("SS_IN");
inline const QString SS_OUT = QStringLiteral("SS_OUT");
inline const QString SS_D1 = QStringLiteral("SS_D1");
inline const QString SS_PL = QStringLiteral("SS_PL");
// Spelt with a capital L, unlike APlan. It is declared and looked up through this constant, so the
// two uses agree.
inline const QString SS_APLan = QStringLiteral("SS_APLan");
inline const QString id_Rep = QStringLiteral("id_Rep");
inline const QString ExtStr = QStringLiteral("ExtStr");
inline const QString id_Acc = QStringLiteral("id_Acc");
inline const QString F_id_ContrAgent = QStringLiteral("F_id_ContrAgent");
inline const QString id_FormalDistrib = QStringLiteral("id_FormalDistrib");
inline const QString id_FuncDistrib = QStringLiteral("id_FuncDistrib");
inline const QString isCat = QStringLiteral("isCat");
} // namespace field

/// "Удалить раздел "<name>"?"
inline QString deleteQuestion(const QString& name) {
    // A name "Аренда" gives: Удалить раздел "Аренда"? The name is put in once and not scanned
    // again, so a "%1" typed inside it stays as it is.
    return QStringLiteral("Удалить раздел \"%1\"?").arg(name);
}

} // namespace crep
