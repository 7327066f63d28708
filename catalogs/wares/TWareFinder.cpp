/*
 * Runs the ware finder as a top-level window that frees itself on close and is reachable through
 * instance(). The constructor arranges the widgets inherited from the base, restores the grid
 * layout and search histories and registers the window; the destructor saves them with the
 * placement and unregisters it. Both use the same keys, so a change to one side must be made on
 * the other.
 */
#include "catalogs/wares/TWareFinder.h"

#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "core/settings/GridLayout.h"
#include "platform/ui/EscapeCloses.h"
#include "platform/ui/GuardedSlot.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using ravel::connectGuarded;

namespace {

QPointer<TWareFinder>& theFinder() {
    static QPointer<TWareFinder> finder;
    return finder;
}

QString finderWindowKey() {
    return RegKeyPath() + QStringLiteral("\\TWareFinder");
}

} // namespace

TWareFinder::TWareFinder(QWidget* parent) : WareFinderBase(parent, false) {
    setObjectName(QStringLiteral("WareFinder"));
    setWindowFlags(Qt::Window);
    // Qt deletes the window after it closes, so it must be created with new and nobody else may
    // own it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Поиск товаров"));
    setMinimumSize(420, 300);
    lbWare->setText(QStringLiteral("Название"));
    lbCtg->setText(QStringLiteral("Название категории"));
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnSearch);
    buttons->addWidget(btnChoose);
    buttons->addWidget(btnClose);
    buttons->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(PageControl1, 1);
    body->addLayout(buttons);
    auto* status = new QHBoxLayout;
    status->addWidget(StatusPanel0, 1);
    status->addWidget(StatusPanel1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(status);
    connectGuarded(btnClose, &QPushButton::clicked, this, &QWidget::close);
    ravel::escapeClicks(this, btnClose);
    LoadGridLayout(grdWare, RegKeyPath() + QStringLiteral("\\grdList"));
    loadHistories(finderWindowKey());
    // Comes last, so a constructor that throws earlier leaves no finder registered.
    theFinder() = this;
}

TWareFinder::~TWareFinder() {
    // A destructor is noexcept by default, so an exception leaving it would end the program.
    try {
        SaveFormPlacement(this, finderWindowKey());
        saveHistories(finderWindowKey());
        SaveGridLayout(grdWare, RegKeyPath() + QStringLiteral("\\grdList"));
    } catch (const std::exception&) {
        // A window that closes is no place for a store error.
    }
    // Clears the pointer before the base parts are destroyed; the comparison keeps the entry if
    // another finder has registered since.
    if (theFinder() == this)
        theFinder() = nullptr;
}

TWareFinder* TWareFinder::instance() {
    return theFinder();
}

void TWareFinder::showEvent(QShowEvent* event) {
    // Only the first show restores the placement; a later one, after hiding for instance, would
    // throw the window back from where the user moved it.
    if (!m_placed) {
        m_placed = true;
        LoadFormPlacement(this, finderWindowKey());
    }
    WareFinderBase::showEvent(event);
}

void TWareFinder::chosen() {
    // close() defers the deletion to the event loop, so the object still exists when this call
    // returns to the base class.
    if (FCloseAfterChoice)
        close();
}

#include "moc_TWareFinder.cpp"
