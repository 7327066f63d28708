#pragma once

#include "platform/ui/grid/DataGridColumn.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/NamedAction.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QLatin1String>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QWidget>

// Small widget builders that several catalog windows share.

/// An action with an object name, owned by owner.
inline QAction* action(QObject* owner, const char* name, const QString& caption) {
    return ravel::namedAction(owner, name, caption);
}

/// A line edit taking at most maxLength characters.
inline QLineEdit* lineEdit(QWidget* parent, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setMaxLength(maxLength);
    return e;
}

/// The same with an object name.
inline QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength = 255) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

/// The OK and "Отмена" buttons of a dialog at the right of a row: OK accepts (the dialog's own accept),
/// Отмена rejects.
inline QHBoxLayout* OkCancelButtons(QDialog* dialog, const QString& okText) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(okText, dialog);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), dialog);
    ok->setDefault(true);
    row->addWidget(ok);
    row->addWidget(cancel);
    ravel::connectGuarded(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    ravel::connectGuarded(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

/// A grid column of the administration and dictionary lists.
inline ravel::DataGridColumn CatalogColumn(const QString& field, const QString& title,
                                           const QString& format = {}) {
    ravel::DataGridColumn c;
    c.fieldName = field;
    c.title = title;
    c.displayFormat = format;
    return c;
}
