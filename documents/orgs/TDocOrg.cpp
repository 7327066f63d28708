/*
 * Edits one organisation in a modal dialog: a form for the header and a tab each for bank
 * accounts, cashiers and VAT rates, all backed by one DocOrgModel. ShowDocOrg() builds the dialog,
 * has LoadOrg() fill it and runs it. The tabs work on the model's datasets, whose signals drive
 * the edit and delete actions, while the form's text reaches the model only when OK is pressed. OK
 * then checks and saves, in that order, and closes the dialog as accepted only when both succeed.
 */
#include "documents/orgs/TDocOrg.h"

#include "core/TDM.h"
#include "core/input/InputBoxes.h"
#include "documents/orgs/OrgFields.h"
#include "documents/orgs/OrgGrids.h"
#include "documents/orgs/TBankData.h"
#include "documents/orgs/model/DocOrgTexts.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/OkCancelRow.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ravel;
namespace t = docorgtext;

TDocOrg::TDocOrg(QWidget* parent)
    : QDialog(parent), m_model(*DM), m_placement(this, KeptPlacement::UnderClassName{}) {
    setObjectName(t::KeyDocOrg);
    setWindowTitle(t::CapDocOrg);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edOrgName = AddOrgField(this, form, "edOrgName", QStringLiteral("Организация"), t::TextSize);
    edAddress = AddOrgField(this, form, "edAddress", QStringLiteral("Адрес"), t::TextSize);
    edOKPO = AddOrgField(this, form, "edOKPO", QStringLiteral("ОКПО"), t::CodeSize);
    edOKPD = AddOrgField(this, form, "edOKPD", QStringLiteral("ОКПД"), t::CodeSize);
    edINN = AddOrgField(this, form, "edINN", QStringLiteral("ИНН"), t::InnDigits);
    edKPP = AddOrgField(this, form, "edKPP", QStringLiteral("КПП"), t::CodeSize);
    edChif = AddOrgField(this, form, "edChif", QStringLiteral("Руководитель"), t::TextSize);
    edBuh = AddOrgField(this, form, "edBuh", QStringLiteral("Главный бухгалтер"), t::TextSize);
    // edINN must hold digits alone because writeHeader() turns its text into an integer. edOKPD
    // gets no such guard and takes free text.
    AcceptOrgDigits(edINN, t::InnDigits, QStringLiteral("ИНН"));
    AcceptOrgDigits(edKPP, t::CodeSize, QStringLiteral("КПП"));
    AcceptOrgDigits(edOKPO, t::CodeSize, QStringLiteral("ОКПО"));
    cbDefOrg = new QCheckBox(t::UseAsDefault, this);
    cbDefOrg->setObjectName(QStringLiteral("cbDefOrg"));
    form->addRow(cbDefOrg);
    layout->addLayout(form);

    // The tab widget comes first because makePage() uses it as the parent of each page. The order
    // of the three calls is the order of the tabs, so banks get index 0, the tab LoadOrg()
    // selects.
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    const char* bankNames[3] = {"aBankAdd", "aBankEdit", "aBankDel"};
    grBank = makePage(List::Banks, QStringLiteral("Банковские реквизиты"), &Actions::aBankAdd,
                      &Actions::aBankEdit, &Actions::aBankDel, bankNames);
    grBank->setObjectName(QStringLiteral("grBank"));
    AddBankColumns(grBank);
    const char* cassNames[3] = {"aCassAdd", "aCassEdit", "aCassDel"};
    grCass = makePage(List::Cashiers, QStringLiteral("Кассиры"), &Actions::aCassAdd, &Actions::aCassEdit,
                      &Actions::aCassDel, cassNames);
    grCass->setObjectName(QStringLiteral("grCass"));
    AddOrgColumn(grCass, t::Val, t::CapCashier, 300);
    AddOrgColumn(grCass, t::DefDet, t::TitleDefault, 110);
    const char* vatNames[3] = {"aVATAdd", "aVATEdit", "aVATDel"};
    grVAT = makePage(List::VatRates, t::CapVat, &Actions::aVATAdd, &Actions::aVATEdit, &Actions::aVATDel,
                     vatNames);
    grVAT->setObjectName(QStringLiteral("grVAT"));
    AddOrgColumn(grVAT, t::Val, t::CapVat, 120);
    AddOrgColumn(grVAT, t::DefDet, t::TitleDefault, 110);
    layout->addWidget(pcMain, 1);

    const OkCancelRow strip = OkCancelRow::add(this, layout, [this] { btnOkClick(); });
    btnOk = strip.ok;
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = strip.cancel;
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    resize(640, 560);
}

