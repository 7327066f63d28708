/*
 * Builds the window of one kind of trade document: groups of header editors for the seller, the
 * buyer, the payment document and the signatures, with the grid of lines after them. The
 * constructor ties each editor and column to its data by field name, so a name changed here must
 * match the model's. ShowDocAF is the way in for callers.
 */
#include "documents/TAF.h"

#include "core/TDM.h"
#include "documents/model/DocNames.h"
#include "platform/ui/grid/DataGrid.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QVBoxLayout>

using namespace ravel;

// The base class is initialised before m_model, so its constructor receives a model that does not
// exist yet: it may keep the reference but must not use it.
TAF::TAF(QWidget* notify) : TTradeDocForm(notify, m_model), m_model(*DM) {
    // Made without a parent; the body takes ownership when the layout is added to it below.
    auto* grid = new QGridLayout;
    addHeadline(grid, true);

    QFormLayout* seller = groupForm(grid, AFTexts::GrpSeller, 1, 0);
    // The seller's name comes from a chooser, while the other fields of the group are plain text
    // editors.
    seller->addRow(QStringLiteral("Продавец"), addOrgChooser(tradefield::OrgName));
    addText(seller, QStringLiteral("Адрес"), QStringLiteral("Address"), 255);
    addText(seller, QStringLiteral("ИНН"), QStringLiteral("INN"), 12);
    addText(seller, QStringLiteral("КПП"), QStringLiteral("KPP"), 10);
    addText(seller, QStringLiteral("Грузоотправитель"), affield::SenderName, 255);
    addText(seller, QStringLiteral("Адрес"), QStringLiteral("Sender_Address2"), 255);
    addText(seller, QStringLiteral("Индивидуальный предприниматель"), QStringLiteral("PBUL"), 255);

    QFormLayout* buyer = groupForm(grid, AFTexts::GrpBuyer, 1, 1);
    addText(buyer, QStringLiteral("Покупатель"), affield::BayerName, 255);
    addText(buyer, QStringLiteral("Адрес"), QStringLiteral("Bayer_Address"), 255);
    addText(buyer, QStringLiteral("ИНН"), QStringLiteral("Bayer_INN"), 12);
    addText(buyer, QStringLiteral("КПП"), QStringLiteral("Bayer_KPP"), 10);
    addText(buyer, QStringLiteral("Грузополучатель"), tradefield::RCName, 255);
    addText(buyer, QStringLiteral("Адрес"), QStringLiteral("RC_Address2"), 255);

    // Qt's default tab order follows the creation of the widgets, not their place in the grid, so
    // moving these blocks may change how the keyboard walks the window.
    QFormLayout* payDoc = groupForm(grid, AFTexts::GrpPayDoc, 0, 1);
    // The number the server keeps goes in a record of 50 characters: no more are taken.
    addText(payDoc, QStringLiteral("Документ №"), affield::ExtDocNum, affield::ExtDocNumSize);
    addDate(payDoc, QStringLiteral("Дата"), affield::ExtDocDate);
    QFormLayout* signs = groupForm(grid, QString(), 0, 2);
    addText(signs, QStringLiteral("Руководитель предприятия"), QStringLiteral("Chif"), 255);
    addText(signs, QStringLiteral("Главный бухгалтер"), QStringLiteral("Buh"), 255);
    body()->addLayout(grid);

    const QString money = moneyFormat();
    // Arguments are positional: a column without a number format passes {} so that the flag after
    // it lands in its own place. Amount and price take the unit format, the sums and the VAT rate
    // the money format. Columns with the same text before the bar in their headings stand side by
    // side.
    addLinesGrid(
        {numberColumn(), column("WareName", QStringLiteral("Наименование"), 220),
         column("MesName", QStringLiteral("Единица измерения|Полное название"), 90),
         column("MesName_Code", QStringLiteral("Единица измерения|Код"), 50, {}, true),
         column("MesName_calc", QStringLiteral("Единица измерения|Условное обозначение"), 70, {}, true),
         column("Amount", QStringLiteral("Кол-во"), 70, unitFormat()),
         column("Price", QStringLiteral("Цена"), 80, unitFormat()),
         column("woVAT", QStringLiteral("Без НДС"), 80, money, true, true),
         column("VAT", QStringLiteral("НДС (%)"), 60, money, true),
         column("VatVal", QStringLiteral("НДС (сумма)"), 80, money, true, true),
         column("SummWare", QStringLiteral("Сумма"), 90, money, false, true),
         column("Country", QStringLiteral("Страна|Полное название"), 110),
         column("Country_calc", QStringLiteral("Страна|Название"), 80, {}, true),
         column("Country_code", QStringLiteral("Страна|Код"), 50, {}, true),
         column("GTD", QStringLiteral("Номер ГТД"), 120)});
    resize(1000, 720);
}

TAF::~TAF() = default;

void ShowDocAF(QWidget* notify, const TDocPrintParams& params, ClientDataSet* header, ClientDataSet* lines) {
    // The constructor takes only notify, so the parameters and both data sets go through
    // ShowDocWindow.
    ShowDocWindow<TAF>(notify, params, header, lines);
}

#include "moc_TAF.cpp"
