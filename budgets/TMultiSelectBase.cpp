/*
 * Builds a two-pane window that collects objects in a list and hands them on one by one. The add
 * actions call the derived class, which passes its rows to gather; the handler then redraws the
 * right-hand list from m_list, the one place where the gathered objects are kept. Derived classes
 * call updateSourceActions whenever their source changes, and a caller runs AddGathered once the
 * dialog has been accepted.
 */
#include "budgets/TMultiSelectBase.h"

#include "core/input/TPrgForm.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using ravel::connectGuarded;

TMultiSelectBase::TMultiSelectBase(const QString& sourceCaption, const QString& chosenCaption,
                                   QWidget* parent)
    : QDialog(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    gbSource = new QGroupBox(sourceCaption, this);
    gbSource->setObjectName(QStringLiteral("gbSource"));
    sourceLayout = new QVBoxLayout(gbSource);
    row->addWidget(gbSource, 3);
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    // The pointer to member lets one lambda create an action, store it in its field of m_actions
    // and give it a button. Each action starts disabled, since both the source and the gathered
    // list are empty at this point.
    const auto add = [this, middle](QAction* Actions::*member, const char* name, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(false);
        m_actions.*member = a;
        auto* button = new QToolButton(this);
        button->setDefaultAction(a);
        middle->addWidget(button);
    };
    add(&Actions::aAddOne, "aAddOne", QStringLiteral(">"));
    add(&Actions::aDelOne, "aDelOne", QStringLiteral("<"));
    add(&Actions::aAddAll, "aAddAll", QStringLiteral(">>"));
    add(&Actions::aDelAll, "aDelAll", QStringLiteral("<<"));
    middle->addStretch(1);
    row->addLayout(middle);
    auto* chosen = new QGroupBox(chosenCaption, this);
    auto* chosenLayout = new QVBoxLayout(chosen);
    grdCA = new QListWidget(chosen);
    grdCA->setObjectName(QStringLiteral("grdCA"));
    chosenLayout->addWidget(grdCA);
    row->addWidget(chosen, 2);
    layout->addLayout(row, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(900, 500);
    // addSelected and addEvery are pure virtual here; they are called only when an action fires,
    // by which time the derived object is complete.
    connectGuarded(m_actions.aAddOne, &QAction::triggered, this, [this] {
        addSelected();
        showList();
    });
    connectGuarded(m_actions.aAddAll, &QAction::triggered, this, [this] {
        addEvery();
        showList();
    });
    // showList adds the names in the order of m_list, so a row number in the widget is also the
    // index of the entry.
    connectGuarded(m_actions.aDelOne, &QAction::triggered, this, [this] {
        m_list.removeAt(grdCA->currentRow());
        showList();
    });
    connectGuarded(m_actions.aDelAll, &QAction::triggered, this, [this] {
        m_list.clear();
        showList();
    });
    connect(grdCA, &QListWidget::itemDoubleClicked, m_actions.aDelOne, &QAction::trigger);
    connectGuarded(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TMultiSelectBase::gather(qint64 id, const QString& name) {
    m_list.add(id, name);
}

// Clearing the widget loses the current row, so it is remembered and cut to the new length.
// Removing row 3 of four leaves three rows, and qMin(3, 2) makes row 2 current; an empty list
// gives -1, no row.
void TMultiSelectBase::showList() {
    const int current = grdCA->currentRow();
    grdCA->clear();
    for (const BJGatherList::Entry& e : m_list.entries())
        grdCA->addItem(e.name);
    grdCA->setCurrentRow(qMin(current, grdCA->count() - 1));
    updateChosenActions();
}

void TMultiSelectBase::updateSourceActions() {
    const bool any = !sourceEmpty();
    m_actions.aAddOne->setEnabled(any);
    m_actions.aAddAll->setEnabled(any);
}

void TMultiSelectBase::updateChosenActions() {
    const bool any = !m_list.isEmpty();
    btnOk->setEnabled(any);
    m_actions.aDelOne->setEnabled(any);
    m_actions.aDelAll->setEnabled(any);
}

// The closer is declared before the loop, so it lives until the function is left, even when add
// throws. The count is taken once, so add must not change the gathered list.
void TMultiSelectBase::AddGathered(const Add& add, const QString& progressText) {
    const PrgFormCloser closer;
    const int count = static_cast<int>(m_list.entries().size());
    for (int i = 0; i < count; ++i) {
        ShowPrgForm(this, i + 1, count, progressText);
        add(m_list.entries()[i].id, m_list.entries()[i].name);
    }
}

#include "moc_TMultiSelectBase.cpp"
