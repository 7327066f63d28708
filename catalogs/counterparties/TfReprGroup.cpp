/*
 * Prompts for the name of a representative group. Both the new and the edit prompt use one modal
 * text query, and neither touches the parent.
 */
#include "catalogs/counterparties/TfReprGroup.h"

#include "platform/ui/DialogService.h"

#include <QInputDialog>

using namespace ravel;

TfReprGroup::TfReprGroup(QWidget* parent) : TfGroupTree(parent, GroupTreeModel::Representatives) {
    setObjectName(QStringLiteral("fReprGroup1"));
    assemble({m_actions.aNew, m_actions.aProperty, m_actions.aDelete, m_actions.aRefreshe},
             {m_actions.aNew, m_actions.aDelete, nullptr, m_actions.aProperty});
    OrgTreeViewChange();
}

bool TfReprGroup::askNew(QString& name, bool& showInRoot, Value&, const Value&) {
    // Written before the query, so it is false even when the user cancels.
    showInRoot = false;
    return InputQuery(CapGroup, QStringLiteral("Название"), name);
}

bool TfReprGroup::askEdit(QString& name, bool& showInRoot, Value&) {
    showInRoot = false;
    return InputQuery(CapGroup, QStringLiteral("Название"), name);
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
    QInputDialog dialog;
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    if (runModal(dialog) != QDialog::Accepted)
        return false;
    // Written only on OK, so a cancel leaves the caller's text alone. An empty text confirmed with
    // OK still returns true.
    value = dialog.textValue();
    return true;
}

#include "moc_TfReprGroup.cpp"
