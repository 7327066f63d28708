#include "documents/orgs/OrgFields.h"

#include <QAction>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolBar>

QLineEdit* AddOrgField(QWidget* owner, QFormLayout* form, const char* name, const QString& label, int size) {
    auto* box = new QLineEdit(owner);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxLength(size);
    form->addRow(label, box);
    return box;
}

void AcceptOrgDigits(QLineEdit* edit, int digits) {
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(digits)), edit));
}

QAction* AddOrgAction(QObject* owner, QToolBar* bar, const char* name, const QString& text) {
    auto* a = new QAction(text, owner);
    a->setObjectName(QString::fromLatin1(name));
    bar->addAction(a);
    return a;
}
