/*
 * Lays out the consignment note's window from the trade form's shared builders and opens it for a
 * record. The constructor fills a grid of three columns: the headline and two groups of signatures
 * in row 0, the consignor, receiver and payer in row 1, and puts the ware lines after it. Choosing
 * an organisation or bank and refreshing the editors stay with the base class, which works on the
 * same model through a reference.
 */
#include "documents/TWBill.h"

#include "core/TDM.h"
#include "documents/model/DocNames.h"
#include "platform/ui/grid/DataGrid.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QVBoxLayout>

using namespace ravel;

// The base gets m_model before it is constructed, because members are initialised after base
// classes; the base may keep the reference but not use it yet. DM is dereferenced here, so it must
// be set before a window is made.
TWBill::TWBill(QWidget* notify) : TTradeDocForm(notify, m_model), m_model(*DM) {
    setWindowTitle(WBillTexts::Caption);
    auto* grid = new QGridLayout;
    // Without the rate box the base's cbVAT stays null and its fillRates() returns at once.
    addHeadline(grid, false);
    addConsignor(grid, TradeTexts::GrpSender);
    addConsigneeAndPayer(grid);

    QFormLayout* signs = groupForm(grid, QString(), 0, 1);
    addText(signs, QStringLiteral("Главный бухгалтер"), QStringLiteral("Buh"), 255);
    addText(signs, QStringLiteral("Отпуск разрешил"), QStringLiteral("Checker_Name"), 255);
    addText(signs, QStringLiteral("Должность"), QStringLiteral("Checker_post"), 255);
    QFormLayout* release = groupForm(grid, QString(), 0, 2);
    addText(release, QStringLiteral("Отпустил"), QStringLiteral("Puter_Name"), 255);
    addText(release, QStringLiteral("Должность"), QStringLiteral("Puter_post"), 255);
    body()->addLayout(grid);

    // The lines' rates stay out of sight: they only gross up a new note's sums and print.
    DataGridColumn vat = column("VAT", QStringLiteral("НДС"), 50, {}, true);
    vat.visible = false;
    addLinesGrid({numberColumn(), column("Code", QStringLiteral("Код продукции"), 80),
                  column("PRCNum", QStringLiteral("Номер прейскуранта"), 80),
                  column("Articul", QStringLiteral("Артикул"), 80),
                  column("Amount", QStringLiteral("Кол-во"), 70, unitFormat()),
                  column("Price", QStringLiteral("Цена"), 80, unitFormat()),
                  column("WareName", QStringLiteral("Наименование"), 200),
                  column("MesName", QStringLiteral("Ед. изм"), 60),
                  column("PackType", QStringLiteral("Вид упаковки"), 80),
                  column("PalaceCount", QStringLiteral("Кол-во мест"), 70, {}, false, true),
                  column("Brutto", QStringLiteral("Масса (т.)"), 70, {}, false, true),
                  column("SummWare", QStringLiteral("Сумма"), 90, moneyFormat(), false, true),
                  column("CardNum", QStringLiteral("Номер по складской картотеке"), 100), vat});
    resize(1000, 720);
}

TWBill::~TWBill() = default;

void ShowDocWBill(QWidget* notify, const TDocPrintParams& params, ClientDataSet* header,
                  ClientDataSet* lines) {
    ShowDocWindow<TWBill>(notify, params, header, lines);
}

#include "moc_TWBill.cpp"
