/*
 * Builds the window for the first version of the category report: a tree grid bound to the rows of
 * the model held by the base window, and a popup menu over it. The constructor lays out the
 * columns, binds the data and fills the menu, but names no report. ShowCust_DDD does that
 * afterwards through setReport and then shows the window. The editCategory override ties the
 * window to the category dialog of this version.
 */
#include "costing/categories/TCust_DDD.h"

#include "costing/categories/TCR_Cat.h"
#include "costing/categories/model/CRepTexts.h"
#include "platform/ui/grid/TreeList.h"

#include <QAction>
#include <QMenu>

using namespace ravel;
using namespace crep;

namespace {

const QString DddSumFormat = QStringLiteral("### ### ### ##0.00");

} // namespace

TCust_DDD::TCust_DDD() : CRepWindow(CRepModel::Version::First, QStringLiteral("TCust_DDD"), QString()) {
    const auto column = [this](const QString& caption, const QString& field, bool visible,
                               const QString& format = QString(), const QString& footer = QString()) {
        // A footer field also switches the Sum footer on, and the total is taken from that field,
        // not from the one in the cells: the rouble column shows SRub but adds up SR_X.
        TreeListColumn c;
        c.caption = caption;
        c.fieldName = field;
        c.visible = visible;
        c.displayFormat = format;
        if (!footer.isEmpty()) {
            c.footer = TreeListColumn::Footer::Sum;
            c.footerField = footer;
            c.footerFormat = DddSumFormat;
        }
        if (field == field::X_DS)
            c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        if (field == field::LS)
            c.width = 300;
        return dxDBTreeList1->addColumn(c);
    };
    column(QStringLiteral("id_Cat"), field::id_Cat, false);
    column(QStringLiteral("XXX"), QStringLiteral("XXX"), false);
    column(QStringLiteral(" "), field::LS, true);
    column(QStringLiteral("Сумма, руб"), field::SRub, true, DddSumFormat, field::SR_X);
    column(QStringLiteral("Дата оплаты"), field::X_DS, true);
    column(QStringLiteral("Дата оплаты"), field::X_DS, false);
    column(QStringLiteral("Курс ЦБ"), QStringLiteral("RateCB"), true, QStringLiteral("0.0000"));
    column(QStringLiteral("Сумма, $"), field::S_USD, true, DddSumFormat, field::SU_X);
    column(QStringLiteral("ID"), field::ID, false);
    column(QStringLiteral("PID"), field::PID, false);
    column(QStringLiteral("№ операции"), field::id_Oper, true);
    // The rows arrive flat; ID and PID make the tree, a row hanging under the one whose ID equals
    // its PID.
    dxDBTreeList1->setDataSet(&model().rows(), field::ID, field::PID);
    pmTree->addActions({m_actions.aOpenOper});
    pmTree->addSeparator();
    pmTree->addActions({m_actions.aAddCat, m_actions.aEditCat, m_actions.aDelCat});
    pmTree->addSeparator();
    pmTree->addActions({m_actions.aExpandNode, m_actions.aCollapseNode});
    pmTree->addSeparator();
    pmTree->addActions({m_actions.aExpandAll, m_actions.aCollapseAll});
    pmTree->addSeparator();
    pmTree->addActions({m_actions.aToExcel, m_actions.aExportNode});
}

// The parent is ignored, because this version's dialog is given only the category and the report.
bool TCust_DDD::editCategory(qint64 category, qint64) {
    return EditCRepCat(category, model().report());
}

// The window belongs to this function until show has returned; an exception before that deletes
// it.
void ShowCust_DDD(qint64 report) {
    auto* w = new TCust_DDD;
    try {
        w->setReport(report);
        w->show();
    } catch (...) {
        // The report's name could not be read: the window goes without a word.
        delete w;
    }
}

#include "moc_TCust_DDD.cpp"
