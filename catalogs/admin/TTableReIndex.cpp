#include "catalogs/admin/TTableReIndex.h"

#include "catalogs/admin/uFormApi_Admin.h"
#include "catalogs/base/CatalogWidgets.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "core/TPrgForm.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DialogService.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace ravel;

namespace {

const char* const Tables[][2] = {
    {"op_Oper2", "Операции"},
    {"op_OperWare", "Операции - перечень товаров"},
    {"PL_Goods", "Товары"},
    {"PL_ctg_Goods", "Категории товаров"},
    {"CA_Repr", "Представители"},
    {"CA_ContrAgent", "Контрагенты"},
    {"Acc_Acc", "Счета"},
    {"WH_WareHouse", "Склады"},
    {"MN_Manufact", "Производства"},
};

} // namespace

TTableReIndex::TTableReIndex(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TTableReIndex"));
    setWindowTitle(QStringLiteral("Переиндексация таблиц"));
    cds = new ClientDataSet(this);
    cds->addField(QStringLiteral("TableName"), FieldType::String, 255);
    cds->addField(QStringLiteral("ScanDensity"), FieldType::Float);
    cds->addField(QStringLiteral("Check"), FieldType::Boolean);
    cds->addField(QStringLiteral("TableDescr"), FieldType::String, 255);
    cds->createDataSet();
    grid = new DataGrid(this);
    grid->setReadOnly(true);
    grid->setDataSet(cds);
    grid->setColumns({CatalogColumn("Check", " "), CatalogColumn("TableDescr", "Таблица"),
                      CatalogColumn("ScanDensity", "Фрагментация (%)", "0.00")});
    connect(grid->view(), &QTableView::clicked, this,
            [this](const QModelIndex& index) { toggleMark(index.row(), index.column()); });
    auto* run = new QPushButton(QStringLiteral("Произвести переиндексацию"), this);
    run->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    connect(run, &QPushButton::clicked, this, [this] { ReIndex(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(run);
    buttons->addWidget(close);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
}

void TTableReIndex::FillTables() {
    for (const auto& t : Tables) {
        cds->append();
        cds->fieldByName(QStringLiteral("TableName"))->setValue(QString::fromLatin1(t[0]));
        cds->fieldByName(QStringLiteral("TableDescr"))->setValue(QString::fromUtf8(t[1]));
        cds->fieldByName(QStringLiteral("Check"))->setValue(false);
        cds->post();
    }
    CheckTables();
}

void TTableReIndex::CheckTables() {
    PrgFormCloser closer;
    const int n = cds->recordCount();
    for (int i = 0; i < n; ++i) {
        cds->setRecNo(i + 1);
        ShowPrgForm(this, i + 1, n, QStringLiteral("Проверка таблиц..."));
        cds->edit();
        try {
            const Value answer = DM->rsCA->call(names::method::SHOWCONTIG,
                                                {cds->fieldByName(QStringLiteral("TableName"))->value()});
            const double density = 1000000.0 - answer.toDouble();
            cds->fieldByName(QStringLiteral("ScanDensity"))->setValue(density);
            cds->fieldByName(QStringLiteral("Check"))->setValue(density > 0);
        } catch (...) {
            cds->post();
            throw;
        }
        cds->post();
    }
}

void TTableReIndex::ReIndex() {
    {
        PrgFormCloser closer;
        const int n = cds->recordCount();
        for (int i = 0; i < n; ++i) {
            cds->setRecNo(i + 1);
            ShowPrgForm(this, i + 1, n, QStringLiteral("Переиндексация таблиц..."));
            if (cds->fieldByName(QStringLiteral("Check"))->value().toBool())
                DM->rsCA->call(names::method::DBREINDEX,
                               {cds->fieldByName(QStringLiteral("TableName"))->value()});
        }
    }
    CheckTables();
    DialogService::show(MessageKind::Information, QString(),
                        QStringLiteral("Переиндексация таблиц завершена"), MessageButton::Ok);
}

void TTableReIndex::toggleMark(int row, int column) {
    if (column != 0 || cds->isEmpty())
        return;
    cds->setRecNo(row + 1);
    cds->edit();
    Field* f = cds->fieldByName(QStringLiteral("Check"));
    f->setValue(!f->value().toBool());
    cds->post();
}
