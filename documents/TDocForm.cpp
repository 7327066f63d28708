/*
 * Carries a document window from loading to saving, while subclasses supply the editors and the
 * model. LoadDoc fills the model and then the editors; printing, adding a ware and OK first call
 * storeFields, so the model holds what was typed. OK does not save by itself: it sets m_okPressed
 * and closes, and closeEvent saves only when that flag is set. The line actions work on the
 * model's lines dataset, whose signals bring the buttons up to date.
 */
#include "documents/TDocForm.h"

#include "common/Funcs.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/WindowMessages.h"
#include "core/input/InputBoxes.h"
#include "core/model/ModelCheck.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "core/settings/GridLayout.h"
#include "documents/DocPrinter.h"
#include "documents/model/DocModel.h"
#include "documents/model/DocNames.h"
#include "documents/model/DocTexts.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/editors/NumberField.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/grid/GridCellKeys.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {
// The universal selector's kind set of the wares.
constexpr int WareKindSet = 256;
} // namespace

// The window has no parent, so it stands apart from the notify window and can outlive it; m_notify
// is a QPointer for that reason and turns null when that window is destroyed. WA_DeleteOnClose
// frees the object after an accepted close, so after close() a caller must not count on the window
// still existing.
TDocForm::TDocForm(QWidget* notify, DocModel& model)
    : QWidget(nullptr, Qt::Window), m_model(model), m_notify(notify) {
    // The model is the subclass's member, not made yet: nothing here may reach it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    m_body = new QVBoxLayout;
    outer->addLayout(m_body, 1);
    auto* bottom = new QHBoxLayout;
    RxSpeedButton1 = new QToolButton(this);
    RxSpeedButton1->setObjectName(QStringLiteral("RxSpeedButton1"));
    RxSpeedButton1->setText(DocTexts::BtnPrint);
    RxSpeedButton1->setPopupMode(QToolButton::InstantPopup);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_actions.N1 = PopupMenu1->addAction(DocTexts::MiOpen);
    m_actions.N1->setObjectName(QStringLiteral("N1"));
    m_actions.N2 = PopupMenu1->addAction(DocTexts::MiPrint);
    m_actions.N2->setObjectName(QStringLiteral("N2"));
    RxSpeedButton1->setMenu(PopupMenu1);
    btnOk = new QPushButton(DocTexts::BtnOk, this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(DocTexts::BtnCancel, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    lblOkUnavailable = new QLabel(this);
    lblOkUnavailable->setObjectName(QStringLiteral("lblOkUnavailable"));
    lblOkUnavailable->setWordWrap(true);
    lblOkUnavailable->hide();
    bottom->addWidget(RxSpeedButton1);
    bottom->addWidget(lblOkUnavailable, 4); // the most of the row, so that the words keep to one line
    bottom->addStretch(1);
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    outer->addLayout(bottom);
    connectGuarded(m_actions.N1, &QAction::triggered, this, [this] { PrintDoc(0); });
    connectGuarded(m_actions.N2, &QAction::triggered, this, [this] { PrintDoc(1); });
    connectGuarded(btnOk, &QPushButton::clicked, this, &TDocForm::onOk);
    // Clearing the flag makes sure that this close takes the path without a save.
    connectGuarded(btnCancel, &QPushButton::clicked, this, [this] {
        m_okPressed = false;
        close();
    });
}

TDocForm::~TDocForm() = default;

void CheckDocumentsRight() {
    DM->CheckRight(func::Documents, Value());
}

// A kind without a key of its own falls back to its class name: an empty key gives the base path
// plus the class name, and a key K gives the base path plus K. The grid layout and the form
// placement both go through here, on loading and on saving, so they find the same place again.
QString TDocForm::registryKey(const QString& key) const {
    return RegKeyPath() + QLatin1Char('\\') + (key.isEmpty() ? m_model.kind().className : key);
}

// The order matters: the reservation setting goes in before load, the caption and OK state are
// read from the loaded model, and the editors are filled before they are locked. updateLineActions
// comes last, when the lines and the read-only state are both known. The window is not shown here;
// ShowDocWindow does that once loading has succeeded.
void TDocForm::LoadDoc(const TDocPrintParams& params, ClientDataSet* header, ClientDataSet* lines) {
    setObjectName(m_model.kind().className);
    m_model.setReservationLines(DM->settings.FFF201);
    m_model.load(params, header, lines);
    setWindowTitle(m_model.caption());
    btnOk->setEnabled(m_model.okEnabled());
    // A disabled OK says why beside it: the document of an unsaved operation can only be printed.
    lblOkUnavailable->setText(m_model.okUnavailable());
    lblOkUnavailable->setVisible(!m_model.okEnabled());
    showFields();
    if (DBGridEh1)
        LoadEhGridLayout(DBGridEh1, registryKey(m_model.kind().gridKey));
    LoadFormPlacement(this, registryKey(m_model.kind().placementKey));
    if (m_model.readOnly())
        lockForReading();
    updateLineActions();
}

void TDocForm::lockForReading() {
    // Texts stay readable and selectable; what cannot be read-only is switched off. The print menu, OK and
    // Cancel stay: the document is opened to be printed.
    for (QWidget* w : findChildren<QWidget*>()) {
        // The grid's inner widgets are passed over because the grid is made read-only as a whole
        // below; disabling its parts would also stop scrolling and selecting.
        if (w == RxSpeedButton1 || w == btnOk || w == btnCancel || (DBGridEh1 && DBGridEh1->isAncestorOf(w)))
            continue;
        if (auto* line = qobject_cast<QLineEdit*>(w))
            line->setReadOnly(true);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            plain->setReadOnly(true);
        else if (auto* text = qobject_cast<QTextEdit*>(w))
            text->setReadOnly(true);
        else if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
                 qobject_cast<QAbstractButton*>(w))
            w->setEnabled(false);
    }
    if (DBGridEh1)
        DBGridEh1->setReadOnly(true);
}

// Values are compared by their text, and Null equals only Null. Null against Null returns early,
// while Null against a typed "5" is stored. An equal value must not reach edit() or setValue(), or
// merely showing and storing a document could count as a change.
void TDocForm::storeHeaderValue(ClientDataSet& header, const QString& field, const Value& v) {
    Field* f = header.fieldByName(field);
    const Value old = f->value();
    const bool same = old.isNull() ? v.isNull() : !v.isNull() && old.toString() == v.toString();
    if (same)
        return;
    // Storing several fields in a row enters the editing state once; the later ones find the
    // header already in Edit or Insert.
    if (header.state() != DataSetState::Edit && header.state() != DataSetState::Insert)
        header.edit();
    f->setValue(v);
}

// Without this, an editor left blank over a Null field would store an empty text, which
// storeHeaderValue takes as different from Null.
Value TDocForm::headerText(const QString& text) {
    return text.isEmpty() ? Value() : Value(text);
}

void TDocForm::showCheck(const ModelCheck& check) {
    DialogService::show(MessageKind::Error, check.caption, check.text, MessageButton::Ok, MessageButton::None,
                        this);
    // LinesField stands for the ware lines as a whole and leads to the grid; other names are
    // looked up among the subclass's editors. Either may yield null, as in a document without a
    // grid, and then the focus stays where it was.
    QWidget* focus = check.field == DocModel::LinesField ? DBGridEh1 : editorOf(check.field);
    if (focus)
        focus->setFocus();
}

// Can be called without onOk, so it stores the editors itself. A refused check returns false after
// showing why; no pending changes returns true without a question; otherwise the changes are
// listed one per line and only Yes returns true.
bool TDocForm::ConfirmChanges() {
    storeFields();
    if (const ModelCheck c = m_model.checkDoc(); !c.passed()) {
        showCheck(c);
        return false;
    }
    const QStringList changes = m_model.pendingChanges();
    if (changes.isEmpty())
        return true;
    const QString text =
        DocTexts::TxtChangedData + QStringLiteral("\r\n") + changes.join(QStringLiteral("\r\n"));
    return DialogService::show(MessageKind::Confirmation, DocTexts::CapConfirmChanges, text,
                               MessageButton::Yes | MessageButton::No, MessageButton::None,
                               this) == MessageButton::Yes;
}

// The number fields are checked first, because storeFields should not run while one of them holds
// text that is no number. Then come okCheck and ConfirmChanges with its own check and question.
// Any refusal returns before the flag is set, so the window stays open and nothing is saved.
void TDocForm::onOk() {
    if (!NumberField::checkAll(this))
        return;
    storeFields();
    if (const ModelCheck c = m_model.okCheck(); !c.passed())
        return showCheck(c);
    if (!ConfirmChanges())
        return;
    m_okPressed = true;
    close();
}

void TDocForm::closeEvent(QCloseEvent* event) {
    if (m_okPressed) {
        // Dropped before the save is tried: if save throws, the window stays open, and a later
        // Escape or Cancel must close it without saving again.
        m_okPressed = false;
        try {
            bool saved = false;
            {
                // The inner block ends the wait cursor before the notify window handles the
                // message.
                WaitCursor wait;
                saved = m_model.save();
            }
            // A save that returns false sends no WM_SAVED, yet the window still closes.
            if (saved)
                sendWindowMessage(m_notify, WM_SAVED, m_model.docId(), 0);
        } catch (const Error&) {
            // The window stays with the user's data; the next OK tries again.
            event->ignore();
            GuardedApplication::reportCurrentException(this);
            return;
        }
    }
    // Reached on every accepted close, with or without OK, so the layout is kept even when the
    // document is cancelled.
    if (DBGridEh1)
        SaveEhGridLayout(DBGridEh1, registryKey(m_model.kind().gridKey));
    SaveFormPlacement(this, registryKey(m_model.kind().placementKey));
    event->accept();
}

void TDocForm::keyPressEvent(QKeyEvent* event) {
    // Escape closes a document as it closes an editor: its close asks about unsaved changes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        event->accept();
        return;
    }
    // Enter in an editor only stores the fields into the model; it does not press OK.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() != DBGridEh1) {
        storeFields();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The model is printed with the values just stored, without saving them. SilentAbort ends the
// print without a message, and an Error is reported here with the window left open.
void TDocForm::PrintDoc(int mode) {
    // A sum typed as no number is named, never printed as the figure before it.
    if (!NumberField::checkAll(this))
        return;
    storeFields();
    try {
        if (mode == 0)
            OpenDocInSpreadsheet(m_model, this);
        else
            PrintDocPreview(m_model, this);
    } catch (const SilentAbort&) {
    } catch (const Error&) {
        GuardedApplication::reportCurrentException(this);
    }
}

// Called from a subclass constructor, when the model exists. Documents that never call it keep
// DBGridEh1 and the line actions null, which is why the rest of the class tests the grid first.
// The tool bar holds four actions, the grid's popup only adding and deleting.
DataGrid* TDocForm::addLinesGrid(const QVector<DataGridColumn>& columns) {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    const auto action = [&](QAction*& a, const char* name, const QString& text) {
        a = bar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
    };
    action(m_actions.aAddWare, "aAddWare", DocTexts::ActAddWare);
    action(m_actions.aDelWare, "aDelWare", DocTexts::ActDelWare);
    action(m_actions.aClearWare, "aClearWare", DocTexts::ActClearWare);
    action(m_actions.aCalcAmount, "aCalcAmount", DocTexts::ActCalcAmount);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(&m_model.lines());
    DBGridEh1->setColumns(columns);
    DBGridEh1->setMultiSelect(true);
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGridEh1->addAction(m_actions.aAddWare);
    DBGridEh1->addAction(m_actions.aDelWare);
    // Lines are typed in cell after cell: Enter commits the cell and moves on.
    new GridCellKeys(DBGridEh1->view());
    m_body->addWidget(bar);
    m_body->addWidget(DBGridEh1, 1);
    connectGuarded(m_actions.aAddWare, &QAction::triggered, this, &TDocForm::addWare);
    connectGuarded(m_actions.aDelWare, &QAction::triggered, this, &TDocForm::deleteWare);
    connectGuarded(m_actions.aClearWare, &QAction::triggered, this, &TDocForm::clearWares);
    connectGuarded(m_actions.aCalcAmount, &QAction::triggered, this, &TDocForm::calcAmount);
    // Lines can change from the model as well as from the buttons, so the actions follow the
    // dataset's signals instead of being updated after each command.
    connectGuarded(&m_model.lines(), &ClientDataSet::dataReset, this, &TDocForm::updateLineActions);
    connectGuarded(&m_model.lines(), &ClientDataSet::rowInserted, this, &TDocForm::updateLineActions);
    connectGuarded(&m_model.lines(), &ClientDataSet::rowRemoved, this, &TDocForm::updateLineActions);
    connectGuarded(&m_model.lines(), &ClientDataSet::currentChanged, this, &TDocForm::updateLineActions);
    return DBGridEh1;
}

void TDocForm::updateLineActions() {
    if (!DBGridEh1)
        return;
    // Deleting, clearing and calculating need at least one line in a writable document; adding
    // needs only the second, so an empty document can get its first line.
    const bool any = m_model.hasLines() && !m_model.readOnly();
    m_actions.aAddWare->setEnabled(!m_model.readOnly());
    m_actions.aDelWare->setEnabled(any);
    m_actions.aClearWare->setEnabled(any);
    const int col = DBGridEh1->currentColumn();
    const Field* f = col >= 0 ? DBGridEh1->columnField(col) : nullptr;
    // Asking for a number makes sense only in a numeric column the user may type in, so read-only
    // and row number columns are left out. With no current column f is null and the action is off.
    m_actions.aCalcAmount->setEnabled(any && f && f->isNumeric() && !DBGridEh1->column(col).readOnly &&
                                      !DBGridEh1->column(col).rowNumber);
}

void TDocForm::addWare() {
    // The picker is limited by the header's Business, and the new line joins the document as
    // typed, so the editors go into the model first.
    storeFields();
    if (!m_model.offersWares())
        return;
    auto& pick = Openers::get().picker(MainPicker::SelectUnivObject);
    int chosen = -1;
    QString name;
    if (!pick)
        return;
    {
        WaitCursor wait;
        if (!pick(this, WareKindSet, m_model.header().fieldByName(docfield::Business)->value(), chosen, name))
            return;
    }
    m_model.appendWare(chosen, name);
    // Columns count from zero: the cursor lands in the third one, ready for typing the rest of the
    // line.
    DBGridEh1->setCurrentColumn(2);
    DBGridEh1->setFocus();
}

void TDocForm::deleteWare() {
    if (!m_model.hasLines())
        return;
    // One selected row is treated like none: selections of 0 or 1 are passed on as an empty list,
    // while 3 selected rows go as three numbers. The question and the deletion get the same list,
    // so what is asked is what is deleted.
    QVector<int> marked = DBGridEh1->selectedRows();
    if (marked.size() < 2)
        marked.clear();
    if (DialogService::show(MessageKind::Confirmation, DocTexts::CapConfirmDelete,
                            m_model.deleteQuestion(marked), MessageButton::Yes | MessageButton::No,
                            MessageButton::None, this) == MessageButton::Yes)
        m_model.deleteLines(marked);
    DBGridEh1->clearSelection();
}

void TDocForm::clearWares() {
    if (DialogService::show(MessageKind::Warning, DocTexts::CapConfirmClear, DocTexts::TxtClearLines,
                            MessageButton::Yes | MessageButton::No, MessageButton::No,
                            this) == MessageButton::Yes)
        m_model.clearLines();
}

void TDocForm::calcAmount() {
    const int col = DBGridEh1->currentColumn();
    Field* f = col >= 0 ? DBGridEh1->columnField(col) : nullptr;
    if (!f || !m_model.hasLines())
        return;
    const QString title = DBGridEh1->columnTitle(col);
    const QString ware = m_model.lines().fieldByName(QStringLiteral("WareName"))->asString();
    Value v = f->value();
    // The box starts from the cell's value and changes v only for this call; the line is written
    // when the user confirms. The number goes through the model's setLineNumber, by field name,
    // and not straight into the field.
    if (InputBoxDigit(this, title + QStringLiteral(" \"") + ware + QLatin1Char('"'), title, v,
                      QStringLiteral("0.##")))
        m_model.setLineNumber(f->fieldName(), v.toDouble());
}

#include "moc_TDocForm.cpp"
