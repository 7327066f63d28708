/*
 * Edits a budget's name and period in a modal dialog. EditBJProps checks the right, Setup loads
 * the model and fills the boxes, and confirm writes the boxes back, has the model check them and
 * saves. The caller's id changes after a successful save and not otherwise.
 */
#include "budgets/TBJTreeEdit.h"

#include "budgets/SaveAndAccept.h"
#include "budgets/model/BudgetTexts.h"
#include "common/Funcs.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/OkCancelRow.h"
#include "platform/ui/editors/OptionalDateEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ravel;

namespace {

// Loading and saving the placement share this key, so both must go through it.
QString propKey() {
    return RegKeyPath() + QStringLiteral("\\2") + bjtext::PropKey;
}

// Null gives an invalid date, which stands for an empty box; a time of day is dropped.
QDate dateOf(const Value& v) {
    return v.isNull() ? QDate() : v.toDateTime().toQDateTime().date();
}

} // namespace

TBJTreeEdit::TBJTreeEdit(QWidget* parent) : QDialog(parent), m_model(*DM) {
    setObjectName(bjtext::PropKey);
    setWindowTitle(bjtext::PropCaption);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(255);
    form->addRow(QStringLiteral("Название"), edName);
    dtDFrom = new OptionalDateEdit(this);
    dtDFrom->setObjectName(QStringLiteral("dtDFrom"));
    form->addRow(QStringLiteral("Дата c"), dtDFrom);
    dtDTo = new OptionalDateEdit(this);
    dtDTo->setObjectName(QStringLiteral("dtDTo"));
    form->addRow(QStringLiteral("Дата по"), dtDTo);
    layout->addLayout(form);
    const ravel::OkCancelRow strip = ravel::OkCancelRow::add(this, layout, [this] { confirm(); });
    btnOk = strip.ok;
    btnCancel = strip.cancel;
    resize(338, 129);
    // Comes after resize, so that a stored placement overrides the default size.
    LoadFormPlacement(this, propKey());
}

// An exception must not leave a destructor, or the program would end.
TBJTreeEdit::~TBJTreeEdit() {
    try {
        SaveFormPlacement(this, propKey());
    } catch (const std::exception&) {
        // A lost placement is not worth an error while a window closes.
    }
}

void TBJTreeEdit::Setup(qint64 id, const Value& business, bool copy) {
    m_model.load(id, business, copy);
    edName->setText(m_model.name);
    dtDFrom->setOptionalDate(dateOf(m_model.from));
    dtDTo->setOptionalDate(dateOf(m_model.to));
}

void TBJTreeEdit::confirm() {
    m_model.name = edName->text();
    const QDate from = dtDFrom->optionalDate();
    const QDate to = dtDTo->optionalDate();
    // An empty box is stored as null, the reverse of dateOf.
    m_model.from = from.isValid() ? Value(DateTime::fromQDate(from)) : Value();
    m_model.to = to.isValid() ? Value(DateTime::fromQDate(to)) : Value();
    const ModelCheck c = m_model.check();
    if (!c.passed()) {
        DialogService::error(c.text, c.caption, this);
        // The model names the faulty box by its object name, so the names set in the constructor
        // must match those of the model. If none matches, the focus stays where it is.
        if (QWidget* w = findChild<QWidget*>(c.field))
            w->setFocus();
        return;
    }
    SaveAndAccept(*this, m_model);
}

// A copy counts as a creation even though id names an existing budget: id 7 with copy asks for
// BudgetCreate, without it for BudgetEdit.
bool EditBJProps(QWidget* owner, qint64& id, const Value& business, bool copy) {
    Q_UNUSED(owner);
    DM->CheckRight(id == -1 || copy ? ravel::func::BudgetCreate : ravel::func::BudgetEdit, business);
    TBJTreeEdit dialog;
    dialog.Setup(id, business, copy);
    if (runModal(dialog) != QDialog::Accepted)
        return false;
    id = dialog.model().id();
    return true;
}

#include "moc_TBJTreeEdit.cpp"
