/*
 * Lets the user pick one currency from a combo box, with a modal grid for currencies the box does
 * not list. SetBusiness fills the box, and each currency line carries the address of a TCurObj
 * owned by m_objects; the choosing line and the dashed separator carry none. The getters read the
 * object behind the current line, so a line without one counts as no choice. A currency confirmed
 * in the grid, or passed to SetCurID and found by the model, gets a line of its own if the box
 * lacks it.
 */
#include "catalogs/currencies/TfCurSelector.h"

#include "catalogs/currencies/model/CrnTexts.h"
#include "core/TDM.h"
#include "core/grid/GridServices.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {

constexpr int MaxLines = 20;

} // namespace

TfCurSelector::TfCurSelector(QWidget* parent) : QWidget(parent), m_model(*DM) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lblCur = new QLabel(QStringLiteral("Валюта"), this);
    lblCur->setObjectName(QStringLiteral("lblCur"));
    cbCur = new QComboBox(this);
    cbCur->setObjectName(QStringLiteral("cbCur"));
    cbCur->setEditable(false);
    // Whoever focuses or paints the chooser reaches its list.
    setFocusProxy(cbCur);
    layout->addWidget(lblCur);
    layout->addWidget(cbCur, 1);
    m_model.bind(m_cdsCur);
    cbCur->installEventFilter(this);
    // activated fires only for the user's own choice, even of the line already current. So
    // setCurrentIndex from code never opens the dialog, and the user can pick the choosing line
    // again after cancelling.
    connectGuarded(cbCur, &QComboBox::activated, this, [this] { cbCurChange(); });
    // Index changes made by code are passed on too, except during SetBusiness, which blocks them.
    // Listeners must expect an empty GetCurID, as after Escape.
    connect(cbCur, &QComboBox::currentIndexChanged, this, &TfCurSelector::currencyChanged);
}

TfCurSelector::~TfCurSelector() = default;

// Index -1, the choosing line and the separator all give nullptr: a line added without data
// converts to a null pointer.
const TCurObj* TfCurSelector::objectAt(int index) const {
    if (index < 0 || index >= cbCur->count())
        return nullptr;
    return static_cast<const TCurObj*>(cbCur->itemData(index).value<const void*>());
}

// Appends without clearing, which lets SetBusiness call it twice. m_shortNames must already be
// set, as it decides the field the captions come from.
void TfCurSelector::addRows(ClientDataSet& ds) {
    for (ds.first(); !ds.eof(); ds.next()) {
        auto obj = std::make_unique<TCurObj>(
            ds.fieldByName(QStringLiteral("Id_Currency"))->value(),
            ds.fieldByName(m_shortNames ? QStringLiteral("ShortName") : QStringLiteral("Name"))->asString());
        obj->Rate = CurrencyListModel::unitRate(ds);
        cbCur->addItem(obj->name, QVariant::fromValue(static_cast<const void*>(obj.get())));
        m_objects.push_back(std::move(obj));
    }
}

// Shared by the prefetch and SetBusiness so that both ask for the same rows.
void TfCurSelector::setListParams(int bsn) {
    CurrencyListModel::filter(m_cdsCur, true, true, bsn);
}

void TfCurSelector::prefetchBusiness(int bsn) {
    // SetBusiness leaves m_cdsCur open, so the prefetch serves only a selector not yet filled.
    if (bsn == m_bsn || m_cdsCur.active())
        return;
    setListParams(bsn);
    m_cdsCur.prefetch();
}

void TfCurSelector::SetBusiness(int bsn, bool shortNames, bool showAll) {
    SetBusiness(bsn, shortNames, showAll, nullptr);
}

