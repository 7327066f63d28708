/*
 * Shows a business's extra-data parameters, filters them to the visible ones and lets the user
 * edit their names and flags. Parameters are neither added nor deleted here. The parameter column
 * is not read from the server but calculated from each row's type and number, and Load sorts by
 * it. An edit goes to the server first and is then copied into the current row, so the list is not
 * read again.
 */
#include "catalogs/dictionaries/TfExtData.h"

#include "catalogs/base/CatalogWidgets.h"
#include "catalogs/base/TDetailForm.h"
#include "catalogs/dictionaries/TExtDataName.h"
#include "catalogs/dictionaries/TExtDataSort.h"
#include "core/TDM.h"
#include "core/grid/GridServices.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

using namespace ravel;

namespace {

const QString ParamField = QStringLiteral("Param");

} // namespace

// Type 1 to 3 picks the word; any other type gives none. A number up to 9 gets one more space than
// a larger one, so 7 and 12 take the same width and, compared character by character, the space
// puts 7 before 12.
QString ExtDataParamText(int type, int number) {
    static const char* const words[] = {"Число ", "Строка ", "Дата "};
    const QString word = type >= 1 && type <= 3 ? QString::fromUtf8(words[type - 1]) : QString();
    return word + (number > 9 ? QStringLiteral(" ") : QStringLiteral("  ")) + QString::number(number);
}

TfExtData::TfExtData(QWidget* parent)
    : TCatalogFrame(parent, QStringLiteral("TfExtData"), QStringLiteral("id_Oper_ExtDataNames")),
      m_model(*DM) {
    FilterPanel->setVisible(false);
    // These commands of the base frame have no use for a fixed list, so only editing remains.
    for (QAction* a : {m_actions.aAdd, m_actions.aDel, m_actions.aRefresh})
        a->setVisible(false);
    btnFilter = new QToolButton(ToolBar);
    btnFilter->setObjectName(QStringLiteral("btnFilter"));
    btnFilter->setText(QStringLiteral("Фильтр"));
    btnFilter->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(btnFilter);
    auto* exclusive = new QActionGroup(menu);
    m_extActions.miShowAll = menu->addAction(QStringLiteral("Показывать все"));
    m_extActions.miShowAll->setObjectName(QStringLiteral("miShowAll"));
    m_extActions.miVisibleOnly = menu->addAction(QStringLiteral("Только видимые"));
    m_extActions.miVisibleOnly->setObjectName(QStringLiteral("miVisibleOnly"));
    // The group makes the two entries exclude each other: checking one clears the other.
    for (QAction* a : {m_extActions.miShowAll, m_extActions.miVisibleOnly}) {
        a->setCheckable(true);
        exclusive->addAction(a);
    }
    m_extActions.miShowAll->setChecked(true);
    btnFilter->setMenu(menu);
    ToolBar->addWidget(btnFilter);
    m_extActions.aSort = ToolBar->addAction(QStringLiteral("Сортировка"));
    m_extActions.aSort->setObjectName(QStringLiteral("aSort"));
    connectGuarded(m_extActions.miShowAll, &QAction::triggered, this, [this] { setVisibleOnly(false); });
    connectGuarded(m_extActions.miVisibleOnly, &QAction::triggered, this, [this] { setVisibleOnly(true); });
    connectGuarded(m_extActions.aSort, &QAction::triggered, this, [this] { SortExecute(); });
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->addAction(m_actions.aEdit);

    m_model.bind(*cds);
    // The calculated field is added before Load first opens the dataset, so it is there for the
    // sort and the column.
    cds->addField(ParamField, FieldType::String, 255, FieldKind::Calculated)
        ->setDisplayLabel(QStringLiteral("Параметр"));
    cds->onCalcFields = [](ClientDataSet& ds) {
        ds.fieldByName(ParamField)
            ->setValue(ExtDataParamText(
                static_cast<int>(ds.fieldByName(QStringLiteral("Type"))->value().toInt()),
                static_cast<int>(ds.fieldByName(QStringLiteral("NumPrm"))->value().toInt())));
    };
    grid->setColumns({CatalogColumn(ParamField, QStringLiteral("Параметр")),
                      CatalogColumn("ParName", "Название"), CatalogColumn("Visible", "Видимый"),
                      CatalogColumn("NeedSend", "Передавать")});
}

void TfExtData::Load(const Value& business) {
    m_business = business.isNull() ? Value(-1) : business;
    // Checking an action from code does not send triggered, so setVisibleOnly does not run; the
    // filter is therefore switched off separately on the next step.
    m_extActions.miShowAll->setChecked(true);
    cds->setFiltered(false);
    cds->close();
    m_model.open(*cds, m_business);
    // The order follows the calculated text, and the grid then takes its sort marks from the
    // dataset's index.
    SortByField(cds, ParamField);
    grid->sortMarkersFromIndex();
    LoadState();
    afterOpen();
}

void TfExtData::setVisibleOnly(bool on) {
    (on ? m_extActions.miVisibleOnly : m_extActions.miShowAll)->setChecked(true);
    // With the list closed only the menu mark changes.
    if (!cds->active())
        return;
    // "Visible<>0": the filter dialect does not compare a Boolean with a number, so the row is asked.
    cds->onFilterRecord = [](ClientDataSet& ds) {
        return ds.fieldByName(QStringLiteral("Visible"))->value().toBool();
    };
    // The row test is set in both cases, but it counts only while filtering is on.
    cds->setFiltered(on);
    // The number of rows shown may have changed, so the frame's follow-up runs as after an open.
    afterOpen();
}

void TfExtData::updateActions() {
    const bool empty = listEmpty();
    m_actions.aEdit->setEnabled(!empty);
    m_extActions.aSort->setEnabled(!empty);
}

// Asks until the server takes the values or the user cancels; a cancel leaves the row as it was.
void TfExtData::EditExecute() {
    if (listEmpty())
        return;
    auto value = [this](const char* name) { return cds->fieldByName(QLatin1String(name))->value(); };
    TEDP param{value("id_Oper_ExtDataNames").toInt(), static_cast<int>(value("Type").toInt()),
               static_cast<int>(value("NumPrm").toInt()), value("ParName").toString(),
               value("NeedSend").toBool()};
    // These two refer into param, so what the dialog writes is what the model receives. Visibility
    // is not part of param and is passed on its own.
    QString& name = param.name;
    bool& passedOn = param.passedOn;
    bool visible = value("Visible").toBool();
    while (EditExtDataName(name, visible, passedOn)) {
        if (m_model.edit(param, m_business, visible)) {
            // Only reached once the server has accepted the values, so the row never shows an edit
            // that was refused.
            cds->edit();
            cds->fieldByName(QStringLiteral("ParName"))->setValue(name);
            cds->fieldByName(QStringLiteral("Visible"))->setValue(visible);
            cds->fieldByName(QStringLiteral("NeedSend"))->setValue(passedOn);
            cds->post();
            // The server already has these values; merging the log makes them the row's base
            // state, so they do not stay behind as a pending change.
            cds->mergeChangeLog();
            return;
        }
        // The dialog comes back with what was typed.
        DialogService::error(TxtSaveRefused, {}, this);
    }
}

// The dialog's answer is not used, because Load sorts this list by the parameter text and not by
// the saved places.
void TfExtData::SortExecute() {
    if (!listEmpty())
        ShowExtDataSort(m_business);
}

#include "moc_TfExtData.cpp"
