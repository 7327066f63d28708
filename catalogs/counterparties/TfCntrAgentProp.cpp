/*
 * Edits one counterparty on four tabs and carries values between the widgets and
 * CounterpartyPropModel. Load fills the model first and the widgets from it; a new record then
 * gets its business through SetBusiness before SetGroup, which hands that business to the group
 * selector. Typed text reaches the model only when widgetsToRecord runs, as it does in Validate,
 * CheckAndConfirm and Save. The chosen group travels separately through PutGroupToRecord, which
 * Save does not call, so Validate or CheckAndConfirm has to run before Save for a new choice of
 * group to be kept.
 */
#include "catalogs/counterparties/TfCntrAgentProp.h"

#include "catalogs/base/ConfirmChanges.h"
#include "catalogs/base/model/CaTexts.h"
#include "catalogs/counterparties/CaContactsComments.h"
#include "catalogs/counterparties/CaFormCommon.h"
#include "catalogs/counterparties/TfCAGroupSelect.h"
#include "catalogs/counterparties/TfReprList.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/GridLayout.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;

TfCntrAgentProp::TfCntrAgentProp(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("fCntrAgentProp"));
    setMinimumSize(430, 398);
    pcCA = new QTabWidget(this);
    pcCA->setObjectName(QStringLiteral("pcCA"));
    auto* tsProp = new QWidget(pcCA);
    tsProp->setObjectName(QStringLiteral("tsProp"));
    auto* tsContact = new QWidget(pcCA);
    tsContact->setObjectName(QStringLiteral("tsContact"));
    auto* tsComment = new QWidget(pcCA);
    tsComment->setObjectName(QStringLiteral("tsComment"));
    auto* tsRepr = new QWidget(pcCA);
    tsRepr->setObjectName(QStringLiteral("tsRepr"));
    pcCA->addTab(tsProp, QStringLiteral("Свойства"));
    pcCA->addTab(tsContact, QStringLiteral("Контакты"));
    pcCA->addTab(tsComment, QStringLiteral("Комментарии"));
    pcCA->addTab(tsRepr, QStringLiteral("Представители"));

    fCAGroupSelect1 = new TfCAGroupSelect(tsProp);
    fCAGroupSelect1->setObjectName(QStringLiteral("fCAGroupSelect1"));
    DBEdit1 = new QLineEdit(tsProp);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setMaxLength(50);
    Button1 = new QPushButton(QStringLiteral("<--"), tsProp);
    Button1->setObjectName(QStringLiteral("Button1"));
    pmIns = new QMenu(this);
    pmIns->setObjectName(QStringLiteral("pmIns"));
    DBCheckBox1 = new QCheckBox(QStringLiteral("Отображать в первом уровне баланса"), tsProp);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    cbDisabled = new QCheckBox(CaTexts::aDelete, tsProp);
    cbDisabled->setObjectName(QStringLiteral("cbDisabled"));
    // Hidden, yet still needed: it carries the disabled flag from recordToWidgets back to
    // widgetsToRecord, so saving other edits keeps the flag.
    cbDisabled->setVisible(false);
    DBMemo1 = new QPlainTextEdit(tsProp);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo2 = new QPlainTextEdit(tsProp);
    DBMemo2->setObjectName(QStringLiteral("DBMemo2"));
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(DBEdit1, 1);
    nameRow->addWidget(Button1);
    auto* form = new QFormLayout(tsProp);
    form->addRow(fCAGroupSelect1);
    form->addRow(QStringLiteral("Наименование"), nameRow);
    form->addRow(DBCheckBox1);
    form->addRow(cbDisabled);
    form->addRow(QStringLiteral("Адрес"), DBMemo1);
    form->addRow(QStringLiteral("Описание"), DBMemo2);

    // These pages work directly on the model's contact and comment datasets, which is why
    // widgetsToRecord copies nothing for them.
    pages = new CaContactsComments(&m_model.cdsCAContact, &m_model.cdsCAComment, tsContact, tsComment, this);
    fReprList1 = new TfReprList(tsRepr);
    fReprList1->setObjectName(QStringLiteral("fReprList1"));
    fReprList1->keepCountOutOfStatus();
    auto* rl = new QVBoxLayout(tsRepr);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(fReprList1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcCA);

    connectGuarded(Button1, &QPushButton::clicked, this, [this] {
        // The menu is rebuilt at each click because its items depend on the group name and the
        // clipboard at that moment. Each action captures its text by value, as the list of items
        // is gone by the time one is chosen.
        pmIns->clear();
        const QStringList items =
            CounterpartyPropModel::insertItems(m_model.groupName(), QGuiApplication::clipboard()->text());
        for (const QString& item : items)
            pmIns->addAction(item, this, [this, item] { insertName(item); });
        pmIns->popup(QCursor::pos());
    });
}

