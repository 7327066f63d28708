/*
 * Supplies what the shared grouped list needs in order to show manufactures: the texts and place
 * kind, the group tree, the columns, the pop-up menu and the opener of the detail dialog. Add and
 * edit both end in openDetails, which differs only in the business and group it passes on.
 */
#include "catalogs/places/TManufactFrame.h"

#include "catalogs/places/TfMNGroup.h"
#include "catalogs/places/uFormApi_Catalogs.h"
#include "platform/ui/grid/DataGrid.h"

#include <QAction>
#include <QToolBar>

using namespace ravel;

namespace {

TGroupedListFrame::Kind manufacturesKind() {
    return {QStringLiteral("TManufactFrame"),
            &PlaceKind::manufactures(),
            QStringLiteral("Удалить производство?"),
            QStringLiteral(" производств?"),
            QStringLiteral("Всего производств: "),
            QStringLiteral("Производства"),
            false};
}

} // namespace

TManufactFrame::TManufactFrame(QWidget* parent)
    : TGroupedListFrame(parent, new TfMNGroup, manufacturesKind()) {
    // The cast holds only while the constructor above hands the base a TfMNGroup.
    fMNGroup1 = static_cast<TfMNGroup*>(tree);
    ToolBar->setObjectName(QStringLiteral("ToolBar5"));
    groupedActions().aExcelExp->setText(QStringLiteral("Экспортировать в Excel"));
    setListColumns({{"Name", "Наименование"}, {"GroupName", "Группа"}, {"BusinessName", "Бизнес"}});
    assembleMenu({m_actions.aAdd, m_actions.aDel, groupedActions().aExcelExp, nullptr, groupedActions().aSelAll,
                  groupedActions().aSetGrp, nullptr, m_actions.aEdit});
    LoadState();
    updateActions();
}

bool TManufactFrame::openDetails(Value& id, bool adding, const Value& group) {
    // A new manufacture starts in the frame's business and the given group; for an existing one -1
    // goes in both places and the group argument is ignored.
    if (adding)
        return EditManufactDetails(id, readOnly(), m_business.toInt(), group);
    return EditManufactDetails(id, readOnly(), -1, -1);
}

void TManufactFrame::mouseDoubleClickEvent(QMouseEvent*) {
    EditExecute();
}

void TManufactFrame::filterChanged() {
    // After a filter change a read-only frame still opens the details (read only).
    m_actions.aEdit->setEnabled(!listEmpty());
    m_actions.aDel->setEnabled(!listEmpty() && !readOnly());
}

#include "moc_TManufactFrame.cpp"
