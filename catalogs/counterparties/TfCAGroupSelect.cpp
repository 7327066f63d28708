/*
 * Pairs a stored group value with a read-only name field that the user can change only through the
 * button. A group set by code has its name looked up through the model, while a group picked in
 * the chooser brings its name along. Both paths store the value, set the text and then emit
 * groupChanged, so a listener reads a matching pair.
 */
#include "catalogs/counterparties/TfCAGroupSelect.h"

#include "catalogs/base/model/CaTexts.h"
#include "catalogs/counterparties/uFormApi_CA.h"
#include "common/Names.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/GuardedSlot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using ravel::connectGuarded;
using ravel::Value;
namespace names = ravel::names;

TfCAGroupSelect::TfCAGroupSelect(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("fCAGroupSelect"));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setReadOnly(true);
    Button1 = new QPushButton(QStringLiteral("..."), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    QFont bold = Button1->font();
    bold.setBold(true);
    Button1->setFont(bold);
    Button1->setMaximumWidth(30);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Группа"), this));
    layout->addWidget(edName, 1);
    layout->addWidget(Button1);
    connectGuarded(Button1, &QPushButton::clicked, this, &TfCAGroupSelect::choose);
}

// The signal goes out even when the group is the one already held.
void TfCAGroupSelect::SetGroupId(const Value& group) {
    m_group = group;
    edName->setText(m_model.groupName(group));
    Q_EMIT groupChanged();
}

QString TfCAGroupSelect::GetGroupName() const {
    return edName->text();
}

void TfCAGroupSelect::setChoice(const Value& group, const QString& name) {
    m_group = group;
    edName->setText(name);
    Q_EMIT groupChanged();
}

void TfCAGroupSelect::choose() {
    if (!Openers::get().SelectCAGroup)
        return;
    // The chooser works on copies, which start it at the current group; unless it returns true,
    // the stored group and the shown name stay as they were and no signal is sent.
    Value group = m_group;
    QString name = edName->text();
    if (Openers::get().SelectCAGroup(Value(m_business), group, name, true, true, true))
        setChoice(group, name);
}

#include "moc_TfCAGroupSelect.cpp"
