/*
 * Lists the businesses and runs the commands on the current one. Each command asks or edits first,
 * then calls the model, then reads the grid again and has the data module reload its own list of
 * businesses, since that list is kept apart from the grid's. Which commands are enabled follows
 * from the current row, the read-only state and the user's rights, and is worked out anew whenever
 * the row changes.
 */
#include "catalogs/admin/TBusinessesFrame.h"

#include "catalogs/admin/uFormApi_Admin.h"
#include "catalogs/base/CatalogWidgets.h"
#include "common/Funcs.h"
#include "core/TDM.h"
#include "core/input/InputBoxes.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QToolBar>

using namespace ravel;

TBusinessesFrame::TBusinessesFrame(QWidget* parent)
    : TCatalogFrame(parent, QStringLiteral("TBusinessesFrame"), QStringLiteral("id_business")), m_model(*DM) {
    // The inherited delete command gives way to two others: hiding, which can be undone, and
    // erasing, which cannot.
    m_actions.aDel->setVisible(false);
    aHide = new QAction(QStringLiteral("Скрыть бизнес"), this);
    aHide->setObjectName(QStringLiteral("aHide"));
    aRestore = new QAction(QStringLiteral("Восстановить бизнес"), this);
    aRestore->setObjectName(QStringLiteral("aRestore"));
    aErase = new QAction(QStringLiteral("Стереть без восстановления"), this);
    aErase->setObjectName(QStringLiteral("aErase"));
    auto* sep1 = new QAction(this);
    sep1->setSeparator(true);
    auto* sep2 = new QAction(this);
    sep2->setSeparator(true);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->addActions({m_actions.aAdd, m_actions.aEdit, sep1, aHide, aRestore, sep2, aErase});
    connectGuarded(aHide, &QAction::triggered, this, [this] { HideExecute(); });
    connectGuarded(aRestore, &QAction::triggered, this, [this] { RestoreExecute(); });
    connectGuarded(aErase, &QAction::triggered, this, [this] { EraseExecute(); });
    m_model.bindList(*cds);
}

// Closes the list before setting its parameters, so that it opens again with them. The columns are
// built after opening because they depend on the fields the server returned.
void TBusinessesFrame::Init(bool readOnly, bool toolBar) {
    setReadOnly(readOnly);
    ToolBar->setVisible(toolBar);
    cds->close();
    cds->setParam(QStringLiteral("@id_User"), Value());
    cds->setParam(QStringLiteral("@UID"), Value());
    cds->open();
    QVector<DataGridColumn> columns;
    // The first entry spells out std::pair so that the type of the list can be deduced. The titles
    // are Cyrillic and have to be read as UTF-8, while the field names are plain Latin.
    for (const auto& [field, title] :
         {std::pair{"Name", "Наименование"}, {"Num", "Код"}, {"CurrencyName", "Валюта"}})
        if (cds->findField(QLatin1String(field)))
            columns.append(CatalogColumn(QLatin1String(field), QString::fromUtf8(title)));
    grid->setColumns(columns);
    LoadState();
    afterOpen();
}

// A result without the "Disabled" field counts as not hidden, so such a row offers hiding and not
// restoring.
bool TBusinessesFrame::currentDisabled() const {
    Field* f = cds->findField(QStringLiteral("Disabled"));
    return f && f->value().toBool();
}

// Hide and restore exclude each other: on a hidden row of an editable list aRestore is on and
// aHide off. An empty or read-only list turns off all four commands set here. Erasing also needs
// the administrator's right for the very business in the row.
void TBusinessesFrame::updateActions() {
    const bool rows = !listEmpty();
    const bool editable = rows && !readOnly();
    m_actions.aEdit->setEnabled(editable);
    aHide->setEnabled(editable && !currentDisabled());
    aRestore->setEnabled(editable && currentDisabled());
    aErase->setEnabled(editable && DM->HasRight(func::Admin, currentId()));
}

