#pragma once

#include "catalogs/base/model/CaTexts.h"
#include "catalogs/wares/model/WareTexts.h"
#include "common/Funcs.h"
#include "common/Names.h"
#include "platform/data/Value.h"

#include <QString>
#include <functional>

class QWidget;

// Openers of the ware catalog: ware and category dialogs, the category picker, the ware finder window and
// the bulk creation of wares.

/// Creates (id -1) or edits a ware; true when the dialog closed with OK and the save succeeded, the id then
/// holding the ware's. Needs right 10.
bool EditWare(const ravel::Value& category, qint64& id, const ravel::Value& business);
/// Creates (id -1, under parent; Null: a root category) or edits a category; true when saved, the id then
/// holding the category's. Needs right 10.
bool EditWareCtg(ravel::Value& id, const ravel::Value& business, const ravel::Value& parent);
/// The modal category picker. True after OK (id and name of the chosen category) or "Отцепить" (Null and
/// an empty name); false, the variables untouched, after "Отмена".
bool SelectWareCtg(const ravel::Value& business, ravel::Value& id, QString& name, bool onlyWithoutWares,
                   bool onlyWithoutChildren, const ravel::Value& excluded, bool dblClickChooses);
/// The one ware finder window of the application, created on demand or brought to the front.
using WareChosen = std::function<void(qint64 wareId, qint64 categoryId)>;
void FindWare(const ravel::Value& category, const ravel::Value& business, QWidget* owner, WareChosen callback,
              bool closeAfterChoice);
/// The bulk creation dialog; true with the first ware created in firstId when the run was stored.
bool ShowWareMemo(qint64 business, qint64 category, qint64& firstId);

/// The measure picker the ware dialogs use (SelectMeasure of the measures catalog unless a test replaces
/// it): business, the current measure in id and name; true with the chosen one.
using WareMeasurePicker =
    std::function<bool(QWidget* owner, qint64 business, ravel::Value& id, QString& name)>;
WareMeasurePicker& wareMeasurePicker();

/// Sets the category picker of the main window's object hook (call once at start-up, before the main
/// window exists).
void RegisterWareCommands();

/// The right that creating and editing wares and categories needs.
inline constexpr int WareRight = ravel::func::WaresArchiving;

inline const QString TxtConfirmChanges = QStringLiteral("Подтвердите изменения");
inline const QString TxtAskSaveWare = QStringLiteral("Сохранить изменения товара?");
using CaTexts::TxtChangedData;
inline const QString TxtConfirmDelete = QStringLiteral("Подтвердите удаление");