TfCntrAgentProp::~TfCntrAgentProp() {
    // Without a loaded layout there is nothing of the user's to save, and the defaults would
    // replace the stored one.
    if (!m_layoutLoaded)
        return;
    // An exception that leaves a destructor ends the program, so a failed save stops here.
    try {
        pages->saveGridLayouts(gridKey(QString()));
    } catch (const std::exception&) {
        // Grid layouts are a convenience.
    }
}

// The grid name is appended without a separator. Both callers pass an empty one, so in a window
// named "fHost" the pages get a key ending in "\fHost\TfCntrAgentProp".
QString TfCntrAgentProp::gridKey(const QString& grid) const {
    return RegKeyPath() + QLatin1Char('\\') + window()->objectName() + QStringLiteral("\\TfCntrAgentProp") +
           grid;
}

void TfCntrAgentProp::Load(int id) {
    // Layouts are loaded once, and only inside a host window, whose object name is part of the
    // key.
    if (!m_layoutLoaded && window() != this) {
        m_layoutLoaded = true;
        pages->loadGridLayouts(gridKey(QString()));
    }
    m_loading = true;
    pcCA->setCurrentIndex(0);
    m_model.load(id);
    // A new record has no group yet, so the selector waits for SetGroup. An existing one shows the
    // group and the business stored in the record.
    if (m_model.isNew()) {
        cbDisabled->setEnabled(false);
    } else {
        fCAGroupSelect1->setChoice(m_model.group(), m_model.groupName());
        fCAGroupSelect1->SetBusiness(m_model.business());
    }
    pages->updateActions();
    fReprList1->Init(Value(), Value(id), Value(0), Value(), false, true);
    // Comes after the model is loaded, since the widgets are filled from its fields and any
    // earlier text in them is replaced.
    recordToWidgets();
    m_loading = false;
}

// The business is held twice: the model's copy belongs to the record, and m_business is what
// SetGroup gives to the selector. Load does not update m_business, so GetBusiness asks the model.
void TfCntrAgentProp::SetBusiness(int business) {
    m_business = business;
    m_model.setBusiness(business);
}

int TfCntrAgentProp::GetBusiness() const {
    return m_model.business();
}

void TfCntrAgentProp::SetIsOwn(bool own) {
    m_model.setOwn(own);
}

// Ignored for an existing counterparty, whose group Load has already taken from the record.
void TfCntrAgentProp::SetGroup(const Value& group) {
    if (!m_model.isNew())
        return;
    fCAGroupSelect1->SetBusiness(m_business);
    fCAGroupSelect1->SetGroupId(group);
}

void TfCntrAgentProp::recordToWidgets() {
    const CounterpartyFields f = m_model.fields();
    DBEdit1->setText(f.name);
    DBCheckBox1->setChecked(f.showInRoot);
    cbDisabled->setChecked(f.disabled);
    DBMemo1->setPlainText(f.addr);
    DBMemo2->setPlainText(f.descr);
}

// The counterpart of recordToWidgets, and both have to cover the same fields. It starts from a
// fresh structure, so a field left out here would reach the model with its default instead of the
// loaded value.
void TfCntrAgentProp::widgetsToRecord() {
    CounterpartyFields f;
    f.name = DBEdit1->text();
    f.showInRoot = DBCheckBox1->isChecked();
    f.disabled = cbDisabled->isChecked();
    f.addr = DBMemo1->toPlainText();
    f.descr = DBMemo2->toPlainText();
    m_model.setFields(f);
}

void TfCntrAgentProp::PutGroupToRecord() {
    widgetsToRecord();
    m_model.setGroup(fCAGroupSelect1->GetGroupId(), fCAGroupSelect1->GetGroupName());
}

bool TfCntrAgentProp::Validate() {
    // The widgets are written to the record first, so the check judges what is on the screen.
    PutGroupToRecord();
    const ModelCheck check = m_model.check();
    if (!check.passed()) {
        ravel::DialogService::error(check.text, check.caption, this);
        // The focus goes to the name whichever check failed.
        DBEdit1->setFocus();
        return false;
    }
    return true;
}

bool TfCntrAgentProp::CheckAndConfirm() {
    if (!Validate())
        return false;
    PutGroupToRecord();
    // A new counterparty has no earlier values to compare with, so nothing is asked. For an
    // existing one the user's answer to the list of changes is the result.
    if (m_model.isNew())
        return true;
    return ConfirmCatalogChanges(m_model.changeList());
}

bool TfCntrAgentProp::Save() {
    ravel::WaitCursor wait;
    // Only the widget fields are written here; neither the group nor the validity check is
    // repeated.
    widgetsToRecord();
    return m_model.save();
}

void TfCntrAgentProp::focusName() {
    DBEdit1->setFocus();
}

// The menu caption is turned into the text to insert, which replaces the whole name and goes to
// the record at once.
void TfCntrAgentProp::insertName(const QString& caption) {
    DBEdit1->setText(CounterpartyPropModel::insertItemText(caption));
    widgetsToRecord();
}

#include "moc_TfCntrAgentProp.cpp"
