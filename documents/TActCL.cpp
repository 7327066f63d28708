#include "documents/TActCL.h"

#include "core/TDM.h"
#include "documents/model/DocNames.h"
#include "platform/data/Field.h"
#include "platform/ui/GuardedSlot.h"

#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace ravel;
namespace AF = actclfield;

TActCL::TActCL(QWidget* notify) : TFieldDocForm(notify, m_model), m_model(*DM) {
    auto* top = new QFormLayout;
    addDate(top, QStringLiteral("Дата составления"), docfield::DocDate);
    addText(top, QStringLiteral("Номер"), docfield::DocNum, 50);
    addCurrency(top, QStringLiteral("Валюта"), m_model.currencies())->setMaxVisibleItems(8);
    body()->addLayout(top);
    auto* sides = new QHBoxLayout;
    for (int n : {1, 2}) {
        auto* box =
            new QGroupBox(n == 1 ? QStringLiteral("Организация") : QStringLiteral("Контрагент"), this);
        auto* form = new QFormLayout(box);
        QLineEdit* name = addText(nullptr, QString(), AF::side("OrgName", n), 255);
        if (n == 1) {
            BitBtn3 = new QPushButton(QStringLiteral("..."), this);
            BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
            QFont bold = BitBtn3->font();
            bold.setBold(true);
            BitBtn3->setFont(bold);
            auto* row = new QHBoxLayout;
            row->addWidget(name, 1);
            row->addWidget(BitBtn3);
            form->addRow(QStringLiteral("Название"), row);
        } else {
            form->addRow(QStringLiteral("Название"), name);
        }
        addMoney(form, QStringLiteral("Задолженность"), AF::side("Summ", n));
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
    connectGuarded(BitBtn3, &QPushButton::clicked, this, &TActCL::BitBtn3Click);
    resize(760, 420);
}

TActCL::~TActCL() = default;

void TActCL::BitBtn3Click() {
    DocOrgChoice choice;
    if (!chooseOrg(m_model.header().fieldByName(AF::OrgId)->value(), choice))
        return;
    m_model.applyOrg(choice);
    showFields();
}

void ShowActCL(QWidget* notify, const TDocPrintParams& params, ClientDataSet* header, ClientDataSet* lines) {
    ShowDocWindow<TActCL>(notify, params, header, lines);
}

#include "moc_TActCL.cpp"
