/*
 * Builds the named line edits and tool bar actions that organisation windows share, and limits
 * chosen edits to digits.
 */
#include "documents/orgs/OrgFields.h"

#include "platform/ui/editors/DigitsOnly.h"

#include <QAction>
#include <QFormLayout>
#include <QLineEdit>
#include <QToolBar>

QLineEdit* AddOrgField(QWidget* owner, QFormLayout* form, const char* name, const QString& label, int size) {
    auto* box = new QLineEdit(owner);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxLength(size);
    form->addRow(label, box);
    return box;
}

void AcceptOrgDigits(QLineEdit* edit, int digits, const QString& fieldName) {
    // Replaces the limit given when the edit was made, so the later call decides how many
    // characters fit.
    edit->setMaxLength(digits);
    ravel::DigitsOnly::attach(edit, fieldName);
}

QAction* AddOrgAction(QObject* owner, QToolBar* bar, const char* name, const QString& text) {
    auto* a = new QAction(text, owner);
    a->setObjectName(QString::fromLatin1(name));
    bar->addAction(a);
    return a;
}
