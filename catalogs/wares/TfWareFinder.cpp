/*
 * Arranges the controls of WareFinderBase as a frame for embedding, hidden until a host shows it.
 * Search histories are loaded on construction and saved on destruction.
 */
#include "catalogs/wares/TfWareFinder.h"

#include "core/model/RegKeyPath.h"
#include "core/settings/GridLayout.h"
#include "platform/ui/GuardedSlot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using ravel::connectGuarded;

namespace {
QString finderFrameKey() {
    return RegKeyPath() + QStringLiteral("\\TfWareFinder");
}
} // namespace

TfWareFinder::TfWareFinder(QWidget* parent) : WareFinderBase(parent, true) {
    setObjectName(QStringLiteral("fWareFinder"));
    lbWare->setText(QStringLiteral("Найти"));
    lbCtg->setText(QStringLiteral("Найти"));
    btnClose = new QPushButton(QStringLiteral("Х"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // The button is made by the base class; here it keeps its place in the row but is not shown.
    btnChoose->setVisible(false);
    auto* top = new QHBoxLayout;
    top->addWidget(btnSearch);
    top->addWidget(btnChoose);
    top->addStretch();
    top->addWidget(btnClose);
    auto* status = new QHBoxLayout;
    status->addWidget(StatusPanel0, 1);
    status->addWidget(StatusPanel1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(status);
    onClose = [this] { hide(); };
    // The handler is looked up at each click, so a host may replace onClose at any time; an empty
    // one makes the button do nothing.
    connectGuarded(btnClose, &QPushButton::clicked, this, [this] {
        if (onClose)
            onClose();
    });
    // The grid layout has a key outside the frame's own, which holds the histories.
    LoadGridLayout(grdWare, RegKeyPath() + QStringLiteral("\\grdList3"));
    loadHistories(finderFrameKey());
    setVisible(false);
}

TfWareFinder::~TfWareFinder() {
    // The frame keeps what was searched, as the window does, under its own key.
    try {
        // An exception leaving a destructor would end the program, so a failed save only loses the
        // histories.
        saveHistories(finderFrameKey());
    } catch (const std::exception&) {
    }
}

void InitWareFinder(TfWareFinder& finder, const ravel::Value& category, const ravel::Value& business,
                    WareChosen callback) {
    finder.Initialize(category, business, std::move(callback));
}

#include "moc_TfWareFinder.cpp"