// The rows of a neighbour filled with showAll are not taken, because its dataset ends up holding
// the full list instead of the fast-access one.
void TfCurSelector::SetBusiness(int bsn, bool shortNames, bool showAll, const TfCurSelector* filled) {
    // The number alone decides: a repeat call for the same business with another shortNames or
    // showAll changes nothing.
    if (bsn == m_bsn)
        return;
    m_bsn = bsn;
    m_shortNames = shortNames;
    // Without the block, listeners would get currencyChanged while the list is half built. The
    // caller gets no signal from this method and has to read the new state itself.
    QSignalBlocker block(cbCur);
    // The items go first, since they point into m_objects.
    cbCur->clear();
    m_objects.clear();
    if (!showAll)
        cbCur->addItem(crn::TxtChoose);
    m_cdsCur.close();
    setListParams(bsn);
    // A neighbour holding the same business's fast-access list lends its rows: no second request.
    if (filled && filled->m_bsn == bsn && !filled->m_showAll && filled->m_cdsCur.active())
        m_cdsCur.setData(filled->m_cdsCur.data());
    else
        m_cdsCur.open();
    m_showAll = showAll;
    addRows(m_cdsCur);
    // The second pass drops the fast-access restriction, so a fast-access currency appears again
    // below the dashes.
    if (showAll) {
        cbCur->addItem(QString(105, QLatin1Char('-')));
        m_cdsCur.close();
        CurrencyListModel::filter(m_cdsCur, Value(), true, bsn);
        m_cdsCur.open();
        addRows(m_cdsCur);
    }
    // Without showAll, two lines mean the choosing line and a single currency, which is selected
    // at once. Otherwise -1 undoes Qt's own selection of the first line added to an empty box.
    cbCur->setCurrentIndex(cbCur->count() == 2 ? 1 : -1);
    fitLines();
}

void TfCurSelector::fitLines() {
    // 3 lines give 3, 35 give 20, and an empty box still gives 1.
    cbCur->setMaxVisibleItems(qMax(1, qMin(cbCur->count(), MaxLines)));
}

void TfCurSelector::insertObject(std::unique_ptr<TCurObj> obj) {
    if (cbCur->count() == 0)
        cbCur->addItem(crn::TxtChoose);
    // Position 1 keeps the choosing line at 0, where cbCurChange looks for it. The item stores the
    // address of the heap object, which stays the same when obj is moved into the vector or the
    // vector grows.
    cbCur->insertItem(1, obj->name, QVariant::fromValue(static_cast<const void*>(obj.get())));
    m_objects.push_back(std::move(obj));
    cbCur->setCurrentIndex(1);
}

// The first match wins, so with showAll the fast-access line is preferred to its repeat. An empty
// id matches no line and goes on to byId; an id the model does not find clears the selection.
void TfCurSelector::SetCurID(const Value& id) {
    const Value key = id.isUnassigned() ? Value() : id;
    for (int i = 0; i < cbCur->count(); ++i) {
        const TCurObj* o = objectAt(i);
        if (o && !key.isNull() && Value::sameValue(o->id, key)) {
            cbCur->setCurrentIndex(i);
            return;
        }
    }
    CurrencyListModel::Found found;
    if (!m_model.byId(key, found)) {
        cbCur->setCurrentIndex(-1);
    } else {
        auto obj = std::make_unique<TCurObj>(key, m_shortNames ? found.shortName : found.name);
        obj->Rate = found.rate;
        insertObject(std::move(obj));
    }
    fitLines();
}

Value TfCurSelector::GetCurID() const {
    const TCurObj* o = objectAt(cbCur->currentIndex());
    return o ? o->id : Value();
}

// The choosing line has no object and so an empty id, which keeps its caption from being returned
// as a currency name.
Value TfCurSelector::GetCurName() const {
    const Value id = GetCurID();
    if (id.isNull() || id.toInt() < 0)
        return Value();
    return Value(cbCur->currentText());
}

double TfCurSelector::GetCurRate() const {
    const TCurObj* o = objectAt(cbCur->currentIndex());
    return o ? o->Rate : 0;
}

void TfCurSelector::SetCurEnabled(bool enabled) {
    setEnabled(enabled);
    cbCur->setEnabled(enabled);
}

void TfCurSelector::cbCurChange() {
    if (cbCur->currentIndex() != 0 || objectAt(0))
        return;
    Value id = GetCurID();
    QString name;
    if (!SelectCurrency(id, name, m_shortNames, m_bsn))
        return;
    for (int i = 1; i < cbCur->count(); ++i) {
        const TCurObj* o = objectAt(i);
        if (o && Value::sameValue(o->id, id)) {
            cbCur->setCurrentIndex(i);
            return;
        }
    }
    insertObject(std::make_unique<TCurObj>(id, name));
    fitLines();
}

