#include "balances/TBalanceArc.h"

#include "balances/TfBalanceArc.h"
#include "balances/model/BalanceTexts.h"
#include "core/TMainForm.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

QPointer<TBalanceArc>& balanceArcWindow() {
    static QPointer<TBalanceArc> window;
    return window;
}

} // namespace

TBalanceArc::TBalanceArc(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BalanceArc"));
    setWindowTitle(baltext::ArchiveCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fBalanceArc = new TfBalanceArc(this);
    layout->addWidget(fBalanceArc);
    balanceArcWindow() = this;
}

TBalanceArc::~TBalanceArc() = default;

TBalanceArc* TBalanceArc::instance() {
    return balanceArcWindow().data();
}

void ShowBalanceArc() {
    if (TBalanceArc* open = TBalanceArc::instance()) {
        TMainForm::BringChildToFront(open);
        return;
    }
    auto* w = new TBalanceArc;
    w->Init();
    TMainForm::ShowChildWindow(w);
}

#include "moc_TBalanceArc.cpp"
