/*
 * Shows three loss sums for a period chosen in two date edits. The button and ShowInvRep() both go
 * through calculate(), which asks the model and writes the results into read-only edits. The
 * window is opened without blocking the caller and frees itself on closing, so ShowInvRep() owns
 * it only until the first calculation has succeeded.
 */
#include "costing/invreports/TInvRep.h"

#include "common/Funcs.h"
#include "core/TDM.h"
#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

using ravel::connectGuarded;

TInvRep::TInvRep(QWidget* parent) : QWidget(parent), m_model(*DM->rsCA) {
    setObjectName(QStringLiteral("TInvRep"));
    setWindowTitle(InvLossModel::Caption);
    // Closing deletes the object, so it must be created with new and not be owned by a smart
    // pointer once it is in use.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint);
    auto* layout = new QVBoxLayout(this);
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Дата с"), this));
    dtFrom = new ravel::DateEdit(this);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtFrom->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dates->addWidget(dtFrom);
    dates->addWidget(new QLabel(QStringLiteral("по"), this));
    dtTo = new ravel::DateEdit(this);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    dtTo->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dates->addWidget(dtTo);
    btnCalc = new QPushButton(QStringLiteral("Рассчитать"), this);
    btnCalc->setObjectName(QStringLiteral("btnCalc"));
    dates->addWidget(btnCalc);
    layout->addLayout(dates);
    auto* sums = new QFormLayout;
    // Takes the member pointer by reference, so one call creates the edit, stores it in its member
    // and adds its labelled row.
    const auto edit = [this, sums](QLineEdit*& e, const char* name, const QString& label) {
        e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        sums->addRow(new QLabel(label, this), e);
    };
    edit(edV1, "edV1", QStringLiteral("Сумма убыточных по пленке"));
    edit(edV2, "edV2", QStringLiteral("Сумма убыточных по клише"));
    edit(edSSS, "edSSS", QStringLiteral("Сумма убытков"));
    layout->addLayout(sums);
    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    foot->addWidget(btnClose);
    layout->addLayout(foot);
    // The slots are connected through the guarded helper because calculate() may throw, and an
    // exception must not pass through Qt's signal delivery.
    connectGuarded(btnCalc, &QPushButton::clicked, this, &TInvRep::calculate);
    connectGuarded(btnClose, &QPushButton::clicked, this, &QWidget::close);
    const QDate today = QDate::currentDate();
    // The period is set before the window is returned, as ShowInvRep() calculates at once from
    // these edits. On 31 March it runs from 1 March.
    dtFrom->setDate(today.addDays(-30));
    dtTo->setDate(today);
}

void TInvRep::calculate() {
    // The sums are first collected in a local: if the model throws, none of the three edits has
    // been touched and they still agree with each other.
    InvLossModel::Sums s;
    {
        ravel::WaitCursor wait;
        s = m_model.calculate(dtFrom->date(), dtTo->date());
    }
    edV1->setText(InvLossModel::text(s.film));
    edV2->setText(InvLossModel::text(s.cliche));
    edSSS->setText(InvLossModel::text(s.total));
}

void TInvRep::keyPressEvent(QKeyEvent* event) {
    // A plain QWidget does not close on Escape as a QDialog does, so it is handled here; other
    // keys go on to the base class.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ShowInvRep() {
    DM->CheckRight(ravel::func::Costing, ravel::Value());
    // The pointer holds the window while calculate() may still throw; release() then leaves it to
    // WA_DeleteOnClose. Without release() the window would vanish on return.
    auto w = std::make_unique<TInvRep>();
    w->show();
    // A failed first sum deletes the window and reaches the error handler, not a window of empty edits.
    w->calculate();
    w.release();
}

#include "moc_TInvRep.cpp"
