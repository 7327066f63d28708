/*
 * Keeps the wording of three wizards in one place: captions, check messages, questions, progress
 * lines, result lines and the comments stored with the operations. The models take these constants
 * directly, and sentences that carry a number or a name are split into a head and a tail that the
 * caller joins around the value. Being inline, each constant is one object for the whole program
 * even though the header is included by several sources.
 */
#pragma once

#include <QString>

// User texts of the write-off, settling and transfer wizards.
namespace MoneyWizTexts {

inline const QString CapNoDeptAcc = QStringLiteral("Списание остатков со счета");
inline const QString CapNoDeptCA = QStringLiteral("Списание остатков с контрагентов");
inline const QString CapReplaceWare = QStringLiteral("Перевод остатков на другой склад");

inline const QString GrpSource = QStringLiteral("Контрагенты");
inline const QString GrpChosenAccs = QStringLiteral("Выбранные счета");
inline const QString GrpChosenCA = QStringLiteral("Выбранные контрагенты");
inline const QString GrpChosenWares = QStringLiteral("Выбранные товары");
inline const QString LblTarget = QStringLiteral("Куда списать:");
inline const QString LblSource = QStringLiteral("Откуда списать:");
inline const QString ChkOffsetDebt = QStringLiteral("Зачесть задолженность");
inline const QString ModeAllWares = QStringLiteral("Все товары");
inline const QString ModeChosenWares = QStringLiteral("Только выбранные");

// A missing choice is reported under OperTexts::CapNotAll; CapError heads the case where both
// warehouses are chosen but are the same one.
inline const QString CapNoBusiness = QStringLiteral("Сначала выберите бизнес");
inline const QString TxtNoTarget = QStringLiteral("Не выбрано куда списать");
inline const QString TxtNoSource = QStringLiteral("Не выбрано откуда списать");
inline const QString TxtNoAccounts = QStringLiteral("Не выбраны счета");
inline const QString TxtNoCounterparties = QStringLiteral("Не выбраны контрагенты");
inline const QString TxtSameWarehouse = QStringLiteral("Нужно указать разные склады");
inline const QString CapError = QStringLiteral("Ошибка");

// The spaces at the joints belong to the sentence: with three accounts the head, "3" and the tail
// give "Сгенерировать операции по 3 счетам?". The ware transfer reuses this head with
// AskWaresTail, so a change of wording here alters both questions.
inline const QString AskAccsHead = QStringLiteral("Сгенерировать операции по ");
inline const QString AskAccsTail = QStringLiteral(" счетам?");
inline const QString AskCAHead = QStringLiteral("Сгенерировать зачетные операции по ");
inline const QString AskCATail = QStringLiteral(" контрагентам?");
inline const QString AskWaresTail = QStringLiteral(" товарам?");
// The caller appends the business name and the question mark, hence no closing mark here.
inline const QString AskAllWares = QStringLiteral("Сгенерировать операции по всем товарам бизнеса ");

inline const QString PrgPrepare = QStringLiteral("Идет подготовка к созданию операций...");
inline const QString PrgCreate = QStringLiteral("Создание операций");
inline const QString PrgCreateOffsets = QStringLiteral("Создание зачетных операций");
inline const QString PrgTransfer = QStringLiteral("Перевод товара...");

// Split like the questions, with the spaces kept on the side where the number goes: "Создано 5
// операций".
inline const QString DoneHead = QStringLiteral("Создано ");
inline const QString DoneAccTail = QStringLiteral(" операций");
inline const QString DoneCATail = QStringLiteral(" зачетных операций");
inline const QString DoneWaresHead = QStringLiteral("Переведено ");
inline const QString DoneWaresTail = QStringLiteral(" товаров");

// These go into OpComment and are stored with each operation, so a changed wording affects new
// operations only.
inline const QString CommentAcc = QStringLiteral("Автоматическое списание остатков со счета");
inline const QString CommentAccOffset =
    QStringLiteral("Автоматическое списание остатков со счета - взаимозачет");
inline const QString CommentCA = QStringLiteral("Автоматическое списание задолженности");
inline const QString CommentTransfer = QStringLiteral("Автоматический перевод товара");

/// The reason a run stored nothing, before the server's or the check's words.
inline const QString TxtRunFailed = QStringLiteral("Операции не созданы, ничего не сохранено: ");
/// A counterparty whose debt has nobody to be written to.
inline const QString TxtNoReprHead = QStringLiteral("У контрагента «");
// Closes the quotation mark that the head opens; the counterparty's name goes between the two
// without spaces.
inline const QString TxtNoReprTail = QStringLiteral("» нет представителей: зачет записать не на кого");
// Also raised when the server answers "OffPayment" with a negative number, and when a transfer is
// started without a connection.
inline const QString TxtOperRefused = QStringLiteral("Сервер не сохранил операцию");
inline const QString TxtStockFailed = QStringLiteral("Ошибка при подсчете остатков");
inline const QString TxtHeaderRefused = QStringLiteral("Сервер не сохранил операцию перевода");
inline const QString TxtVisaFailed = QStringLiteral("Ошибка при автоматическом визировании операции");
inline const QString TxtNothingToMove =
    QStringLiteral("На складе нет остатков выбранных товаров: ничего не переведено");

} // namespace MoneyWizTexts