// Builds one tab for the list given by which. The pointers to members say which slots of m_actions
// to fill, so one body serves three lists. The grid comes back without columns; the constructor
// adds them, as they differ by list.
DataGrid* TDocOrg::makePage(List which, const QString& title, QAction* Actions::*add, QAction* Actions::*edit,
                            QAction* Actions::*del, const char* names[3]) {
    auto* page = new QWidget(pcMain);
    auto* box = new QVBoxLayout(page);
    auto* bar = new QToolBar(page);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto action = [this, bar](QAction* Actions::*member, const char* name, const QString& text) {
        return m_actions.*member = AddOrgAction(this, bar, name, text);
    };
    connectGuarded(action(add, names[0], QStringLiteral("Добавить")), &QAction::triggered, this,
                   [this, which] { addEntry(which, true); });
    connectGuarded(action(edit, names[1], QStringLiteral("Редактировать")), &QAction::triggered, this,
                   [this, which] { addEntry(which, false); });
    connectGuarded(action(del, names[2], QStringLiteral("Удалить")), &QAction::triggered, this,
                   [this, which] { deleteEntry(which); });
    box->addWidget(bar);
    auto* grid = new DataGrid(page);
    ShowOrgList(grid, m_model.list(which));
    box->addWidget(grid, 1);
    pcMain->addTab(page, title);
    // Activating a row acts as the edit command, and does nothing while that action is disabled.
    // edit is a pointer to member, so the action is looked up at the moment of activation.
    connectGuarded(grid, &DataGrid::rowActivated, this, [this, edit] {
        if ((m_actions.*edit)->isEnabled())
            (m_actions.*edit)->trigger();
    });
    ClientDataSet& ds = m_model.list(which);
    // The loop works because both signals have the same type, which is what the braced list needs
    // for its deduction.
    for (auto signal : {&ClientDataSet::dataReset, &ClientDataSet::stateChanged})
        connectGuarded(&ds, signal, this, &TDocOrg::updateActions);
    connectGuarded(&ds, &ClientDataSet::rowInserted, this, &TDocOrg::updateActions);
    connectGuarded(&ds, &ClientDataSet::rowRemoved, this, &TDocOrg::updateActions);
    return grid;
}

// Fills the model first and then the form from it. For id -1 the model has already appended a
// header row, so the same reads work for a new organisation. A null field shows as empty text.
void TDocOrg::LoadOrg(qint64 business, qint64 id) {
    m_model.load(business, id);
    const auto text = [this](const QString& field) {
        const Value v = m_model.headerValue(field);
        return v.isNull() ? QString() : v.toString();
    };
    edOrgName->setText(text(t::OrgName));
    edAddress->setText(text(t::Address));
    edOKPO->setText(text(t::OKPO));
    edOKPD->setText(text(t::OKPD));
    edINN->setText(text(t::INN));
    edKPP->setText(text(t::KPP));
    edChif->setText(text(t::Chif));
    edBuh->setText(text(t::Buh));
    cbDefOrg->setChecked(m_model.headerValue(t::DefOrg).toBool());
    pcMain->setCurrentIndex(0);
    updateActions();
    edOrgName->setFocus();
}

