/*
 * Lays out form rows above an OK and Cancel pair and runs the OK path that record dialogs share. A
 * press of OK goes through the number check, the required-field check and the subclass's SaveData,
 * and the dialog is accepted only when all three pass. Subclasses fill the rows and name their
 * required controls through addRequired. The business row exists only after addBusinessField, so
 * showBusiness and lockBusinessIfSet test BusinessEdit first. The id lives in business while the
 * edit holds just the name, so the two have to be changed together.
 */
#include "catalogs/base/TDetailForm.h"

#include "core/Openers.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/editors/NumberField.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

TDetailForm::TDetailForm(QWidget* parent) : QDialog(parent) {
    m_body = new QVBoxLayout(this);
    fields = new QFormLayout;
    m_body->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOk->setDefault(true);
    btnOk->setAutoDefault(true);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    m_body->addLayout(buttons);
    connectGuarded(btnOk, &QPushButton::clicked, this, [this] { OkClick(); });
    connectGuarded(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TDetailForm::~TDetailForm() = default;

QString TDetailForm::fieldLabel(const QWidget* field) const {
    const auto* label = qobject_cast<const QLabel*>(fields->labelForField(const_cast<QWidget*>(field)));
    return label ? label->text() : QString();
}

void TDetailForm::setReadOnlyMode(bool readOnly) {
    // The fields themselves stay as they are; the disabled button is what blocks saving, because
    // OkClick tests it too.
    btnOk->setEnabled(!readOnly);
}

void TDetailForm::addRequired(QWidget* control, const QString& name) {
    m_required.append({control, name});
}

// Any other kind of control counts as filled, so registering one with addRequired never holds up
// OK.
bool TDetailForm::isEmptyControl(const QWidget* control) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text().trimmed().isEmpty();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(control))
        return memo->toPlainText().trimmed().isEmpty();
    return false;
}

void TDetailForm::paintControl(QWidget* control, const QColor& color) {
    // Starting from the control's own palette keeps its other colours; just the Base role is
    // replaced.
    QPalette p = control->palette();
    p.setColor(QPalette::Base,
               color.isValid() ? color : QApplication::palette(control).color(QPalette::Base));
    control->setPalette(p);
}

bool TDetailForm::CheckRequired() {
    // Without this reset a second press of OK would list the fields of the first check again.
    FMissing.clear();
    for (const Required& r : m_required) {
        if (isEmptyControl(r.control)) {
            paintControl(r.control, requiredColor);
            FMissing += QStringLiteral("\r\n\"") + r.name + QLatin1Char('"');
            // Every empty field takes the focus in turn, so the last one keeps it.
            r.control->setFocus();
        } else {
            // An invalid colour brings back the application's background, which removes the
            // highlight of an earlier failed check.
            paintControl(r.control, QColor());
        }
    }
    if (FMissing.isEmpty())
        return true;
    DialogService::warning(TxtMissingFields + FMissing, {}, this);
    return false;
}

void TDetailForm::OkClick() {
    // The tests stop at the first failure, so the required fields are not looked at until the
    // number fields pass.
    if (!btnOk->isEnabled() || !NumberField::checkAll(this) || !CheckRequired())
        return;
    if (!SaveData())
        return;
    accept();
}

void TDetailForm::addBusinessField(const QString& label) {
    auto* row = new QWidget(this);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    BusinessEdit = new QLineEdit(row);
    BusinessEdit->setObjectName(QStringLiteral("BusinessEdit"));
    BusinessEdit->setReadOnly(true);
    BusinessEdit->setMaxLength(50);
    BusinessButton = new QToolButton(row);
    BusinessButton->setObjectName(QStringLiteral("BusinessButton"));
    BusinessButton->setText(QStringLiteral("..."));
    l->addWidget(BusinessEdit, 1);
    l->addWidget(BusinessButton);
    fields->addRow(label, row);
    BusinessEdit->installEventFilter(this);
    connectGuarded(BusinessButton, &QToolButton::clicked, this, [this] { chooseBusiness(); });
}

void TDetailForm::showBusiness(const QString& name) {
    if (BusinessEdit)
        BusinessEdit->setText(name);
}

// A business of 0 or 7 locks the field, while Null or -1 leaves it open to choose.
void TDetailForm::lockBusinessIfSet() {
    if (!BusinessEdit || business.isNull() || business.toInt() < 0)
        return;
    // The disabled edit also makes chooseBusiness return at once, so the lock does not rest on the
    // hidden button alone.
    BusinessEdit->setEnabled(false);
    BusinessButton->setVisible(false);
}

void TDetailForm::chooseBusiness() {
    const auto& pick = Openers::get().ShowBusinesses;
    if (!pick || !BusinessEdit->isEnabled())
        return;
    // The picker gets a copy, so business keeps its value when the picker answers false.
    Value chosen = business;
    QString name;
    if (!pick(chosen, name, true, true, true))
        return;
    business = chosen;
    BusinessEdit->setText(name);
    businessChosen();
}

bool TDetailForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == BusinessEdit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The Alt bit is tested by mask, so Alt held with another modifier works too. Returning
        // true keeps the key from the edit.
        if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
            chooseBusiness();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString MemoToText(const QPlainTextEdit* memo) {
    QString text = memo->toPlainText();
    // A memo's last line break opens no further line.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.isEmpty())
        return QString();
    // For "a\nb\n" the first chop leaves "a\nb", the loop builds "a\nb\n" and the last chop gives
    // "a\nb". Empty lines inside the text survive, since split keeps empty parts.
    QString out;
    for (const QString& line : text.split(QLatin1Char('\n')))
        out += line + QLatin1Char('\n');
    out.chop(1);
    return out;
}

#include "moc_TDetailForm.cpp"
