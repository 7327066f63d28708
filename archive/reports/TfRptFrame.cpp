/*
 * Lays out the report as choices on top, a list of users with their operation counts below, and an
 * archive grid under that. The frame does not decide when to read: its button only emits
 * rereadClicked, and the owning form calls back once the model is loaded or with parameters for
 * the archive. A change of the current user goes through ChooseUser to the archive grid, except
 * while FillUserList has m_filling set. The height of the user grid is kept in the settings store.
 */
#include "archive/reports/TfRptFrame.h"

#include "archive/frame/TfArc.h"
#include "archive/model/OperListModel.h"
#include "core/grid/GridServices.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/RegKeyPath.h"
#include "platform/data/Field.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace ravel;

namespace {
const QString ValGridHeight = QStringLiteral("RxDBGrid1Height");
}

TfRptFrame::TfRptFrame(OperListModel& model, const QString& settingsName, QWidget* parent)
    : QWidget(parent), m_model(model), m_settingsName(settingsName) {
    setObjectName(QStringLiteral("fRptFrame1"));
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel3"));
    auto* top = new QHBoxLayout(panel);
    top->setContentsMargins(2, 2, 2, 2);
    SpeedButton1 = new QPushButton(QStringLiteral("Перечитать"), panel);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    top->addWidget(SpeedButton1);
    fBsnSelector1 = new TfBsnSelector(panel);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    top->addWidget(fBsnSelector1, 1);
    top->addWidget(new QLabel(QStringLiteral("Дата с"), panel));
    dtFrom = new ravel::DateEdit(QDate::currentDate(), panel);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtFrom->setCalendarPopup(true);
    top->addWidget(dtFrom);
    top->addWidget(new QLabel(QStringLiteral("Дата по"), panel));
    dtTo = new ravel::DateEdit(QDate::currentDate(), panel);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    dtTo->setCalendarPopup(true);
    top->addWidget(dtTo);

    m_splitter = new QSplitter(Qt::Vertical, this);
    RxDBGrid1 = new DataGrid(m_splitter);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setReadOnly(true);
    RxDBGrid1->setAutoSort(false);
    RxDBGrid1->setDataSet(&m_model.cdsUser);
    DataGridColumn fio;
    fio.fieldName = QStringLiteral("FIO");
    fio.title = QStringLiteral("Сотрудник");
    fio.width = 250;
    DataGridColumn cnt;
    cnt.fieldName = QStringLiteral("Cnt");
    cnt.title = QStringLiteral("Всего операций");
    cnt.width = 100;
    RxDBGrid1->setColumns({fio, cnt});
    fArc1 = new TfArc(m_splitter);
    // Adding them in this order fixes the indexes: the user grid is 0 and the archive 1, so the
    // stretch below gives spare height to the archive.
    m_splitter->addWidget(RxDBGrid1);
    m_splitter->addWidget(fArc1);
    m_splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    layout->addWidget(m_splitter, 1);

    connect(SpeedButton1, &QPushButton::clicked, this, &TfRptFrame::rereadClicked);
    // Automatic sorting is off for this grid, so a title click sorts here, and the markers are
    // then set from the resulting index. A column without a field is ignored.
    connectGuarded(RxDBGrid1, &DataGrid::titleClicked, this, [this](int column, Qt::KeyboardModifiers) {
        if (Field* f = RxDBGrid1->columnField(column)) {
            SortByFieldClick(f);
            RxDBGrid1->sortMarkersFromIndex();
        }
    });
    connectGuarded(&m_model.cdsUser, &ClientDataSet::currentChanged, this, [this] {
        // Refilling the list can move the current row as well, and that must not choose users on
        // the way.
        if (m_filling)
            return;
        m_model.ChooseUser();
        fArc1->dsArcDataChange();
    });

    RegistryKey key(heightKey(), true);
    if (key.valueExists(ValGridHeight)) {
        const int height = static_cast<int>(key.readInteger(ValGridHeight));
        // A kept height of 200 gives 200 and 340; one of 500 would leave 40, which is raised to
        // 100 so the archive keeps some room. The splitter fits these to its real height.
        m_splitter->setSizes({height, qMax(100, 540 - height)});
    }
    fArc1->SetDataSet(&m_model.rows());
    fArc1->SetViewOnly();
}

TfRptFrame::~TfRptFrame() {
    try {
        // The grid is a child widget and still exists in this body, so its last height can be
        // read.
        RegistryKey key(heightKey(), true);
        key.writeInteger(ValGridHeight, RxDBGrid1->height());
        key.closeKey();
    } catch (...) {
        // A store that cannot be written loses the height, never the closing.
    }
}

Value TfRptFrame::business() const {
    return fBsnSelector1->GetID_Bsn();
}

void TfRptFrame::setBusiness(const Value& business) {
    fBsnSelector1->SetID_Bsn(business);
}

QDate TfRptFrame::dateFrom() const {
    return dtFrom->date();
}

QDate TfRptFrame::dateTo() const {
    return dtTo->date();
}

void TfRptFrame::focusBusiness() {
    fBsnSelector1->focusName();
}

void TfRptFrame::whileRereading(const std::function<void()>& body) {
    // The button stays disabled while the body runs. RereadClick nests this call, because Refresh,
    // which also runs on its own, makes it again.
    DisabledWidgets off({SpeedButton1});
    body();
}

void TfRptFrame::refreshArc(const TParamBlnc& params) {
    fArc1->SetParams(params);
    fArc1->Refresh(-1, false);
}

QString TfRptFrame::heightKey() const {
    // The form passes its class name whole, so this key differs from the form's own, which is
    // built from the name without its first letter.
    return RegKeyPath() + QLatin1Char('\\') + m_settingsName + QStringLiteral("\\TfRptFrame");
}

void TfRptFrame::FillUserList(bool chooseFirst) {
    m_filling = true;
    try {
        m_model.FillUserList();
    } catch (...) {
        // Without this reset a failed filling would leave the frame ignoring later changes of
        // user.
        m_filling = false;
        throw;
    }
    m_filling = false;
    if (chooseFirst)
        m_model.ChooseUser();
    else
        m_model.ShowAllUsers();
    // Filling the list cleared the rows' filter text; the strip's condition stands again over the user's.
    fArc1->reapplyFilterStrip();
    // The currentChanged handler was muted during the filling, so the archive frame is told of the
    // change here.
    fArc1->dsArcDataChange();
}

#include "moc_TfRptFrame.cpp"