// The reverse of LoadOrg(): an empty box is stored as null, not as an empty string.
void TDocOrg::writeHeader() {
    const auto text = [](QLineEdit* box) { return box->text().isEmpty() ? Value() : Value(box->text()); };
    m_model.setHeaderValue(t::OrgName, text(edOrgName));
    m_model.setHeaderValue(t::Address, text(edAddress));
    m_model.setHeaderValue(t::OKPO, text(edOKPO));
    m_model.setHeaderValue(t::OKPD, text(edOKPD));
    // Digits alone reach the field (its guard): a fixed format.
    m_model.setHeaderValue(t::INN, edINN->text().isEmpty() ? Value() : Value(edINN->text().toLongLong()));
    m_model.setHeaderValue(t::KPP, text(edKPP));
    m_model.setHeaderValue(t::Chif, text(edChif));
    m_model.setHeaderValue(t::Buh, text(edBuh));
    m_model.setHeaderValue(t::DefOrg, Value(cbDefOrg->isChecked()));
}

// The header is written before the check because check() reads the name from the model, not from
// edOrgName. If either the check or the save fails, the dialog stays open and accept() is not
// reached.
void TDocOrg::btnOkClick() {
    writeHeader();
    if (const ModelCheck c = m_model.check(); !c.passed()) {
        DialogService::show(MessageKind::Error, c.caption, c.text, MessageButton::Ok, MessageButton::None,
                            this);
        edOrgName->setFocus();
        return;
    }
    try {
        // The wait object lives only in the try block, so it is gone before the handler reports
        // the error.
        WaitCursor wait;
        m_model.save();
    } catch (const std::exception&) {
        // Unlike closing without a result, staying open keeps what the user typed for another try.
        GuardedApplication::reportCurrentException(this);
        return;
    }
    accept();
}

// Edit and delete need a row in their own list. The six actions are dereferenced without a null
// test, so this may run only after the constructor has made all three pages.
void TDocOrg::updateActions() {
    m_actions.aBankEdit->setEnabled(m_model.hasRows(List::Banks));
    m_actions.aBankDel->setEnabled(m_model.hasRows(List::Banks));
    m_actions.aCassEdit->setEnabled(m_model.hasRows(List::Cashiers));
    m_actions.aCassDel->setEnabled(m_model.hasRows(List::Cashiers));
    m_actions.aVATEdit->setEnabled(m_model.hasRows(List::VatRates));
    m_actions.aVATDel->setEnabled(m_model.hasRows(List::VatRates));
}

// The input dialogs work on the local copy e, so cancelling leaves the lists as they were. append
// chooses between a fresh entry and the current row, and then tells the model whether to add or
// overwrite.
void TDocOrg::addEntry(List which, bool append) {
    if (which == List::Banks) {
        BankEntry e = append ? m_model.newBank() : m_model.currentBank();
        if (ShowBankData(this, e))
            m_model.putBank(append, e);
        return;
    }
    DetailEntry e = append ? m_model.newDetail(which) : m_model.currentDetail(which);
    const bool ok = which == List::Cashiers
                        ? InputBoxStrDef(this, t::CapCashier, t::PromptValue, e.Val, e.isDefault)
                        : InputBoxDigitDef(this, t::CapVat, t::PromptValue, e.Val, e.isDefault, t::VatFormat);
    if (ok)
        m_model.putDetail(which, append, e);
}

void TDocOrg::deleteEntry(List which) {
    if (!m_model.hasRows(which))
        return;
    if (DialogService::show(MessageKind::Warning, t::CapConfirmDelete, m_model.deleteQuestion(which),
                            MessageButton::Yes | MessageButton::No, MessageButton::No,
                            this) == MessageButton::Yes)
        m_model.removeCurrent(which);
}

// A new organisation comes in as id -1 and leaves with the id the server gave it: if the save was
// answered with 57, id becomes 57. On cancel id keeps its value.
bool ShowDocOrg(QWidget* owner, qint64 business, qint64& id) {
    TDocOrg editor(owner);
    editor.LoadOrg(business, id);
    if (runModal(editor) != QDialog::Accepted)
        return false;
    id = editor.model().id();
    return true;
}

#include "moc_TDocOrg.cpp"
