#pragma once

#include "platform/data/Value.h"

#include <QString>

// Openers of the catalog windows and detail forms of accounts, warehouses, manufactures and measures.

/// The account detail form; id is in and out (-1 adds); true when it closed with OK.
bool EditAccDetails(ravel::Value& id, bool readOnly, int business, int group);
bool EditWareHouseDetails(ravel::Value& id, bool readOnly, const ravel::Value& business,
                          const ravel::Value& group);
bool EditManufactDetails(ravel::Value& id, bool readOnly, const ravel::Value& business,
                         const ravel::Value& group);
/// baseMeasure -1 stands for none.
bool EditMeasureDetails(ravel::Value& id, bool readOnly, int baseMeasure, const QString& baseName,
                        int business);

/// "Единицы измерения" as the single child window or as a modal picker; true only when a picker closed with
/// OK, and then id and name hold the chosen measure.
bool ShowMeasures(const ravel::Value& business, ravel::Value& id, QString& name, bool readOnly, bool toolBar,
                  bool modal, bool hideSecondList);
/// The measure picker of the ware dialogs; true on OK with the chosen id and name.
bool SelectMeasure(int business, ravel::Value& id, QString& name);

/// Sets the main window's command "aMeasures" (call once at start-up, before the main window exists).
void RegisterCatalogCommands();

inline const QString CapAccEdit = QStringLiteral("Редактирование счета");
inline const QString CapAccAdd = QStringLiteral("Добавление нового счета - бизнес ");
inline const QString CapWHEdit = QStringLiteral("Редактирование склада");
inline const QString CapWHAdd = QStringLiteral("Добавление нового склада - бизнес ");
inline const QString CapMNEdit = QStringLiteral("Редактирование цеха");
inline const QString CapMNAdd = QStringLiteral("Добавление нового цеха - бизнес ");
inline const QString CapMeasureEdit = QStringLiteral("Редактирование единицы измерения");
inline const QString CapMeasureAdd = QStringLiteral("Добавление новой единицы измерения");
