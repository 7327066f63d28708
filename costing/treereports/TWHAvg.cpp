/*
 * Puts a business chooser and two object lists above the average stock frame and connects them.
 * The frame knows none of them: it asks through the callbacks given to SetHost, which read the
 * choice at the moment of a refresh. When the business changes, InitObjectLists sets up both lists
 * and the ware finder for it. The window deletes itself on closing and keeps its placement between
 * openings.
 */
#include "costing/treereports/TWHAvg.h"

#include "catalogs/admin/TfObjList.h"
#include "common/Funcs.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "costing/movement/MovFrameParts.h"
#include "costing/treereports/TfAvg_Goods.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;

namespace {

QString avgPlacementKey() {
    return RegKeyPath() + QStringLiteral("\\TWHAvg");
}

} // namespace

TWHAvg::TWHAvg(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("WHAvg"));
    setWindowTitle(QStringLiteral("Средние остатки на складах"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(800, 600);
    auto* layout = new QVBoxLayout(this);
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    layout->addWidget(fBsnSelector1);
    fObjListWH = new TfObjList(this);
    fObjListWH->setObjectName(QStringLiteral("fObjListWH"));
    fObjListWare = new TfObjList(this);
    fObjListWare->setObjectName(QStringLiteral("fObjListWare"));
    auto* lists = new QSplitter(Qt::Horizontal, this);
    lists->addWidget(movframe::newGroup(this, "gbWH", QStringLiteral("Склады и группы"), fObjListWH));
    lists->addWidget(movframe::newGroup(this, "gbWare", QStringLiteral("Товары/категории"), fObjListWare));
    fAvg_Goods1 = new TfAvg_Goods(this);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(lists);
    split->addWidget(fAvg_Goods1);
    // Index 1 is the average stock frame, which takes the extra height when the window grows.
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);
    connectGuarded(btnClose, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QAction(this);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    connectGuarded(escape, &QAction::triggered, this, &QWidget::close);
    addAction(escape);

    fAvg_Goods1->SetHost(
        [this] {
            // The dates are not filled in here, because TfAvg_Goods::Refresh sets them from its
            // own editors.
            TreeRptRequest r;
            r.business = fBsnSelector1->GetID_Bsn();
            r.warehouses = movframe::idsOf(fObjListWH, movframe::KindWarehouse);
            r.warehouseGroups = movframe::idsOf(fObjListWH, movframe::KindWarehouseGroup);
            r.wares = movframe::idsOf(fObjListWare, movframe::KindWare);
            r.wareCategories = movframe::idsOf(fObjListWare, movframe::KindWareCategory);
            return r;
        },
        [this] { fObjListWH->focusList(); });
    // The lists and the finder follow the business the chooser shows, also one it chose at opening.
    connectGuarded(fBsnSelector1, &TfBsnSelector::businessChanged, this, [this] {
        // A signal that repeats the business already in the lists does not initialise them again.
        if (!Value::sameValue(fBsnSelector1->GetID_Bsn(), fObjListWH->business()))
            InitObjectLists();
    });
    // Comes last, as it uses the chooser, both lists and the frame.
    InitObjectLists();
}

TWHAvg::~TWHAvg() {
    // An exception leaving a destructor would end the program, so a failed save is swallowed.
    try {
        SaveFormPlacement(this, avgPlacementKey());
    } catch (...) {
        // The placement is a convenience.
    }
}

void TWHAvg::InitObjectLists() {
    const Value bsn = fBsnSelector1->GetID_Bsn();
    // Each kind is a bit number in the mask: kinds 1 and 2, say, would give 2 + 4 = 6.
    fObjListWH->Init((1u << movframe::KindWarehouse) | (1u << movframe::KindWarehouseGroup), bsn,
                     movframe::ListLimit, true);
    fObjListWare->Init((1u << movframe::KindWare) | (1u << movframe::KindWareCategory), bsn,
                       movframe::ListLimit, true);
    // The finder gets Null both for no business and for -1.
    fAvg_Goods1->SetFinderBusiness(bsn.isNull() || bsn.toInt() == -1 ? Value() : bsn);
}

void TWHAvg::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The placement is loaded at the first showing alone; a window hidden and shown again stays
    // where the user put it. The flag is set before loading, so a failed load is not repeated.
    if (m_placed)
        return;
    m_placed = true;
    LoadFormPlacement(this, avgPlacementKey());
}

void ShowWHAvg() {
    // Checked before the window exists, so a refusal by exception leaves nothing to delete.
    DM->CheckRight(ravel::func::WarehouseMovement, Value());
    auto* w = new TWHAvg;
    try {
        // The window has no parent and deletes itself on closing. If showing it fails, it may
        // never be closed, so it is deleted here and the exception passed on.
        w->show();
    } catch (...) {
        delete w;
        throw;
    }
}

#include "moc_TWHAvg.cpp"
