/*
 * Edits one budget line in a modal dialog: its category, name, three amounts and two flags.
 * EditBJItem builds the dialog, has Setup load the model and fill the widgets, checks the right
 * Setup worked out, and only then shows it. The two choosers write their picks into the model at
 * once, while typed text, amounts and check boxes reach it when OK runs confirm. SaveAndAccept
 * then saves the model and closes the dialog, or shows the error and leaves it open.
 */
#include "budgets/TBJItemProp.h"

#include "budgets/SaveAndAccept.h"
#include "budgets/TBJTreeSel.h"
#include "budgets/model/BudgetTexts.h"
#include "catalogs/explorer/uFormApi_Obj.h"
#include "core/TDM.h"
#include "core/model/TSelectedObj.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/NumberParser.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/OkCancelRow.h"
#include "platform/ui/editors/FieldNote.h"
#include "platform/ui/editors/NumberField.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {

const QString ItemAmountFormat = QStringLiteral("0.00");

// A null amount gives an empty box, and readAmounts turns an empty box back into null, so "not
// set" stays distinct from zero across an edit.
QString amountText(const Value& v) {
    return v.isNull() ? QString() : DisplayFormat::formatValue(v, ItemAmountFormat);
}

} // namespace

// The model is bound to the object DM points to, so DM must be set before a dialog is constructed.
TBJItemProp::TBJItemProp(QWidget* parent) : QDialog(parent), m_model(*DM) {
    setObjectName(QStringLiteral("TBJItemProp"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* sectionRow = new QHBoxLayout;
    DBEdit5 = new QLineEdit(this);
    DBEdit5->setObjectName(QStringLiteral("DBEdit5"));
    DBEdit5->setReadOnly(true);
    sectionRow->addWidget(DBEdit5, 1);
    BitBtn1 = new QToolButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setText(QStringLiteral("..."));
    sectionRow->addWidget(BitBtn1);
    form->addRow(QStringLiteral("Категория"), sectionRow);
    auto* nameRow = new QHBoxLayout;
    DBEdit1 = new QLineEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setMaxLength(255);
    nameRow->addWidget(DBEdit1, 1);
    BitBtn2 = new QToolButton(this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setText(QStringLiteral("..."));
    nameRow->addWidget(BitBtn2);
    lbMain = new QLabel(QStringLiteral("Название"), this);
    lbMain->setObjectName(QStringLiteral("lbMain"));
    form->addRow(lbMain, nameRow);
    // The box is taken by reference to the pointer because the lambda itself creates the widget
    // and stores it in the member passed in.
    const auto amount = [this, form](QLineEdit*& box, const char* name, const QString& label) {
        box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        NumberField::attach(box, label);
        form->addRow(label, box);
    };
    amount(DBEdit2, "DBEdit2", QStringLiteral("На начало"));
    amount(DBEdit3, "DBEdit3", QStringLiteral("План"));
    amount(DBEdit4, "DBEdit4", QStringLiteral("Коррекция"));
    DBCheckBox1 = new QCheckBox(bjtext::DirectFlag, this);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    form->addRow(DBCheckBox1);
    DBCheckBox2 = new QCheckBox(bjtext::StateFlag, this);
    DBCheckBox2->setObjectName(QStringLiteral("DBCheckBox2"));
    form->addRow(DBCheckBox2);
    layout->addLayout(form);
    // OK calls confirm instead of accepting, so a failed check, an unreadable amount or a failed
    // save keeps the dialog open.
    const ravel::OkCancelRow strip = ravel::OkCancelRow::add(this, layout, [this] { confirm(); });
    btnOk = strip.ok;
    btnCancel = strip.cancel;
    resize(440, 252);
    connectGuarded(BitBtn1, &QToolButton::clicked, this, &TBJItemProp::chooseSection);
    connectGuarded(BitBtn2, &QToolButton::clicked, this, &TBJItemProp::chooseObject);
}

// Loading comes first: the right, the enabled state, the texts and the caption are all taken from
// the loaded model.
void TBJItemProp::Setup(qint64 id, const Value& business, int kind, qint64 section, bool side) {
    m_model.load(id, business, kind, section, side);
    // The rights of the budget's own business, whatever the caller had.
    m_required = m_model.requiredRight(id, m_model.business());
    const bool full = m_model.fullEdit();
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn1, BitBtn2, DBEdit1, DBEdit2, DBEdit3,
                                                      DBCheckBox1, DBCheckBox2})
        w->setEnabled(full);
    // The correction has its own permission in the model, so it is left out of the list above and
    // may be editable while the other fields are locked, or the reverse.
    DBEdit4->setEnabled(m_model.correctionEdit());
    DBEdit5->setText(m_model.sectionName);
    DBEdit1->setText(m_model.name);
    DBEdit2->setText(amountText(m_model.planIn));
    DBEdit3->setText(amountText(m_model.planDelta));
    DBEdit4->setText(amountText(m_model.planCorrect));
    DBCheckBox1->setChecked(m_model.isDirect);
    DBCheckBox2->setChecked(m_model.isInState);
    lbMain->setText(kind == BJItemModel::AccountLine        ? QStringLiteral("Счет")
                    : kind == BJItemModel::CounterpartyLine ? QStringLiteral("Контрагент")
                                                            : QStringLiteral("Статья"));
    BitBtn2->setVisible(kind != BJItemModel::Item);
    setWindowTitle(m_model.caption());
    if (full)
        DBEdit1->setFocus();
}

void TBJItemProp::chooseSection() {
    // The chooser works on copies, so a cancelled choice leaves the model's category as it was.
    Value node = m_model.section;
    QString name;
    if (!SelectBJTreeNode(node, name, m_model.budget(), Value(), m_model.business(), false, 0))
        return;
    if (node.isNull() || node.toInt() <= 0)
        return;
    m_model.section = node;
    m_model.sectionName = name;
    DBEdit5->setText(name);
}

void TBJItemProp::chooseObject() {
    TSelectedObj obj;
    obj.ID = m_model.kind() == BJItemModel::AccountLine ? m_model.acc : m_model.ca;
    // The kind becomes a one-bit mask for the chooser: 2 gives 1 << 2 = 4 for an account line, 5
    // gives 1 << 5 = 32 otherwise.
    const int objectKind = m_model.kind() == BJItemModel::AccountLine ? 2 : 5;
    if (!SelectUnivObject(this, static_cast<int>(m_model.business().toInt()), obj, Value(),
                          static_cast<quint16>(1u << objectKind)))
        return;
    if (obj.ID.isNull())
        return;
    m_model.setObject(obj.ID.toInt(), obj.Name);
    // The box is refilled from the model, not from obj.Name, so it shows the name confirm would
    // otherwise overwrite with stale text.
    DBEdit1->setText(m_model.name);
}

// Amounts go into the model box by box, stopping at the first bad one. With "5" and then "abc",
// planIn is already 5, planDelta keeps its old value and the result is false; the next OK reads
// all three again.
bool TBJItemProp::readAmounts() {
    const NumberParser numbers;
    for (const auto& [box, target] :
         {std::pair{DBEdit2, &m_model.planIn}, std::pair{DBEdit3, &m_model.planDelta},
          std::pair{DBEdit4, &m_model.planCorrect}}) {
        double v = 0;
        const NumberParser::Status s = numbers.readDouble(box->text(), &v);
        if (s == NumberParser::Status::Empty) {
            *target = Value();
            continue;
        }
        if (s != NumberParser::Status::Number) {
            DialogService::error(NumberParser::message(s, box->text(), FieldNote::captionOf(box)),
                                 bjtext::CapNotAllData, this);
            box->setFocus();
            return false;
        }
        *target = Value(v);
    }
    return true;
}

// The name and flags are copied before check so that it judges what the user sees. The amounts are
// read only after it passes, so check runs with the amounts the model held before this OK.
void TBJItemProp::confirm() {
    m_model.name = DBEdit1->text();
    m_model.isDirect = DBCheckBox1->isChecked();
    m_model.isInState = DBCheckBox2->isChecked();
    const ModelCheck c = m_model.check();
    if (!c.passed()) {
        DialogService::error(c.text, c.caption, this);
        DBEdit1->setFocus();
        return;
    }
    if (!readAmounts())
        return;
    SaveAndAccept(*this, m_model);
}

// Setup has to precede the right check, since it fills both the required right and the business
// passed to it. The caller's id is replaced by the model's only after an accepted save; on cancel
// it is untouched.
bool EditBJItem(qint64& id, const Value& business, int kind, qint64 section, bool side) {
    TBJItemProp dialog(QApplication::activeWindow());
    dialog.Setup(id, business, kind, section, side);
    DM->CheckRight(dialog.requiredRight(), dialog.model().business());
    if (runModal(dialog) != QDialog::Accepted)
        return false;
    id = dialog.model().id();
    return true;
}

#include "moc_TBJItemProp.cpp"
