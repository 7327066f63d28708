/*
 * Gathers the Russian messages, questions and captions of the filter model as shared constants, so
 * that the code that throws or shows a text names it instead of spelling it. The strings are
 * inline, so each stays one object however many sources include the header. The one function is
 * for a text built around a name.
 */
#pragma once

#include <QString>

// The universal filter model's texts, each spelt once.
namespace filtertext {
inline const QString BadAccess = QStringLiteral("Неверное обращение к объекту");
inline const QString CannotLoad = QStringLiteral("Не могу получить список объектов  ");
inline const QString NoConditions = QStringLiteral("Не заданы условия поиска\r\nВведены не все данные");
// "%1" is a QString::arg placeholder for the offending value. The next two texts and BadExtValue
// have it too, so a changed wording must keep it.
inline const QString NotANumber = QStringLiteral("В условии поиска значение «%1» не является числом");
inline const QString NotAnId = QStringLiteral("В условии поиска значение «%1» не является кодом объекта");
inline const QString NotADate = QStringLiteral("В условии поиска значение «%1» не является датой");
inline const QString BadExtValue =
    QStringLiteral("В условии поиска по дополнительным данным значение «%1» содержит недопустимые знаки");
inline const QString DeleteAsk = QStringLiteral("Вы действительно хотите удалить фильтр?");
inline const QString DeleteCaption = QStringLiteral("Подтвердите удаление");
inline const QString ConditionsUnreadable = QStringLiteral("Ошибка при чтении условий фильтра");
inline const QString ConditionMissing = QStringLiteral("Не задано условие фильтра");
inline const QString NoBusiness = QStringLiteral("Не выбран бизнес");
inline const QString NoBusinessCaption = QStringLiteral("Сначала выберите бизнес");
inline const QString DeleteConditionAsk = QStringLiteral("Удалить условие?");
inline const QString ClearConditionsAsk = QStringLiteral("Очистить список условий?");
/// "Параметр "<name>" можно выбрать только один раз".
inline QString ExtParamOnce(const QString& name) {
    // The name is joined on, not put in with arg, so a name that itself holds "%1" comes out
    // unchanged.
    return QStringLiteral("Параметр \"") + name + QStringLiteral("\" можно выбрать только один раз");
}
inline const QString DeleteRefused = QStringLiteral("Сервер не удалил фильтр: список остался прежним.");
} // namespace filtertext
