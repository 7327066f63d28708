/*
 * Builds one number edit per tariff that InvDictModel lists, fills the edits from the model and
 * writes them back together on OK. The position in the list is the only link between an edit and
 * its tariff, so m_edits must keep the order of tariffs(). load() has to run before the dialog is
 * shown, as ShowInvDict does. The right is checked before the dialog is even created.
 */
#include "costing/invreports/TInvDict.h"

#include "common/Funcs.h"
#include "core/TDM.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/OkCancelRow.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/editors/NumberField.h"
#include "platform/ui/editors/NumberSpinBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// Large enough for any tariff a user types; the spin box's own limit is 99.99.
constexpr double TariffLimit = 1e12;

} // namespace

TInvDict::TInvDict(QWidget* parent) : QDialog(parent), m_model(*DM->rsCA) {
    setObjectName(QStringLiteral("TInvDict"));
    setWindowTitle(InvDictModel::Caption);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (const InvDictModel::Tariff& t : InvDictModel::tariffs()) {
        auto* edit = new ravel::NumberSpinBox(this);
        edit->setObjectName(QString::fromLatin1(t.objectName));
        // Decimals and display format go together: a tariff with 4 decimals gets ",0.####", so
        // 0.015 shows no trailing zeros, while one with 2 gets the fixed money format.
        edit->setDecimals(t.decimals);
        // Money as the costing shows it; the per-unit prices with what decimals they have, no more: digits
        // past those would show a stored 0.015 as the binary fraction's 0,014999999999999999.
        edit->setDisplayFormat(t.decimals > 2 ? QStringLiteral(",0.") + QString(t.decimals, QLatin1Char('#'))
                                              : QStringLiteral(",0.00;-,0.00"));
        // Negative values are accepted as well; the range is symmetric.
        edit->setRange(-TariffLimit, TariffLimit);
        edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
        form->addRow(new QLabel(t.label, this), edit);
        m_edits << edit;
    }
    layout->addLayout(form);
    const ravel::OkCancelRow strip = ravel::OkCancelRow::add(this, layout, [this] { onOk(); });
    btnOk = strip.ok;
    btnCancel = strip.cancel;
}

void TInvDict::load(qint64 business) {
    ravel::WaitCursor wait;
    m_model.load(business);
    for (int i = 0; i < m_edits.size(); ++i)
        m_edits[i]->setValue(m_model.value(i));
}

void TInvDict::onOk() {
    // Nothing is copied to the model until every field passes; otherwise the dialog stays open
    // with what was typed.
    if (!ravel::NumberField::checkAll(this))
        return;
    // All values go into the model first, so the single save() below writes one consistent set.
    for (int i = 0; i < m_edits.size(); ++i)
        m_model.setValue(i, m_edits[i]->value());
    {
        ravel::WaitCursor wait;
        m_model.save();
    }
    // Reached only when save() did not throw, so an accepted dialog means the tariffs were
    // written. The wait cursor is already gone by then.
    accept();
}

bool ShowInvDict(qint64 business) {
    DM->CheckRight(ravel::func::Costing, ravel::Value());
    auto dialog = std::make_unique<TInvDict>();
    dialog->load(business);
    // The dialog lives on this function's stack frame through the unique_ptr and is destroyed on
    // return, with OK and Cancel alike.
    return ravel::runModal(*dialog) == QDialog::Accepted;
}

#include "moc_TInvDict.cpp"
