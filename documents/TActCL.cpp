/*
 * Builds the offset act's window out of the field helpers of TFieldDocForm, each editor tied by
 * name to a header field, so this class writes no show or store code of its own. ShowActCL goes
 * through the shared opener, which makes the window, loads the record and shows it. After that the
 * organisation chooser is the one control handled here.
 */
#include "documents/TActCL.h"

#include "core/TDM.h"
#include "documents/model/DocNames.h"
#include "platform/data/Field.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>

using namespace ravel;
namespace AF = actclfield;

// The base takes a reference to m_model before that member is constructed, so it may keep the
// reference but not use it yet.
TActCL::TActCL(QWidget* notify) : TFieldDocForm(notify, m_model), m_model(*DM) {
    auto* top = new QFormLayout;
    addDate(top, QStringLiteral("Дата составления"), docfield::DocDate);
    addText(top, QStringLiteral("Номер"), docfield::DocNum, 50);
    addCurrency(top, QStringLiteral("Валюта"), m_model.currencies())->setMaxVisibleItems(8);
    body()->addLayout(top);
    auto* sides = new QHBoxLayout;
    // AF::side picks the fields of side n, so 1 (own organisation) and 2 (counterparty) get the
    // same rows in the same order.
    for (int n : {1, 2}) {
        auto* box =
            new QGroupBox(n == 1 ? OffsetTexts::GrpOrg : OffsetTexts::GrpCounterparty, this);
        auto* form = new QFormLayout(box);
        // The own organisation is chosen with the narrow chooser every document has: the name takes the row.
        form->addRow(QStringLiteral("Название"),
                     n == 1 ? addChooser(AF::side("OrgName", 1), "BitBtn3", [this] { BitBtn3Click(); })
                            : addText(nullptr, QString(), AF::side("OrgName", 2), 255));
        // Both sides' debts read the same on the form: a refusal names the side as its group does.
        addMoney(form, QStringLiteral("Задолженность"), AF::side("Summ", n))
            ->setFieldName(QStringLiteral("Задолженность (%1)").arg(box->title()));
        addText(form, QStringLiteral("Основание"), AF::side("Doc", n), 1000);
        addText(form, QStringLiteral("Должность"), AF::side("Post", n), 255);
        addText(form, QStringLiteral("Сотрудник"), AF::side("Name", n), 255);
        sides->addWidget(box, 1);
    }
    body()->addLayout(sides);
    auto* bottom = new QFormLayout;
    addMoney(bottom, QStringLiteral("Сумма взаимозачета"), AF::Summ);
    body()->addLayout(bottom);
    body()->addStretch(1);
    // A starting size; LoadDoc restores the stored placement later.
    resize(760, 420);
}

TActCL::~TActCL() = default;

void TActCL::BitBtn3Click() {
    DocOrgChoice choice;
    if (!chooseOrg(m_model.header().fieldByName(AF::OrgId)->value(), choice))
        return;
    // applyOrg changes the model alone, so showFields must follow for the editors to show the
    // choice. A cancelled chooser has returned before this and changes nothing.
    m_model.applyOrg(choice);
    showFields();
}

void ShowActCL(QWidget* notify, const TDocPrintParams& params, ClientDataSet* header, ClientDataSet* lines) {
    ShowDocWindow<TActCL>(notify, params, header, lines);
}

#include "moc_TActCL.cpp"
