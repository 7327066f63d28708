/*
 * Opens, closes or cancels the operating day of the business picked in the selector. RefreshState
 * is the centre: it asks the model for the state of that business and sets the label, the date
 * limits and the buttons from the answer. It runs before the first showing, on each change of
 * business and after each transition that succeeds. The button handlers act through the model,
 * which keeps the business of the last refresh.
 */
#include "operations/TOperDay.h"

#include "core/Openers.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "operations/model/OperDayTexts.h"
#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ravel;
namespace T = OperDayTexts;

namespace {

// The accrual run belongs to whoever may post accruals in the business.
constexpr int AccrualRight = 5000;
// Lower limit used when the state names no earliest date; it lifts a limit left over from the
// business shown before.
const QDate AnyDate(1900, 1, 1);

QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

TOperDay::TOperDay(QWidget* parent) : QDialog(parent), m_model(*DM) {
    setObjectName(QStringLiteral("TOperDay"));
    setWindowTitle(T::CapOperDay);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    auto* layout = new QVBoxLayout(this);
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    layout->addWidget(fBsnSelector1);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label1);
    DateEdit1 = new ravel::DateEdit(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setCalendarPopup(true);
    DateEdit1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    layout->addWidget(DateEdit1);
    auto* buttons = new QHBoxLayout;
    btnOpenDay = button(T::CapOpenDay, "btnOpenDay", this);
    btnCloseDay = button(T::CapCloseDay, "btnCloseDay", this);
    btnCNC = button(T::CapCancelOpen, "btnCNC", this);
    Button1 = button(T::CapExit, "Button1", this);
    for (QPushButton* b : {btnOpenDay, btnCloseDay, btnCNC, Button1})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connectGuarded(btnOpenDay, &QPushButton::clicked, this, &TOperDay::btnOpenDayClick);
    connectGuarded(btnCloseDay, &QPushButton::clicked, this, &TOperDay::btnCloseDayClick);
    connectGuarded(btnCNC, &QPushButton::clicked, this, &TOperDay::btnCNCClick);
    connectGuarded(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connectGuarded(fBsnSelector1, &TfBsnSelector::businessChanged, this, &TOperDay::RefreshState);
}

void TOperDay::RefreshState() {
    // The field is off while the server is asked, so a stale date cannot be sent meanwhile.
    DateEdit1->setEnabled(false);
    const OperDayModel::State& s = m_model.refresh(fBsnSelector1->GetID_Bsn());
    Label1->setText(s.label);
    // The date field refuses a day before the last closed one; that day itself is the server's to refuse.
    DateEdit1->setMinimumDate(s.earliestDate.isValid() ? s.earliestDate : AnyDate);
    // The minimum has to be set before the date: with a later limit of another business still in
    // force, an earlier date would be held to that limit. When the state has no valid date, none
    // is set here.
    if (s.date.isValid())
        DateEdit1->setDate(s.date);
    DateEdit1->setEnabled(s.dateEnabled);
    btnOpenDay->setEnabled(s.openEnabled);
    btnCloseDay->setEnabled(s.closeEnabled);
    // Cancelling shares the flag of closing, so both buttons are on or off together.
    btnCNC->setEnabled(s.closeEnabled);
}

void TOperDay::btnOpenDayClick() {
    // If the model reports no success, the dialog stays as it is and no accrual is offered.
    if (!m_model.open(DateEdit1->date()))
        return;
    RefreshState();
    const Value business = m_model.business();
    // The accrual window follows an opened day only if its opener is registered, the business id
    // is above 0 and the user holds the right in that very business. The tests run in this order,
    // so the right is asked about only for a positive id.
    Opener<void(QWidget*, int, qint64)>& accrual = Openers::get().ShowAPNOper;
    if (accrual.isSet() && business.toInt() > 0 && DM->HasRight(AccrualRight, business))
        accrual(nullptr, -1, business.toInt());
}

void TOperDay::btnCloseDayClick() {
    if (DialogService::show(MessageKind::Confirmation, T::CapConfirmClose, T::TxtAskClose,
                            MessageButton::Yes | MessageButton::No, MessageButton::Yes,
                            this) != MessageButton::Yes)
        return;
    // Only a Yes gets this far, and the state is read again only after success, so a failed close
    // leaves the display untouched.
    if (m_model.close())
        RefreshState();
}

void TOperDay::btnCNCClick() {
    if (DialogService::show(MessageKind::Confirmation, T::CapConfirmCancel, T::TxtAskCancel,
                            MessageButton::Yes | MessageButton::No, MessageButton::Yes,
                            this) != MessageButton::Yes)
        return;
    if (m_model.cancel())
        RefreshState();
}

void ShowOperDay() {
    TOperDay dialog;
    // The constructor only connects to changes of business, so the first state has to be read
    // here; without it the label would be empty and the buttons would not reflect the day.
    dialog.RefreshState();
    runModal(dialog);
}

#include "moc_TOperDay.cpp"
