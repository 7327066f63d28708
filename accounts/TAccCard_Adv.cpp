#include "accounts/TAccCard_Adv.h"

#include "catalogs/admin/TfObjList.h"
#include "core/ExcelExport.h"
#include "core/FormPlacement.h"
#include "core/TDM.h"
#include "core/TfBsnSelector.h"
#include "core/model/RegKeyPath.h"
#include "platform/data/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {

constexpr int AdvCardCols = 9;
constexpr int AdvCardFixedRows = 2;
constexpr int AdvCardFitRows = 2000;

} // namespace

TAccCard_Adv::TAccCard_Adv(QWidget* parent) : QWidget(parent, Qt::Window), m_model(*DM) {
    setObjectName(QStringLiteral("AccCard_Adv"));
    setWindowTitle(QStringLiteral("Движение по счетам"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    acccard::addToolBar(*this, *layout, m_actions.aPreview, m_actions.aPrint, m_actions.aProp,
                        m_actions.aExport);
    fBsnSelector1 = acccard::addBusinessRow(*this, *layout);

    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Дата с"), this));
    dtFrom = acccard::newDatePicker(*this, QStringLiteral("dtFrom"));
    dates->addWidget(dtFrom);
    dates->addWidget(new QLabel(QStringLiteral("Дата по"), this));
    dtTo = acccard::newDatePicker(*this, QStringLiteral("dtTo"));
    dates->addWidget(dtTo);
    BitBtn2 = acccard::newRefreshButton(*this);
    dates->addWidget(BitBtn2);
    dates->addStretch(1);
    layout->addLayout(dates);

    resize(926, 600);
    acccard::addListAndGrid(*this, *layout, fObjList1, sgCard, ClassKeyPath());
    acccard::addBottomRow(*this, *layout, Edit1, btnClose);
    m_actions.aGridExport = new QAction(QStringLiteral("Экспорт в Excel"), sgCard);
    sgCard->addAction(m_actions.aGridExport);
    sgCard->setContextMenuPolicy(Qt::ActionsContextMenu);

    FillGrid();
    // The chooser starts on the user's only business by itself.
    const QDate today = QDate::currentDate();
    dtFrom->setDate(today.addDays(-7));
    dtTo->setDate(today);

    connect(fBsnSelector1, &TfBsnSelector::businessChanged, this, &TAccCard_Adv::BusinessChanged);
    connect(BitBtn2, &QToolButton::clicked, this, &TAccCard_Adv::RefreshClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_actions.aProp, &QAction::triggered, this, &TAccCard_Adv::OpenOperation);
    connect(m_actions.aExport, &QAction::triggered, this,
            [this] { ExportAdvGridToExcel(*sgCard, m_model.printTitle(), QStringLiteral("0.##")); });
    connect(m_actions.aGridExport, &QAction::triggered, this,
            [this] { ExportAdvGridToExcel(*sgCard, windowTitle(), QStringLiteral("0.##")); });
    connect(m_actions.aPreview, &QAction::triggered, this,
            [this] { acccard::preview(*sgCard, this, m_model.printTitle()); });
    connect(m_actions.aPrint, &QAction::triggered, this,
            [this] { acccard::print(*sgCard, this, m_model.printTitle()); });
    connect(sgCard, &StringGrid::cellClicked, this,
            [this](int, int row) { m_actions.aProp->setEnabled(operationOfRow(row) != nullptr); });
    connect(sgCard, &StringGrid::cellDoubleClicked, this, [this](int, int row) {
        if (row >= AdvCardFixedRows)
            OpenOperation();
    });
    connect(sgCard->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TAccCard_Adv::UpdateSum);
    LoadFormPlacement(this, KeyPath());
}

TAccCard_Adv::~TAccCard_Adv() {
    try {
        acccard::saveListHeight(*fObjList1, ClassKeyPath());
        fObjList1->SaveList();
        SaveFormPlacement(this, KeyPath());
    } catch (const std::exception&) {
        // The window closes whether or not its settings could be kept.
    }
}

QString TAccCard_Adv::KeyPath() {
    return RegKeyPath() + QStringLiteral("\\AccCard_Adv");
}

QString TAccCard_Adv::ClassKeyPath() {
    return RegKeyPath() + QStringLiteral("\\TAccCard_Adv");
}

void TAccCard_Adv::Load(const TParamBlnc& params) {
    {
        const QScopedValueRollback<bool> applying(m_applying, true);
        fBsnSelector1->SetID_Bsn(params.id_business);
    }
    acccard::initAccountList(*fObjList1, fBsnSelector1->GetID_Bsn());
    fObjList1->FillFromParamBlnc(params);
    if (fObjList1->Count() == 0)
        fObjList1->RestoreList();
    Refresh();
}

void TAccCard_Adv::Refresh() {
    WaitCursor wait;
    DisabledWidgets disabled({this});
    ACardAdvParams p;
    p.list = acccard::accountListOf(*fObjList1, *fBsnSelector1);
    p.dateFrom = dtFrom->date();
    p.dateTo = dtTo->date();
    m_model.load(p);
    m_actions.aProp->setEnabled(m_model.hasResult() && !m_model.rows().isEmpty());
    FillGrid();
}

void TAccCard_Adv::RefreshClick() {
    if (!acccard::checkAccountListed(*fObjList1, this))
        return;
    try {
        Refresh();
    } catch (const std::exception& e) {
        DialogService::showException(QString::fromUtf8(e.what()), this);
    }
}

void TAccCard_Adv::BusinessChanged() {
    if (m_applying)
        return;
    const Value business = fBsnSelector1->GetID_Bsn();
    if (acccard::sameBusiness(business, fObjList1->business()))
        return;
    FillGrid();
    // The former business's list is kept before the list turns to the new one.
    fObjList1->SaveList();
    acccard::initAccountList(*fObjList1, business);
    fObjList1->RestoreList();
}

void TAccCard_Adv::SetCell(int col, int row, int style, const QString& text) {
    acccard::setCell(*sgCard, col, row, style, text);
}

const TAccCardOperDate* TAccCard_Adv::operationOfRow(int row) const {
    return acccard::operationOf(m_opers, row);
}

void TAccCard_Adv::FillGrid() {
    using namespace acccard;
    sgCard->clearRowGroups();
    sgCard->clearMerges();
    sgCard->setRowCount(0);
    sgCard->setFixedRows(0);
    sgCard->setFixedCols(0);
    ClientDataSet& rows = m_model.rows();
    const bool any = m_model.hasResult() && !rows.isEmpty();
    sgCard->setColCount(AdvCardCols);
    sgCard->setRowCount(any ? rows.recordCount() + AdvCardFixedRows : 4);
    sgCard->setFixedRows(AdvCardFixedRows);
    sgCard->setFixedCols(1);
    sgCard->setDefaultRowHeight(21);
    m_opers.fill(TAccCardOperDate{}, sgCard->rowCount());

    SetCell(0, 0, StyleHeader, QString());
    sgCard->mergeCells(0, 0, 1, AdvCardFixedRows);
    const QStringList whole{QStringLiteral("Номер"), QStringLiteral("Счет"),
                            QStringLiteral("В учетной валюте")};
    for (int c = 0; c < whole.size(); ++c) {
        SetCell(1 + c, 0, StyleHeader, whole[c]);
        sgCard->mergeCells(1 + c, 0, 1, AdvCardFixedRows);
    }
    SetCell(4, 0, StyleHeader, QStringLiteral("Расход"));
    sgCard->mergeCells(4, 0, 2, 1);
    SetCell(6, 0, StyleHeader, QStringLiteral("Итого"));
    sgCard->mergeCells(6, 0, 1, AdvCardFixedRows);
    SetCell(7, 0, StyleHeader, QStringLiteral("Приход"));
    sgCard->mergeCells(7, 0, 2, 1);
    for (int side : {4, 7}) {
        SetCell(side, 1, StyleHeader, QStringLiteral("Сумма"));
        SetCell(side + 1, 1, StyleHeader, QStringLiteral("Валюта"));
    }

    if (m_model.hasResult()) {
        Field* fId = rows.findField(QStringLiteral("id_Oper"));
        Field* fVid = rows.findField(QStringLiteral("OperVid"));
        Field* fMirr = rows.findField(QStringLiteral("is_Mirr"));
        int row = AdvCardFixedRows;
        for (rows.first(); !rows.eof(); rows.next(), ++row) {
            if (m_model.isTextRow()) {
                SetCell(1, row, StyleText, m_model.textOfRow());
                sgCard->mergeCells(1, row, AdvCardCols - 1, 1);
                continue;
            }
            TAccCardOperDate& op = m_opers[row];
            op.id_Oper = fId ? fId->asInteger() : -1;
            op.OperVid = fVid ? static_cast<int>(fVid->asInteger()) : 0;
            op.is_Mirr = fMirr && fMirr->asBoolean();
            const QStringList cells = m_model.operationCells();
            for (int i = 0; i < cells.size(); ++i)
                SetCell(1 + i, row, 1 + i == 6 ? StyleStrong : StyleValue, cells[i]);
        }
        rows.first();
    }
    acccard::fitColumns(*sgCard, AdvCardFitRows, 1, AdvCardCols - 1);
    sgCard->setColWidth(0, 8);
}

void TAccCard_Adv::OpenOperation() {
    if (const TAccCardOperDate* op = operationOfRow(sgCard->currentRow()))
        acccard::openOperation(this, *op, false);
}

void TAccCard_Adv::UpdateSum() {
    acccard::updateSum(*sgCard, *Edit1);
}

void ShowAccCard_Adv(const TParamBlnc& params) {
    acccard::show<TAccCard_Adv>(params);
}

#include "moc_TAccCard_Adv.cpp"
