/*
 * Extends the common return page with the representative who receives the goods and works out the
 * exchange rate for saving. The choice lives in the model's FRepr; the two edits merely show it
 * and are refreshed by showRepr. Validate reports through the base's shown, which calls back into
 * focusField here, so a check can point at the representative's edit as well as at a grid column.
 */
#include "operations/wizards/TfWizBackToCA.h"

#include "catalogs/currencies/TfCurSelector.h"
#include "catalogs/explorer/uFormApi_Obj.h"
#include "core/TDM.h"
#include "operations/model/OperTexts.h"
#include "operations/wizards/model/WizTexts.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using ravel::connectGuarded;
using ravel::WaitCursor;
namespace T = WizTexts;

// As the model is a member built after the base, setup runs here, and it must come before
// insertGroup, which needs the finished layout.
TfWizBackToCA::TfWizBackToCA(QWidget* parent) : TfWizBack(parent), m_model(*DM) {
    setup(m_model);
    setObjectName(QStringLiteral("fWizBackToCA1"));
    auto* box = new QGroupBox(T::GrpReValOpers, this);
    auto* grid = new QGridLayout(box);
    edRepr = new QLineEdit(QStringLiteral(" "), box);
    edRepr->setObjectName(QStringLiteral("edRepr"));
    edRepr->setReadOnly(true);
    BitBtn4 = new QToolButton(box);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn4->setText(QStringLiteral("..."));
    edCA = new QLineEdit(QStringLiteral(" "), box);
    edCA->setObjectName(QStringLiteral("edCA"));
    edCA->setReadOnly(true);
    edCA->setBackgroundRole(QPalette::Button);
    grid->addWidget(new QLabel(OperTexts::LblRepr, box), 0, 0);
    grid->addWidget(edRepr, 0, 1);
    grid->addWidget(BitBtn4, 0, 2);
    grid->addWidget(new QLabel(OperTexts::LblCA, box), 1, 0);
    // Spans two columns, filling the space below the button as well.
    grid->addWidget(edCA, 1, 1, 1, 2);
    insertGroup(box);
    connectGuarded(BitBtn4, &QToolButton::clicked, this, &TfWizBackToCA::BitBtn4Click);
}

void TfWizBackToCA::Init(qint64 id_Oper) {
    {
        WaitCursor wait;
        m_model.Init(id_Oper);
    }
    showHeader();
}

// A missing name is shown as a single space, the same text the edits start with.
void TfWizBackToCA::showRepr() {
    edRepr->setText(m_model.FRepr.Name.isEmpty() ? QStringLiteral(" ") : m_model.FRepr.Name);
    edCA->setText(m_model.FRepr.CAName.isNull() ? QStringLiteral(" ") : m_model.FRepr.CAName.toString());
}

void TfWizBackToCA::BitBtn4Click() {
    // The dialog works on a copy, so cancelling leaves the representative in the model unchanged.
    TSelectedObj repr = m_model.FRepr;
    if (!SelectUnivObject(window(), static_cast<int>(m_model.headerInt("id_business")), repr,
                          ravel::Value(-1), 128))
        return;
    m_model.FRepr = repr;
    showRepr();
}

void TfWizBackToCA::focusField(const QString& field) {
    // The name matches edRepr's object name, not a dataset field; other names, the empty one
    // included, go to the base.
    if (field == u"edRepr")
        edRepr->setFocus();
    else
        TfWizBack::focusField(field);
}

bool TfWizBackToCA::Validate() {
    return shown(m_model.Validate());
}

bool TfWizBackToCA::Save() {
    // The rates of one unit as the choosers show them; one currency on both sides needs none.
    const bool same = fCurSelector1->GetCurID().toInt() == fCurSelectorBsn->GetCurID().toInt();
    const double bsnRate = fCurSelectorBsn->GetCurRate();
    // Converts through the two choosers' rates: 90 for the operation and 30 for the business give
    // 3.0. The same currency gives 1.0, and so does a business rate of 0, which would otherwise be
    // a divisor.
    const double rate = same || bsnRate == 0 ? 1.0 : fCurSelector1->GetCurRate() / bsnRate;
    return m_model.Save(rate);
}

#include "moc_TfWizBackToCA.cpp"
