/*
 * Arranges the invoice window: the headline and the parties come from shared helpers, and two
 * further groups hold the basis and the signatures. All of them go into one grid layout, with the
 * ware lines below. Each editor is tied to a header field by name, so the base classes move the
 * values and no override is needed here. ShowDocInv opens the window on a record.
 */
#include "documents/TInv.h"

#include "core/TDM.h"
#include "documents/model/DocNames.h"
#include "platform/ui/grid/DataGrid.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QVBoxLayout>

using namespace ravel;

// The base receives m_model before it is constructed, so it may only keep the reference.
TInv::TInv(QWidget* notify) : TTradeDocForm(notify, m_model), m_model(*DM) {
    auto* grid = new QGridLayout;
    addHeadline(grid, true);
    QFormLayout* sender = addConsignor(grid, TradeTexts::GrpSender);
    addText(sender, QStringLiteral("ОКПД"), QStringLiteral("OKPD"), 20);
    addText(sender, QStringLiteral("Подразделение"), QStringLiteral("Dept"), 255);
    addConsigneeAndPayer(grid);

    // This group and the next take cells (0, 1) and (0, 2) explicitly, in the same grid the
    // helpers fill. A change to the helpers' placement has to leave both cells free.
    QFormLayout* basis = groupForm(grid, QString(), 0, 1);
    addText(basis, QStringLiteral("Основание"), QStringLiteral("Base"), 255);
    addDate(basis, QStringLiteral("Дата"), QStringLiteral("Base_Date"));
    addText(basis, QStringLiteral("Номер"), QStringLiteral("Base_Num"), 20);
    addText(basis, QStringLiteral("Отпуск разрешил"), QStringLiteral("Chif_FIO"), 255);
    addText(basis, QStringLiteral("Должность"), QStringLiteral("Chif_Post"), 255);
    QFormLayout* signs = groupForm(grid, QString(), 0, 2);
    addText(signs, QStringLiteral("Главный бухгалтер"), QStringLiteral("Buh"), 255);
    addText(signs, QStringLiteral("Отпустил"), QStringLiteral("Puter_Name"), 255);
    // "Должность" and "Дата" caption editors in both groups. What keeps them apart is the field:
    // Chif_Post and Base_Date there, Puter_post and Puter_Date here.
    addText(signs, QStringLiteral("Должность"), QStringLiteral("Puter_post"), 255);
    addDate(signs, QStringLiteral("Дата"), QStringLiteral("Puter_Date"));
    body()->addLayout(grid);

    const QString money = moneyFormat();
    // Columns that belong together stand side by side and repeat the text before the bar, as
    // "НДС|ставка (%)" and "НДС|сумма" do, so keep the prefixes identical and the order intact.
    // The VAT columns and the sum without VAT are read-only; the line's sum stays editable and is
    // totalled.
    addLinesGrid({numberColumn(), column("WareName", QStringLiteral("Наименование"), 220),
                  column("MesName", QStringLiteral("Ед. изм|Наименование"), 70),
                  column("MesCode", QStringLiteral("Ед. изм|Код по ОКЕИ"), 60),
                  column("PackType", QStringLiteral("Вид упаковки"), 70),
                  column("AmountInPalace", QStringLiteral("Количество|в одном месте"), 70),
                  column("PalaceCount", QStringLiteral("Количество|мест. штук"), 70),
                  column("Brutto", QStringLiteral("Масса брутто"), 70),
                  column("Amount", QStringLiteral("Кол-во"), 70, unitFormat()),
                  column("Price", QStringLiteral("Цена"), 80, unitFormat()),
                  column("VAT", QStringLiteral("НДС|ставка (%)"), 60, money, true),
                  column("VATVal", QStringLiteral("НДС|сумма"), 80, money, true, true),
                  column("woVAT", QStringLiteral("Без НДС"), 80, money, true, true),
                  column("SummWare", QStringLiteral("Сумма"), 90, money, false, true)});
    resize(1000, 760);
}

TInv::~TInv() = default;

void ShowDocInv(QWidget* notify, const TDocPrintParams& params, ClientDataSet* header, ClientDataSet* lines) {
    ShowDocWindow<TInv>(notify, params, header, lines);
}

#include "moc_TInv.cpp"