void TBusinessesFrame::AddExecute() {
    // The dialog takes -1 as a new business and writes the created key back into this variable,
    // which is how the new row can be found afterwards.
    Value id = -1;
    if (!EditBusinessDetails(id, readOnly()))
        return;
    RefreshAndLocate(id);
    DM->ReloadBusinesses();
}

void TBusinessesFrame::EditExecute() {
    // In a picker the row is the answer: the surrounding dialog is accepted and the business is
    // not opened. Without a dialog around the frame nothing happens.
    if (picker) {
        if (QDialog* form = qobject_cast<QDialog*>(window()))
            form->accept();
        return;
    }
    Value id = currentId();
    if (EditBusinessDetails(id, readOnly()))
        Refresh();
    DM->ReloadBusinesses();
    // Puts the cursor back on the edited business, by the key taken before the dialog opened.
    cds->locate(keyField(), id);
}

// The question has to end with a space and without a question mark, since the quoted name and the
// mark are appended here. "No" is the default button, so a stray Enter changes nothing. The list
// is read again after a refusal too.
void TBusinessesFrame::setHidden(int callType, const QString& question, const QString& caption) {
    if (DialogService::show(MessageKind::Confirmation, caption,
                            question + QLatin1Char('"') + currentName() + QStringLiteral("\"?"),
                            MessageButton::Yes | MessageButton::No, MessageButton::No) != MessageButton::Yes)
        return;
    // The server refuses without the administrator's right; the list then shows the unchanged mark.
    if (!m_model.setHidden(callType, currentId()))
        DialogService::error(TxtSaveFailed);
    Refresh();
    DM->ReloadBusinesses();
}

void TBusinessesFrame::HideExecute() {
    setHidden(2, QStringLiteral("Вы действительно хотите скрыть бизнес "),
              QStringLiteral("Подтвердите действие"));
}

void TBusinessesFrame::RestoreExecute() {
    setHidden(3, QStringLiteral("Вы действительно хотите восстановить бизнес "),
              QStringLiteral("Подтвердите восстановление"));
}

// Passes four gates in order: two confirmations, the password and the administrator's right.
// Declining or cancelling any of the first three leaves the business untouched. The key and the
// name are taken once at the start, so the questions, the right and the erasing all concern the
// same business.
void TBusinessesFrame::EraseExecute() {
    const Value id = currentId();
    const QString name = currentName();
    const QString caption = QStringLiteral("Подтвердите удаление");
    auto ask = [&caption](const QString& text) {
        return DialogService::show(MessageKind::Warning, caption, text,
                                   MessageButton::Yes | MessageButton::No,
                                   MessageButton::No) == MessageButton::Yes;
    };
    if (!ask(QStringLiteral("Вы действительно хотите стереть бизнес ") + name +
             QStringLiteral(" без возможности восстановления?")))
        return;
    if (!ask(QStringLiteral(
            "Бизнес и все данные по нему будет невозможно восстановить. Подтвердите удаление?")))
        return;
    Value password = QString();
    if (!InputBoxStr(this, QStringLiteral("Введите пароль"), QStringLiteral("Пароль"), password, -1,
                     QLatin1Char('*')))
        return;
    // The bound session only re-checks its own user's password: a wrong one logs nobody out.
    if (!m_model.passwordHolds(password)) {
        for (int i = 0; i < 4; ++i)
            QApplication::beep();
        DialogService::show(MessageKind::Error, QString(),
                            QStringLiteral("Неверный пароль. Программа будет закрыта"), MessageButton::Ok);
        // exit() merely tells the event loop to finish and then returns. The exception is what
        // leaves this method before the erasing below.
        QApplication::exit(1);
        throw SilentAbort();
    }
    DM->CheckRight(func::Admin, id);
    {
        // The cursor object lives to the end of this block, so the wait cursor covers the erasing
        // and not the reloading after it.
        WaitCursor wait;
        m_model.erase(id);
    }
    Refresh();
    // The list of the data module must not keep offering the erased business.
    DM->ReloadBusinesses();
}

#include "moc_TBusinessesFrame.cpp"
