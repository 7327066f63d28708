/*
 * Lays out the act of completion and leaves loading and storing to its base classes. The text
 * editors are registered under their header fields, so they are shown and stored without code
 * here; the grid is bound to line fields by name. ShowDocFinalAct opens the window on a record.
 */
#include "documents/TFinalAct.h"

#include "core/TDM.h"
#include "documents/model/DocNames.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

using namespace ravel;

// m_model is constructed after the base, which therefore may only keep the reference. The body
// runs when both exist.
TFinalAct::TFinalAct(QWidget* notify) : TTradeDocForm(notify, m_model), m_model(*DM) {
    QFormLayout* top = headlineForm(true);
    auto* parties = new QGroupBox(this);
    auto* form = new QFormLayout(parties);
    form->addRow(QStringLiteral("Название"), addOrgChooser(tradefield::OrgName));
    addText(form, QStringLiteral("Адрес"), servicefield::Address, 255);
    addText(form, QStringLiteral("Заказчик"), servicefield::Customer, 255);
    addText(form, QStringLiteral("Представитель заказчика"), QStringLiteral("CusPerson"), 255);
    addText(form, QStringLiteral("Представитель исполнителя"), QStringLiteral("performer"), 255);
    auto* head = new QHBoxLayout;
    head->addLayout(top);
    // The stretch of 1 gives spare width to the parties box, whose texts run to 255 characters,
    // while the headline keeps its natural width.
    head->addWidget(parties, 1);
    body()->addLayout(head);

    const QString money = moneyFormat();
    // The last two flags of a column are read-only and footer total. The VAT rate is read-only
    // without a total, as adding percentages means nothing; the VAT amount and the sum without VAT
    // are read-only but totalled, and the line's sum is both editable and totalled.
    addLinesGrid({numberColumn(), column("WareName", QStringLiteral("Наименование"), 260),
                  column("MesName", QStringLiteral("Ед. изм"), 70),
                  column("Amount", QStringLiteral("Кол-во"), 70, unitFormat()),
                  column("Price", QStringLiteral("Цена"), 80, unitFormat()),
                  column("SummWare", QStringLiteral("Сумма"), 90, money, false, true),
                  column("VAT", QStringLiteral("НДС (%)"), 60, money, true),
                  column("VATVal", QStringLiteral("НДС (сумма)"), 80, money, true, true),
                  column("woVAT", QStringLiteral("Без НДС"), 80, money, true, true)});
    resize(960, 640);
}

TFinalAct::~TFinalAct() = default;

void ShowDocFinalAct(QWidget* notify, const TDocPrintParams& params, ClientDataSet* header,
                     ClientDataSet* lines) {
    ShowDocWindow<TFinalAct>(notify, params, header, lines);
}

#include "moc_TFinalAct.cpp"
