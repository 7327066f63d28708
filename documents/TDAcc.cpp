#include "documents/TDAcc.h"

#include "core/TDM.h"
#include "documents/model/DocNames.h"
#include "platform/data/Field.h"
#include "platform/ui/DataGrid.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

using namespace ravel;

TDAcc::TDAcc(QWidget* notify) : TFieldDocForm(notify, m_model), m_model(*DM) {
    auto* top = new QFormLayout;
    addDate(top, QStringLiteral("Дата составления"), docfield::DocDate);
    addText(top, QStringLiteral("Номер"), docfield::DocNum, 50);
    addCurrencyAndRate(top, m_model);
    auto* parties = new QGroupBox(this);
    auto* grid = new QHBoxLayout(parties);
    auto* org = new QFormLayout;
    BitBtn3 = addChoice(org, QStringLiteral("Название"), pricedfield::OrgName, "BitBtn3");
    addText(org, QStringLiteral("Адрес"), pricedfield::Address, 255);
    addText(org, QStringLiteral("ИНН"), daccfield::INN, 12);
    addText(org, QStringLiteral("КПП"), daccfield::KPP, 10);
    BitBtn1 = addChoice(org, QStringLiteral("Банк получателя"), QStringLiteral("Bank"), "BitBtn1");
    addText(org, QStringLiteral("БИК"), daccfield::BIK, 9);
    addText(org, QStringLiteral("Рас. счет №"), QStringLiteral("Acc1"), 255);
    addText(org, QStringLiteral("Корр. счет №"), QStringLiteral("Acc2"), 255);
    auto* sides = new QFormLayout;
    addText(sides, QStringLiteral("Заказчик"), pricedfield::Customer, 255);
    addText(sides, QStringLiteral("Плательщик"), daccfield::Payer, 255);
    addText(sides, QStringLiteral("Руководитель предприятия"), QStringLiteral("Chif"), 255);
    addText(sides, QStringLiteral("Главный бухгалтер"), QStringLiteral("Buh"), 255);
    grid->addLayout(org, 1);
    grid->addLayout(sides, 1);
    body()->addLayout(top);
    body()->addWidget(parties);
    connect(BitBtn3, &QPushButton::clicked, this, &TDAcc::BitBtn3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TDAcc::BitBtn1Click);

    const QString money = QStringLiteral("0.00");
    addLinesGrid({numbColumn(), lineColumn(QStringLiteral("WareName"), QStringLiteral("Наименование"), 260),
                  lineColumn(QStringLiteral("MesName"), QStringLiteral("Ед. изм"), 70),
                  lineColumn(pricedfield::Amount, QStringLiteral("Кол-во"), 70, QStringLiteral("#,##0.00")),
                  lineColumn(pricedfield::Price, QStringLiteral("Цена (с НДС)"), 80, money),
                  lineColumn(pricedfield::VAT, QStringLiteral("НДС|ставка (%)"), 60, money, true),
                  lineColumn(pricedfield::VATVal, QStringLiteral("НДС|Cумма"), 80, money, true, true),
                  lineColumn(pricedfield::WoVAT, QStringLiteral("Без НДС"), 80, money, true, true),
                  lineColumn(pricedfield::SummWare, QStringLiteral("Сумма"), 90, money, false, true)});
    resize(980, 700);
}

TDAcc::~TDAcc() = default;

void TDAcc::BitBtn3Click() {
    DocOrgChoice choice;
    if (!chooseOrg(m_model.header().fieldByName(pricedfield::OrgId)->value(), choice))
        return;
    m_model.applyOrg(choice);
    showFields();
}

void TDAcc::BitBtn1Click() {
    DocOrgBankChoice bank;
    if (!chooseBank(m_model.header().fieldByName(pricedfield::OrgId)->value(), bank))
        return;
    m_model.applyBank(bank);
    showFields();
}

void ShowDocDAcc(QWidget* notify, const TDocPrintParams& params, ClientDataSet* header,
                 ClientDataSet* lines) {
    ShowDocWindow<TDAcc>(notify, params, header, lines);
}

#include "moc_TDAcc.cpp"
