#include "documents/TFinalAct.h"

#include "core/TDM.h"
#include "documents/model/DocNames.h"
#include "platform/data/Field.h"
#include "platform/ui/DataGrid.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

using namespace ravel;

TFinalAct::TFinalAct(QWidget* notify) : TFieldDocForm(notify, m_model), m_model(*DM) {
    auto* top = new QFormLayout;
    addDate(top, QStringLiteral("Дата составления"), docfield::DocDate);
    addText(top, QStringLiteral("Номер"), docfield::DocNum, 50);
    addCurrencyAndRate(top, m_model);
    auto* parties = new QGroupBox(this);
    auto* form = new QFormLayout(parties);
    BitBtn3 = addChoice(form, QStringLiteral("Название"), pricedfield::OrgName, "BitBtn3");
    addText(form, QStringLiteral("Адрес"), pricedfield::Address, 255);
    addText(form, QStringLiteral("Заказчик"), pricedfield::Customer, 255);
    addText(form, QStringLiteral("Представитель заказчика"), QStringLiteral("CusPerson"), 255);
    addText(form, QStringLiteral("Представитель исполнителя"), QStringLiteral("performer"), 255);
    auto* head = new QHBoxLayout;
    head->addLayout(top);
    head->addWidget(parties, 1);
    body()->addLayout(head);
    connect(BitBtn3, &QPushButton::clicked, this, &TFinalAct::BitBtn3Click);

    const QString money = QStringLiteral("0.00");
    addLinesGrid({numbColumn(), lineColumn(QStringLiteral("WareName"), QStringLiteral("Наименование"), 260),
                  lineColumn(QStringLiteral("MesName"), QStringLiteral("Ед. изм"), 70),
                  lineColumn(pricedfield::Amount, QStringLiteral("Кол-во"), 70, QStringLiteral("#,##0.00")),
                  lineColumn(pricedfield::Price, QStringLiteral("Цена"), 80, money),
                  lineColumn(pricedfield::SummWare, QStringLiteral("Сумма"), 90, money, false, true),
                  lineColumn(pricedfield::VAT, QStringLiteral("НДС (%)"), 60, money, true),
                  lineColumn(pricedfield::VATVal, QStringLiteral("НДС (сумма)"), 80, money, true, true),
                  lineColumn(pricedfield::WoVAT, QStringLiteral("Без НДС"), 80, money, true, true)});
    resize(960, 640);
}

TFinalAct::~TFinalAct() = default;

void TFinalAct::BitBtn3Click() {
    DocOrgChoice choice;
    if (!chooseOrg(m_model.header().fieldByName(pricedfield::OrgId)->value(), choice))
        return;
    m_model.applyOrg(choice);
    showFields();
}

void ShowDocFinalAct(QWidget* notify, const TDocPrintParams& params, ClientDataSet* header,
                     ClientDataSet* lines) {
    ShowDocWindow<TFinalAct>(notify, params, header, lines);
}

#include "moc_TFinalAct.cpp"
