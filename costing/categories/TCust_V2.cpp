/*
 * Builds the window for the second version of the category report, with five amount columns and a
 * total under each. The constructor lays out the columns over the base window's model, trims the
 * toolbar and fills the popup menu; no variant is set yet. ShowCust_V2 sets it with setReport,
 * shows the window and reports a failure to the user. Editing goes through editCategory to the
 * second version's dialog.
 */
#include "costing/categories/TCust_V2.h"

#include "costing/categories/TCRepCat_v2.h"
#include "costing/categories/model/CRepTexts.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/grid/TreeList.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

using namespace ravel;
using namespace crep;

namespace {

const QString V2SumFormat = QStringLiteral("### ### ### ##0.00");

} // namespace

// One stored tree layout serves every variant: the key ends in the variant a window has while it is made.
TCust_V2::TCust_V2()
    : CRepWindow(CRepModel::Version::Second, QStringLiteral("TCust_V2"), QStringLiteral("-1")) {
    setWindowTitle(SecondCaption);
    const auto column = [this](const QString& caption, const QString& field, bool visible,
                               const QString& footer = QString()) {
        // Here a footer field marks an amount column: it brings the number format for the cells as
        // well as the Sum footer. The column for S_IN, for instance, is totalled from SS_IN, while
        // id_Oper has no footer and keeps its plain display.
        TreeListColumn c;
        c.caption = caption;
        c.fieldName = field;
        c.visible = visible;
        if (!footer.isEmpty()) {
            c.displayFormat = V2SumFormat;
            c.footer = TreeListColumn::Footer::Sum;
            c.footerField = footer;
            c.footerFormat = V2SumFormat;
        }
        if (field == field::Name)
            c.width = 300;
        return dxDBTreeList1->addColumn(c);
    };
    column(QStringLiteral("id_Cat"), field::id_Cat, false);
    column(QStringLiteral("ID"), field::ID, false);
    column(QStringLiteral("PID"), field::PID, false);
    column(QStringLiteral("№ операции"), field::id_Oper, false);
    column(QString(), field::Name, true);
    column(QStringLiteral("Компенсации"), field::S_IN, true, field::SS_IN);
    column(QStringLiteral("Затраты"), field::S_OUT, true, field::SS_OUT);
    column(QStringLiteral("Затраты для вкл. в себест."), field::D1, true, field::SS_D1);
    column(QStringLiteral("План"), field::APlan, true, field::SS_APLan);
    column(QStringLiteral("Дельта"), field::D_PL, true, field::SS_PL);
    dxDBTreeList1->setDataSet(&model().rows(), field::ID, field::PID);
    // "Добавить раздел" stays in the popup only.
    for (QAction* a : ToolBar1->actions())
        if (a == m_actions.aAddCat)
            ToolBar1->removeAction(a);
    pmTree->addActions({m_actions.aDetail, m_actions.aUndefOpers});
    pmTree->addSeparator();
    // The first version's menu has no aAddSubCat; here a parent matters, and editCategory hands it
    // on to the dialog.
    pmTree->addActions({m_actions.aAddCat, m_actions.aAddSubCat, m_actions.aEditCat, m_actions.aDelCat});
    pmTree->addSeparator();
    pmTree->addActions({m_actions.aExpandNode, m_actions.aCollapseNode});
    pmTree->addSeparator();
    pmTree->addActions({m_actions.aExpandAll, m_actions.aCollapseAll});
    pmTree->addSeparator();
    pmTree->addActions({m_actions.aToExcel, m_actions.aExportNode});
}

// The category is this method's own copy, so the caller learns only from the returned bool that
// something was saved.
bool TCust_V2::editCategory(qint64 category, qint64 parent) {
    return EditCRepCat_v2(category, model().report(), true, parent);
}

void ShowCust_V2(qint64 variant) {
    auto* w = new TCust_V2;
    try {
        w->setReport(variant);
        w->show();
    } catch (...) {
        // The window goes first, so that the error is not shown over a report that never opened.
        delete w;
        // This has to stay inside the handler, since the exception is current only there.
        ravel::GuardedApplication::reportCurrentException();
    }
}

#include "moc_TCust_V2.cpp"
