#include "archive/frame/RelatedArc.h"

#include "archive/frame/TfArc.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QDate>
#include <QLayout>
#include <QMenu>
#include <QVBoxLayout>

using namespace ravel;

namespace {

// Wide enough that an operation's children all show, whatever day they were made.
constexpr int RelatedPeriodDays = 3650;

// The type menu checked for the kinds the page lists, so that a refresh from the frame's menu keeps them.
void checkKinds(TfArc& arc, RelatedOpers::Kinds kinds) {
    const bool ware = kinds == RelatedOpers::Kinds::Ware;
    const TfArc::Actions& a = arc.actions();
    const std::pair<QAction*, bool> marks[] = {
        {a.miWH, ware},     {a.miFin, !ware},    {a.miOffer, !ware},
        {a.miEmpty, false}, {a.miRateCH, false}, {a.miOper201, false},
    };
    for (const auto& [item, on] : marks)
        item->setChecked(on);
}

TfArc* makeArc(QWidget* page, const RelatedOpers& what) {
    auto* arc = new TfArc(page);
    arc->setObjectName(what.rows ? QStringLiteral("fArc1") : QStringLiteral("FArcGen"));
    arc->SetShowExtColumns(false);
    if (what.rows)
        arc->SetDataSet(what.rows);
    arc->setDatePanelVisible(false);
    arc->LoadGridLayout();
    // The frame fills the page under its button: the page's stretch gives way.
    QLayout* layout = page->layout() ? page->layout() : new QVBoxLayout(page);
    for (int i = layout->count() - 1; i >= 0; --i)
        if (layout->itemAt(i)->spacerItem())
            delete layout->takeAt(i);
    if (auto* box = qobject_cast<QBoxLayout*>(layout))
        box->addWidget(arc, 1);
    else
        layout->addWidget(arc);
    return arc;
}

} // namespace

void ShowRelatedArc(QWidget* page, QWidget*& list, const RelatedOpers& what) {
    WaitCursor wait;
    auto* arc = qobject_cast<TfArc*>(list);
    if (!arc) {
        arc = makeArc(page, what);
        list = arc;
    }
    arc->OnAfterRefresh = [after = what.afterRefresh](qint64) {
        if (after)
            after();
    };
    arc->model().FParentOper = what.parent > 0 ? Value(what.parent) : Value();
    // An operation created before its parent is stored would lose the parent.
    arc->SetReadOnly(false);
    arc->setToolBarVisible(what.canCreate && what.parent > 0);
    if (what.rows) {
        if (what.rows->active())
            arc->dsArcDataChange();
        else
            arc->Reopen(-1, false);
        return;
    }
    checkKinds(*arc, what.kinds);
    const QDate today = QDate::currentDate();
    arc->setDates(today.addDays(-RelatedPeriodDays), today.addDays(RelatedPeriodDays));
    arc->Refresh(-1, false);
}
