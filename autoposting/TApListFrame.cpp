/*
 * Adds copying, marking and deletion of several rows to the catalog frame for the condition and
 * template lists. Adding, editing and copying all go through openEditor, which the derived list
 * supplies; when the editor saves, it sends WM_SAVED back and event moves the list to that row.
 */
#include "autoposting/TApListFrame.h"

#include "autoposting/ApRowRemoval.h"
#include "autoposting/model/ApTexts.h"
#include "core/TDM.h"
#include "core/WindowMessages.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WindowMessage.h"

#include <QAction>
#include <QToolBar>

using namespace ravel;

TApListFrame::TApListFrame(QWidget* parent, const QString& className, const QString& keyField)
    : TCatalogFrame(parent, className, keyField), m_lists(*DM) {
    m_list.aCopy = new QAction(QStringLiteral("Копировать"), this);
    m_list.aCopy->setObjectName(QStringLiteral("aCopy"));
    m_list.aSelAll = new QAction(QStringLiteral("Выделить все"), this);
    m_list.aSelAll->setObjectName(QStringLiteral("aSelAll"));
    m_list.aSelAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // Ctrl+A works only while the focus is in this frame or its children, and the action must be
    // added to the frame for the shortcut to be active.
    m_list.aSelAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_list.aSelAll);
    ToolBar->insertAction(m_actions.aDel, m_list.aCopy);
    ToolBar->insertSeparator(m_actions.aRefresh);
    connectGuarded(m_list.aCopy, &QAction::triggered, this, [this] { CopyExecute(); });
    connectGuarded(m_list.aSelAll, &QAction::triggered, this, [this] { grid->selectAllRows(); });
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->addActions({m_actions.aAdd, m_actions.aDel, separator, m_actions.aEdit});
    grid->setMultiSelect(true);
}

// Adding stays available on an empty list, while the other three actions need a row.
void TApListFrame::currentRowChanged() {
    const bool any = !listEmpty();
    m_actions.aEdit->setEnabled(any);
    m_actions.aDel->setEnabled(any);
    m_list.aCopy->setEnabled(any);
}

void TApListFrame::EditExecute() {
    const Value id = currentId();
    if (!id.isNull())
        openEditor(id.toInt(), false);
}

void TApListFrame::CopyExecute() {
    const Value id = currentId();
    // The id names the row to copy from; the flag tells the editor to make a new one.
    if (!id.isNull())
        openEditor(id.toInt(), true);
}

void TApListFrame::DelExecute() {
    // The marked keys go along with the current id, and the derived class supplies the texts and
    // the deletion itself.
    ApRowRemoval{askDeleteOne(), askDeleteMany(),
                 [this](const QVector<Value>& ids) { return removeRows(ids); },
                 [this](int kept) { return notDeletedText(kept); }}
        .run(*this, currentId(), grid->selectedKeys());
}

bool TApListFrame::event(QEvent* event) {
    if (event->type() == WindowMessage::eventType()) {
        auto* m = static_cast<WindowMessage*>(event);
        if (m->message() == WM_SAVED)
            RefreshAndLocate(Value(m->wParam()));
        // Window messages other than WM_SAVED also end here and do not reach the base class.
        return true;
    }
    return TCatalogFrame::event(event);
}

#include "moc_TApListFrame.cpp"
