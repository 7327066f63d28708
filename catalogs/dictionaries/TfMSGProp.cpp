/*
 * Shows one message in a form and sends the edited text, answer and status to the server. Load
 * fills the widgets and m_rec and decides what is locked; SetReadOnlyIfClosed may then open the
 * answer and status, so it has to follow Load, which locks them again. Validate is a separate step
 * that Save does not perform, so callers run it first. Save and PrintLines take the texts from the
 * widgets, not from m_rec.
 */
#include "catalogs/dictionaries/TfMSGProp.h"

#include "core/TDM.h"
#include "platform/data/DisplayFormat.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>

using namespace ravel;

namespace {

// A Null date gives an empty text, which is how a message not yet closed shows its close date.
QString stamp(const Value& v) {
    return v.isNull() ? QString()
                      : DisplayFormat::formatDateTime(v.toDateTime(), QString(DisplayFormat::DateTimeShape));
}

} // namespace

TfMSGProp::TfMSGProp(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("TfMSGProp"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    edDate = new QLineEdit(this);
    edDate->setObjectName(QStringLiteral("edDate"));
    edAuthor = new QLineEdit(this);
    edAuthor->setObjectName(QStringLiteral("edAuthor"));
    edDate->setReadOnly(true);
    edAuthor->setReadOnly(true);
    top->addRow(QStringLiteral("Дата"), edDate);
    top->addRow(QStringLiteral("Автор"), edAuthor);
    layout->addLayout(top);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    GroupBox1 = new QGroupBox(QStringLiteral("Текст"), splitter);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    memBody = new QPlainTextEdit(GroupBox1);
    memBody->setObjectName(QStringLiteral("memBody"));
    (new QVBoxLayout(GroupBox1))->addWidget(memBody);
    auto* lower = new QWidget(splitter);
    auto* ll = new QVBoxLayout(lower);
    auto* state = new QFormLayout;
    edClosed = new QLineEdit(lower);
    edClosed->setObjectName(QStringLiteral("edClosed"));
    edClosed->setReadOnly(true);
    cbState = new QComboBox(lower);
    cbState->setObjectName(QStringLiteral("cbState"));
    state->addRow(QStringLiteral("Закрыто"), edClosed);
    state->addRow(QStringLiteral("Статус"), cbState);
    ll->addLayout(state);
    GroupBox2 = new QGroupBox(QStringLiteral("Ответ"), lower);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    memReply = new QPlainTextEdit(GroupBox2);
    memReply->setObjectName(QStringLiteral("memReply"));
    (new QVBoxLayout(GroupBox2))->addWidget(memReply);
    ll->addWidget(GroupBox2, 1);
    splitter->addWidget(GroupBox1);
    splitter->addWidget(lower);
    layout->addWidget(splitter, 1);
    // The answer and status start locked and stay so until SetReadOnlyIfClosed is called.
    setMemoReadOnly(memReply, true);
    cbState->setEnabled(false);
}

TfMSGProp::~TfMSGProp() = default;

void TfMSGProp::setMemoReadOnly(QPlainTextEdit* memo, bool readOnly) {
    memo->setReadOnly(readOnly);
    QPalette p = memo->palette();
    // The editable colour comes from the frame's palette, because the memo's own base colour is
    // overwritten once it has been locked.
    p.setColor(QPalette::Base,
               readOnly ? palette().color(QPalette::Window) : palette().color(QPalette::Base));
    memo->setPalette(p);
}

void TfMSGProp::Load(const Value& id) {
    // Clearing first keeps a second Load from listing the states twice.
    cbState->clear();
    // The blank first entry carries an invalid variant, which Save turns into a Null status.
    cbState->addItem(QString(), QVariant());
    for (const MsgState& state : m_model.states())
        cbState->addItem(state.name, QVariant::fromValue(state.id));
    // Starting from a fresh record keeps flags of the previously loaded message from leaking into
    // this one.
    m_rec = MsgRecord();
    m_rec.id = id;
    if (m_model.load(m_rec)) {
        edDate->setText(stamp(m_rec.dateCreate));
        edAuthor->setText(m_rec.authorName);
        memBody->setPlainText(m_rec.body);
        memReply->setPlainText(m_rec.reply);
        edClosed->setText(stamp(m_rec.closeDate));
        const int state = cbState->findData(QVariant::fromValue(m_rec.state.toInt()));
        // A status that is not among the listed states gives -1 and selects the blank entry at
        // index 0.
        cbState->setCurrentIndex(state < 0 ? 0 : state);
    }
    // Closed is derived from the close date alone and has to be set before the body is locked by
    // it.
    m_closed = !m_rec.closeDate.isNull();
    setMemoReadOnly(memBody, m_closed || m_rec.read);
    setMemoReadOnly(memReply, true);
    cbState->setEnabled(false);
}

bool TfMSGProp::Validate() {
    // Trimming serves the test only; Save sends the body with its blanks as typed.
    if (!memBody->toPlainText().trimmed().isEmpty())
        return true;
    DialogService::show(MessageKind::Error, QString(), QStringLiteral("Не введено сообщение"),
                        MessageButton::Ok, MessageButton::None, this);
    memBody->setFocus();
    return false;
}

bool TfMSGProp::Save() {
    const QVariant stateData = cbState->currentData();
    // Works on a copy, so a refused save leaves m_rec as loaded and the user can try again.
    MsgRecord sent = m_rec;
    sent.body = memBody->toPlainText();
    sent.reply = memReply->toPlainText();
    sent.state = stateData.isValid() ? Value(stateData.toLongLong()) : Value();
    if (!m_model.save(sent)) {
        DialogService::error(TxtMsgSaveFailed, {}, this);
        return false;
    }
    // Only the id is taken over, so isNew() follows what the save put there; the other fields keep
    // their loaded values.
    m_rec.id = sent.id;
    return true;
}

void TfMSGProp::SetReadOnlyIfClosed() {
    if (m_closed)
        return;
    setMemoReadOnly(memReply, false);
    cbState->setEnabled(true);
}

// Prints what the widgets show, including unsaved edits. The heading takes four lines and blank
// lines in the text are kept: a body of "a", an empty line and "b" without an answer makes seven
// lines.
QStringList TfMSGProp::PrintLines() const {
    const QString dashes(47, QLatin1Char('-'));
    QStringList lines{QStringLiteral("Сообщение"),
                      QStringLiteral("от ") + edAuthor->text() + QLatin1Char(' ') + edDate->text(), dashes,
                      QString()};
    lines += memBody->toPlainText().split(QLatin1Char('\n'));
    // The answer gets its own heading only if it has any characters; blanks count.
    if (!memReply->toPlainText().isEmpty()) {
        lines += {QStringLiteral("Ответ"), dashes, QString()};
        lines += memReply->toPlainText().split(QLatin1Char('\n'));
    }
    return lines;
}

#include "moc_TfMSGProp.cpp"
