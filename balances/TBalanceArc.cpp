/*
 * Puts the archive frame into a window of its own and enters that window in the single-window slot
 * for its type, which instance() reads, so the rest of the program can find the one that is open.
 */
#include "balances/TBalanceArc.h"

#include "balances/TfBalanceArc.h"
#include "balances/model/BalanceTexts.h"
#include "core/SingleWindow.h"

#include <QVBoxLayout>

TBalanceArc::TBalanceArc(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BalanceArc"));
    setWindowTitle(baltext::ArchiveCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fBalanceArc = new TfBalanceArc(this);
    layout->addWidget(fBalanceArc);
    singleWindow<TBalanceArc>() = this;
}

TBalanceArc::~TBalanceArc() = default;

TBalanceArc* TBalanceArc::instance() {
    return singleWindow<TBalanceArc>().data();
}

void ShowBalanceArc() {
    showSingleChild<TBalanceArc>([](TBalanceArc& w) { w.Init(); });
}

#include "moc_TBalanceArc.cpp"
