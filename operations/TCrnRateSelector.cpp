/*
 * Shows the rates of two currencies side by side and lets the user type or paste new ones where
 * the model allows it. The caller runs load first, which opens the model for a business and fills
 * both sides, then shows the dialog and reads operRate and sysRate. The dialog writes nothing back
 * to the model itself; the edited figures live in the two number fields until the caller takes
 * them.
 */
#include "operations/TCrnRateSelector.h"

#include "core/TDM.h"
#include "operations/model/OperTexts.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/editors/NumberField.h"
#include "platform/ui/editors/NumberSpinBox.h"

#include <QClipboard>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {

// Both fields share these limits. The spin box rounds to four decimals and holds values within the
// range, so 1.23456 set from code becomes 1.2346 and -5 becomes 0.
QDoubleSpinBox* rateEdit(QWidget* parent) {
    auto* e = new NumberSpinBox(parent);
    e->setDecimals(4);
    e->setRange(0, 1e12);
    e->setGroupSeparatorShown(true);
    return e;
}

} // namespace

TCrnRateSelector::TCrnRateSelector(QWidget* parent)
    : QDialog(parent), m_model(*DM), edOperCur(new QLineEdit(this)), edSysCur(new QLineEdit(this)),
      edOperRate(rateEdit(this)), edSysRate(rateEdit(this)),
      btnPasteOper(new QPushButton(OperTexts::CapPasteButton, this)),
      btnPasteSys(new QPushButton(OperTexts::CapPasteButton, this)),
      btnOk(new QPushButton(OperTexts::BtnOk, this)), btnCancel(new QPushButton(OperTexts::BtnCancel, this)) {
    setWindowTitle(OperTexts::CapRates);
    edOperCur->setObjectName(QStringLiteral("edOperCur"));
    edSysCur->setObjectName(QStringLiteral("edSysCur"));
    edOperRate->setObjectName(QStringLiteral("edOperRate"));
    edSysRate->setObjectName(QStringLiteral("edSysRate"));
    btnPasteOper->setObjectName(QStringLiteral("btnPasteOper"));
    btnPasteSys->setObjectName(QStringLiteral("btnPasteSys"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    edOperCur->setReadOnly(true);
    edSysCur->setReadOnly(true);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(OperTexts::LblOperCurrency, this), 0, 0);
    grid->addWidget(edOperCur, 0, 1);
    grid->addWidget(new QLabel(OperTexts::LblRate, this), 0, 2);
    grid->addWidget(edOperRate, 0, 3);
    grid->addWidget(btnPasteOper, 0, 4);
    grid->addWidget(new QLabel(OperTexts::LblSysCurrency, this), 1, 0);
    grid->addWidget(edSysCur, 1, 1);
    grid->addWidget(new QLabel(OperTexts::LblRate, this), 1, 2);
    grid->addWidget(edSysRate, 1, 3);
    grid->addWidget(btnPasteSys, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Ties the dialog to its size hint, so the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    btnOk->setDefault(true);
    // A rate typed as no number ("1 23", "-") is named, never read as the figure before it or as the old one.
    connectGuarded(btnOk, &QPushButton::clicked, this, [this] {
        if (NumberField::checkAll(this))
            accept();
    });
    connectGuarded(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connectGuarded(btnPasteOper, &QPushButton::clicked, this, [this] { paste(edOperRate); });
    connectGuarded(btnPasteSys, &QPushButton::clicked, this, [this] { paste(edSysRate); });
}

// A currency the list doesn't hold shows 0, so a 0 read back can mean that no rate was found and
// none was entered. Disabling the field also shuts out pasting, because paste checks the same
// state.
void TCrnRateSelector::showSide(const CrnRateSide& side, QLineEdit* name, QDoubleSpinBox* rate) {
    name->setText(side.shortName);
    rate->setValue(side.found ? side.rate : 0);
    rate->setEnabled(side.editable);
}

void TCrnRateSelector::load(const Value& business, const Value& operCurrency, const Value& sysCurrency) {
    // The model has to be opened for the business first, since both sides are then looked up in
    // it.
    m_model.open(business);
    showSide(m_model.side(operCurrency), edOperCur, edOperRate);
    showSide(m_model.side(sysCurrency), edSysCur, edSysRate);
}

void TCrnRateSelector::paste(QDoubleSpinBox* rate) {
    double value = 0;
    // The paste buttons stay enabled even for a locked side, so the lock is enforced here. When
    // the clipboard text is not accepted, the field keeps its rate.
    if (rate->isEnabled() && CrnRateModel::pastedRate(QGuiApplication::clipboard()->text(), value))
        rate->setValue(value);
}

double TCrnRateSelector::operRate() const {
    return edOperRate->value();
}

double TCrnRateSelector::sysRate() const {
    return edSysRate->value();
}

#include "moc_TCrnRateSelector.cpp"
