#include "catalogs/dictionaries/TfMSGProp.h"

#include "common/Names.h"
#include "core/model/ServerTrans.h"
#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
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

QString stamp(const Value& v) {
    return v.isNull() ? QString() : v.toDateTime().toQDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

Value memoTextOrNull(const QPlainTextEdit* memo) {
    const QString text = memo->toPlainText();
    return text.isEmpty() ? Value() : Value(text);
}

} // namespace

TfMSGProp::TfMSGProp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TfMSGProp"));
    cdsMSGPr = new ClientDataSet(this);
    cdsState = new ClientDataSet(this);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    edDate = new QLineEdit(this);
    edAuthor = new QLineEdit(this);
    edDate->setReadOnly(true);
    edAuthor->setReadOnly(true);
    top->addRow(QStringLiteral("Дата"), edDate);
    top->addRow(QStringLiteral("Автор"), edAuthor);
    layout->addLayout(top);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    GroupBox1 = new QGroupBox(QStringLiteral("Текст"), splitter);
    memBody = new QPlainTextEdit(GroupBox1);
    (new QVBoxLayout(GroupBox1))->addWidget(memBody);
    auto* lower = new QWidget(splitter);
    auto* ll = new QVBoxLayout(lower);
    auto* state = new QFormLayout;
    edClosed = new QLineEdit(lower);
    edClosed->setReadOnly(true);
    cbState = new QComboBox(lower);
    state->addRow(QStringLiteral("Закрыто"), edClosed);
    state->addRow(QStringLiteral("Статус"), cbState);
    ll->addLayout(state);
    GroupBox2 = new QGroupBox(QStringLiteral("Ответ"), lower);
    memReply = new QPlainTextEdit(GroupBox2);
    (new QVBoxLayout(GroupBox2))->addWidget(memReply);
    ll->addWidget(GroupBox2, 1);
    splitter->addWidget(GroupBox1);
    splitter->addWidget(lower);
    layout->addWidget(splitter, 1);
    setMemoReadOnly(memReply, true);
    cbState->setEnabled(false);
}

TfMSGProp::~TfMSGProp() = default;

void TfMSGProp::setMemoReadOnly(QPlainTextEdit* memo, bool readOnly) {
    memo->setReadOnly(readOnly);
    QPalette p = memo->palette();
    p.setColor(QPalette::Base,
               readOnly ? palette().color(QPalette::Window) : palette().color(QPalette::Base));
    memo->setPalette(p);
}

void TfMSGProp::Load(const Value& id) {
    m_id = id;
    cdsState->close();
    cdsState->setProvider(DM->rsCA, names::provider::dsMSGState);
    cdsState->open();
    cbState->clear();
    cbState->addItem(QString(), QVariant());
    for (cdsState->first(); !cdsState->eof(); cdsState->next())
        cbState->addItem(
            cdsState->fieldByName(QStringLiteral("StateName"))->value().toString(),
            QVariant::fromValue(cdsState->fieldByName(QStringLiteral("id_State"))->value().toInt()));
    cdsMSGPr->close();
    cdsMSGPr->setProvider(DM->rsCA, names::provider::dsMSGPr);
    cdsMSGPr->setParam(QStringLiteral("@id_MSG"), id);
    cdsMSGPr->open();
    m_read = false;
    m_closed = false;
    m_author = DM->id_User;
    m_closeDate = Value();
    if (!cdsMSGPr->isEmpty()) {
        auto value = [this](const char* name) { return cdsMSGPr->fieldByName(QLatin1String(name))->value(); };
        edDate->setText(stamp(value("DateCreate")));
        edAuthor->setText(value("FIO").toString());
        memBody->setPlainText(value("Body").toString());
        memReply->setPlainText(value("RepBody").toString());
        m_closeDate = value("DateClose");
        edClosed->setText(stamp(m_closeDate));
        const int state = cbState->findData(QVariant::fromValue(value("id_State").toInt()));
        cbState->setCurrentIndex(state < 0 ? 0 : state);
        m_author = value("id_User");
        m_read = value("WasRead").toBool();
        m_closed = !m_closeDate.isNull();
    }
    setMemoReadOnly(memBody, m_closed || m_read);
    setMemoReadOnly(memReply, true);
    cbState->setEnabled(false);
}

bool TfMSGProp::Validate() {
    if (!memBody->toPlainText().trimmed().isEmpty())
        return true;
    DialogService::show(MessageKind::Error, QString(), QStringLiteral("Не введено сообщение"),
                        MessageButton::Ok, MessageButton::None, this);
    memBody->setFocus();
    return false;
}

bool TfMSGProp::Save() {
    const QVariant stateData = cbState->currentData();
    const Value state = stateData.isValid() ? Value(stateData.toLongLong()) : Value();
    ServerTransGuard trans(DM->rsCA);
    bool done = false;
    if (isNew()) {
        const Value answer =
            DM->rsCA->call(names::method::MSG_Add, {memBody->toPlainText(), DM->id_User, m_read, m_closeDate,
                                                    memoTextOrNull(memReply), state});
        done = !answer.isNull() && answer.toInt() != -1;
        if (done)
            m_id = answer;
    } else {
        done = DM->rsCA
                   ->call(names::method::MSG_Edit, {m_id, memBody->toPlainText(), m_author, m_read,
                                                    m_closeDate, memoTextOrNull(memReply), state})
                   .toInt() == 1;
    }
    if (!done) {
        trans.Rollback();
        DialogService::error(TxtMsgSaveFailed, {}, this);
        return false;
    }
    trans.Commit();
    return true;
}

void TfMSGProp::SetReadOnlyIfClosed() {
    if (m_closed)
        return;
    setMemoReadOnly(memReply, false);
    cbState->setEnabled(true);
}

QStringList TfMSGProp::PrintLines() const {
    const QString dashes(47, QLatin1Char('-'));
    QStringList lines{QStringLiteral("Сообщение"),
                      QStringLiteral("от ") + edAuthor->text() + QLatin1Char(' ') + edDate->text(), dashes,
                      QString()};
    lines += memBody->toPlainText().split(QLatin1Char('\n'));
    if (!memReply->toPlainText().isEmpty()) {
        lines += {QStringLiteral("Ответ"), dashes, QString()};
        lines += memReply->toPlainText().split(QLatin1Char('\n'));
    }
    return lines;
}
