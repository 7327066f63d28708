/*
 * Lays out the bill's window: the headline rows, a group with the recipient on the left and the
 * customer, payer and signatures on the right, and the ware grid below. Loading, checking, saving
 * and the line actions all come from the base classes, so this code only decides which header and
 * line fields are shown and where. ShowDocDAcc hands the class to the shared opener.
 */
#include "documents/TDAcc.h"

#include "core/TDM.h"
#include "documents/model/DocNames.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

using namespace ravel;

// The grid is attached to m_model.lines(), so addLinesGrid has to run in this body, where the
// member already exists, and not from a base constructor.
TDAcc::TDAcc(QWidget* notify) : TTradeDocForm(notify, m_model), m_model(*DM) {
    QFormLayout* top = headlineForm(true);
    auto* parties = new QGroupBox(this);
    auto* grid = new QHBoxLayout(parties);
    auto* org = new QFormLayout;
    org->addRow(QStringLiteral("Название"), addOrgChooser(tradefield::OrgName));
    addText(org, QStringLiteral("Адрес"), servicefield::Address, 255);
    addText(org, QStringLiteral("ИНН"), daccfield::INN, 12);
    addText(org, QStringLiteral("КПП"), daccfield::KPP, 10);
    org->addRow(QStringLiteral("Банк получателя"), addBankChooser(QStringLiteral("Bank")));
    addText(org, QStringLiteral("БИК"), daccfield::BIK, 9);
    addText(org, QStringLiteral("Рас. счет №"), QStringLiteral("Acc1"), 255);
    addText(org, QStringLiteral("Корр. счет №"), QStringLiteral("Acc2"), 255);
    auto* sides = new QFormLayout;
    addText(sides, QStringLiteral("Заказчик"), servicefield::Customer, 255);
    addText(sides, QStringLiteral("Плательщик"), daccfield::Payer, 255);
    addText(sides, QStringLiteral("Руководитель предприятия"), QStringLiteral("Chif"), 255);
    addText(sides, QStringLiteral("Главный бухгалтер"), QStringLiteral("Buh"), 255);
    grid->addLayout(org, 1);
    grid->addLayout(sides, 1);
    // The body stacks its parts in the order they are added: headline, parties, then the tool bar
    // and grid from addLinesGrid.
    body()->addLayout(top);
    body()->addWidget(parties);

    const QString money = moneyFormat();
    // Column order matters: after adding a ware TDocForm::addWare moves to column 2, counted from
    // zero, which is MesName here. A column put before it changes where typing starts.
    addLinesGrid({numberColumn(), column("WareName", QStringLiteral("Наименование"), 260),
                  column("MesName", QStringLiteral("Ед. изм"), 70),
                  column("Amount", QStringLiteral("Кол-во"), 70, unitFormat()),
                  column("Price", QStringLiteral("Цена (с НДС)"), 80, unitFormat()),
                  column("VAT", QStringLiteral("НДС|ставка (%)"), 60, money, true),
                  column("VATVal", QStringLiteral("НДС|Сумма"), 80, money, true, true),
                  column("woVAT", QStringLiteral("Без НДС"), 80, money, true, true),
                  column("SummWare", QStringLiteral("Сумма"), 90, money, false, true)});
    resize(980, 700);
}

TDAcc::~TDAcc() = default;

void ShowDocDAcc(QWidget* notify, const TDocPrintParams& params, ClientDataSet* header,
                 ClientDataSet* lines) {
    ShowDocWindow<TDAcc>(notify, params, header, lines);
}

#include "moc_TDAcc.cpp"
