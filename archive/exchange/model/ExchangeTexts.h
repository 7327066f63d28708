/*
 * Holds the Russian user texts for exporting, importing and archiving operations, as constants
 * shared by the models and the windows. Texts with %1 or %2 are templates to be filled with arg(),
 * so a reworded text must keep its placeholders. The namespace is also opened by the file readers'
 * own header, so a name may not be defined in both.
 */
#pragma once

#include "operations/model/OperTexts.h"

#include <QString>

// The user texts of operation export and import files and of archive files; the deletion's caption is
// OperTexts::CapAskDelete.
namespace ExchangeTexts {

inline const QString CapExp = QStringLiteral("Экспорт операций");
inline const QString CapImp = QStringLiteral("Импорт операций");
inline const QString CapArc = QStringLiteral("Архивация данных");
inline const QString ProgressFill = QStringLiteral("Импорт данных");
inline const QString ProgressCheck = QStringLiteral("Проверка данных");
inline const QString ProgressSave = QStringLiteral("Сохранение данных");
// In these three filters ";;" separates the entries of a Qt file dialog and the parentheses hold
// the pattern, so both must survive a rewording. The first entry is the one offered by default.
inline const QString ExpFilter = QStringLiteral("Файлы экспорта системы учета (*.ads);;Все файлы (*.*)");
inline const QString AdrFilter = QStringLiteral("Файлы отчета системы учета (*.adr);;Все файлы (*.*)");
// The extension matches the ".aex" that ArcOperModel::partFileName cuts out of the chosen name.
inline const QString AexFilter = QStringLiteral("Файлы экспорта архива операций (*.aex);;Все файлы (*.*)");

// Fits the case where OperExpModel::Save answers false and has written nothing.
inline const QString ExpMixed =
    QStringLiteral("В списке присутствуют операции из разных бизнесов. Экспорт невозможен.");
inline const QString CapExpMixed = QStringLiteral("Экспорт невозможен");
inline const QString AskDelete = QStringLiteral("Удалить операции?");
inline const QString ExpRows = QStringLiteral("Всего записей: %1");
inline const QString ExpOperations = QStringLiteral("Операций: %1");
// Starts with a semicolon because it continues a line of counts. The operations it speaks of are
// collected in OperExpModel::rateDifferencesLeftOut().
inline const QString ExpRateDiffs = QStringLiteral("; курсовые разницы не экспортируются (%1): %2");

inline const QString NoBusiness = QStringLiteral("Не выбран бизнес, в который надо импортировать операции.");
inline const QString CapNoBusiness = QStringLiteral("Выберите бизнес");
inline const QString NoFile = QStringLiteral("Не выбран файл данных.");
inline const QString CapNoFile = QStringLiteral("Выберите файл");
inline const QString ImpMixed =
    QStringLiteral("В списке присутствуют операции из разных бизнесов. Импорт невозможен.");
inline const QString CapImpMixed = QStringLiteral("Импорт невозможен");
inline const QString AskImport = QStringLiteral("Импортировать операции?");
inline const QString CapAskImport = QStringLiteral("Подтвердите импорт");
inline const QString ImpDone =
    QStringLiteral("Операции успешно импортированы. Всего %1 операций. Их номера приведены в списке");
inline const QString ImpNothing = QStringLiteral("Ни одна операция не импортирована.");
inline const QString ImpAlready = QStringLiteral("Уже были импортированы ранее и пропущены: %1");
// Ends with a colon because the reasons follow it. ImpBefore, ImpNoKey and ImpMirrorOnly start in
// lower case for that use, and ImpMore closes a list that was cut short.
inline const QString ImpNotImported = QStringLiteral("Не импортированы %1 из %2 операций файла:");
inline const QString ImpBefore = QStringLiteral("импортирована в этот бизнес ранее");
// A row without an operation number can't be named by one, so the text gives its row in the file.
inline const QString ImpNoKey = QStringLiteral("строка %1 файла — нет номера операции");
inline const QString ImpMirrorOnly = QStringLiteral("в файле только зеркальная сторона операции");
inline const QString ImpMore = QStringLiteral("… и ещё %1");
inline const QString CapImpDone = QStringLiteral("Импорт завершен");
// Promises that nothing was saved, so it fits only an import that is undone as a whole. The cause
// follows the colon.
inline const QString ImpFailed = QStringLiteral("Импорт не выполнен, ни одна операция не сохранена:");
inline const QString CapImpFailed = QStringLiteral("Ошибка импорта");
inline const QString AskVisa = QStringLiteral("Завизировать операции???");
inline const QString VisaRefused = QStringLiteral("Не завизировано (нет прав или операция закрыта): %1");
inline const QString AskAnswer = QStringLiteral(
    "Сформировать ответ для удаленной системы? Этот отчет нужно загрузить в удаленную систему, "
    "приславшую данные, чтобы пометить операции как отправленные и не отправлять их в дальнейшем");
inline const QString CapAskAnswer = QStringLiteral("Сформировать отчет???");

// The day itself is excluded: operations created before it are archived, as ArcOperModel::Archive
// describes its argument.
inline const QString ArcAskDate =
    QStringLiteral("Введите дату. Операции, созданные до нее, будут помещены в архив.");
inline const QString ArcCapDate = QStringLiteral("Архивирование");
inline const QString ArcNoDate = QStringLiteral("Не введена дата");
inline const QString ArcCapNoDate = QStringLiteral("Не введены данные");
inline const QString ArcRunning = QStringLiteral("Идет архивация данных...");
inline const QString ArcDone = QStringLiteral("Архивация завершена");
// The text for an Archive answer of 0, which is not an error, unlike ArcFailed, where the cause
// follows the colon.
inline const QString ArcNothing = QStringLiteral("Нет операций, созданных до этой даты: архив не создан");
inline const QString ArcFailed = QStringLiteral("Архивация не выполнена, операции остались на месте:");
inline const QString ArcAskDel = QStringLiteral("Удалить данные?");
// Once ClearRun has deleted a run, an exported file is what RestoreFile needs to bring its
// operations back, hence the advice to export first.
inline const QString ArcAskDel2 = QStringLiteral(
    "Удаленные операции невозможно будет восстановить, если заранее не сделать экспорт архива");
// The trailing space is part of the text, so that a name can be joined straight after it.
inline const QString ArcListTitle = QStringLiteral("Архивации операций бизнеса ");
inline const QString ArcDeleting = QStringLiteral("Идет удаление...");
inline const QString ArcDeleted = QStringLiteral("Архивные данные удалены ");
inline const QString ArcExporting = QStringLiteral("Экспорт архива операций");
// Fits counts above ArcOperModel::OpersPerFile, where ExportFiles starts to split. %1 takes the
// total and %2 the size of one part, 400 at present.
inline const QString ArcSplit = QStringLiteral(
    "Всего будет экспортировано %1 операций.\r\nЭкспортируемые данные будут разбиты на несколько файлов по "
    "%2 операций.");
inline const QString ArcExportDone = QStringLiteral("Экспорт завершен");
inline const QString ArcImpCaption = QStringLiteral("Импорт архива операций");
inline const QString ArcImpOpen = QStringLiteral("Открыть");
inline const QString ArcImpRemove = QStringLiteral("Удалить");
// Thrown by ArcOperModel::RestoreFile when the server answers that the operation was restored
// before. ArcImpError covers its other refusals, for an operation as well as for a ware line.
// Either one abandons the whole file.
inline const QString ArcImpAgain = QStringLiteral("Попытка повторно импортировать операцию");
inline const QString ArcImpError = QStringLiteral("Ошибка при импорте операций");
inline const QString ArcImpFailed = QStringLiteral("При импорте архива операций произошла ошибка");
inline const QString ArcImpDone = QStringLiteral("Импорт завершен");

} // namespace ExchangeTexts
