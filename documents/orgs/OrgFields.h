#pragma once

#include <QString>

class QAction;
class QFormLayout;
class QLineEdit;
class QObject;
class QToolBar;
class QWidget;

// The fields and tool bar actions the organisation windows build the same way, made once.

/// A line edit named name of at most size characters, added to form under label.
QLineEdit* AddOrgField(QWidget* owner, QFormLayout* form, const char* name, const QString& label, int size);
/// The edit takes up to digits digits and nothing else: what is no digit is refused naming the field.
void AcceptOrgDigits(QLineEdit* edit, int digits, const QString& fieldName);
/// An action named name on the tool bar, owned by owner.
QAction* AddOrgAction(QObject* owner, QToolBar* bar, const char* name, const QString& text);