// Escape clears the choice. Returning true stops the key here, so a surrounding dialog does not
// also take it as its cancel.
bool TfCurSelector::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cbCur && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        SetCurID(Value());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

TCurSelectorForm::TCurSelectorForm(int bsn, QWidget* parent) : QDialog(parent), m_model(*DM) {
    setWindowTitle(crn::CapCurSelector);
    auto* layout = new QVBoxLayout(this);
    grCur = new DataGrid(this);
    grCur->setObjectName(QStringLiteral("grCur"));
    grCur->setReadOnly(true);
    layout->addWidget(grCur, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnClear = new QPushButton(QStringLiteral("Очистить"), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    for (QPushButton* b : {btnOk, btnCancel, btnClear})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(600, 400);

    m_model.bind(cdsCur);
    CurrencyListModel::filter(cdsCur, Value(), true, bsn);
    cdsCur.addField(QStringLiteral("Id_Currency"), FieldType::AutoInc);
    cdsCur.addField(QStringLiteral("Name"), FieldType::String, 30);
    cdsCur.addField(QStringLiteral("ShortName"), FieldType::String, 10);
    cdsCur.addField(QStringLiteral("ISOCode"), FieldType::String, 3);
    cdsCur.addField(QStringLiteral("NumberCode"), FieldType::String, 3);
    cdsCur.addField(QStringLiteral("Value"), FieldType::Integer);
    cdsCur.addField(QStringLiteral("Rate"), FieldType::Float);
    // The rate of one unit, empty when no unit count is given.
    cdsCur.addField(QStringLiteral("UnitRate"), FieldType::String, 30, FieldKind::Calculated);
    // Rate is quoted for Value units: 250 for 100 units shows as 2.5. A zero unit count is caught
    // before the division.
    cdsCur.onCalcFields = [](ClientDataSet& ds) {
        const qint64 units = ds.fieldByName(QStringLiteral("Value"))->asInteger();
        ds.fieldByName(QStringLiteral("UnitRate"))
            ->setValue(units == 0 ? Value()
                                  : Value(DisplayFormat::formatFloat(
                                        ds.fieldByName(QStringLiteral("Rate"))->asFloat() / units,
                                        QStringLiteral("0.##"))));
    };
    cdsCur.open();
    grCur->setDataSet(&cdsCur);
    QVector<DataGridColumn> cols;
    const QList<QPair<QString, QString>> spec{{"Name", "Наименование"},
                                              {"ShortName", "Короткое наименование"},
                                              {"ISOCode", "ISO-код"},
                                              {"NumberCode", "Код"},
                                              {"UnitRate", "Курс"}};
    for (const auto& [field, title] : spec) {
        DataGridColumn c;
        c.fieldName = field;
        c.title = title;
        cols.append(c);
    }
    grCur->setColumns(cols);
    btnOk->setEnabled(!cdsCur.isEmpty());
    connectGuarded(grCur, &DataGrid::titleClicked, this, [this](int column, Qt::KeyboardModifiers) {
        SortByFieldClick(grCur->columnField(column));
    });
    connectGuarded(grCur, &DataGrid::rowActivated, this, &QDialog::accept);
    connectGuarded(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // This code is neither Accepted nor Rejected; SelectCurrency returns false for it, as it does
    // for Cancel.
    connectGuarded(btnClear, &QPushButton::clicked, this, [this] { done(Abort); });
}

// The result is the current row of the form's dataset, read while the form still exists. On false,
// id and name keep the caller's values.
bool SelectCurrency(Value& id, QString& name, bool shortNames, int bsn) {
    TCurSelectorForm form(bsn, nullptr);
    if (!id.isNull())
        form.currencies().locate(QStringLiteral("Id_Currency"), {id});
    if (runModal(form) != QDialog::Accepted || form.currencies().isEmpty())
        return false;
    id = form.currencies().fieldByName(QStringLiteral("Id_Currency"))->value();
    name = form.currencies().fieldByName(shortNames ? QStringLiteral("ShortName") : QStringLiteral("Name"))
               ->asString();
    return true;
}

#include "moc_TfCurSelector.cpp"
