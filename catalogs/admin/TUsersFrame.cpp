/*
 * Lists users in a catalog frame, optionally for one group, and builds a display name for a form
 * that picks a user. The constructor binds the data set and columns, Init sets the group and opens
 * it, and the add, edit and delete handlers work through the detail form or UserModel and then
 * read the list again. Holders of the administrator right get one more column, computed on the
 * client.
 */
#include "catalogs/admin/TUsersFrame.h"

#include "catalogs/admin/uFormApi_Admin.h"
#include "catalogs/base/CatalogWidgets.h"
#include "common/Funcs.h"
#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QLabel>

using namespace ravel;

TUsersFrame::TUsersFrame(QWidget* parent)
    : TCatalogFrame(parent, QStringLiteral("TUsersFrame"), QStringLiteral("id_User")), m_model(*DM) {
    FilterLabel->setText(QStringLiteral("Фамилия:"));
    m_model.bindList(*cds);
    QVector<DataGridColumn> columns{CatalogColumn("LastName", "Фамилия"), CatalogColumn("FirstName", "Имя"),
                                    CatalogColumn("MiddleName", "Отчество"), CatalogColumn("Login", "Логин")};
    if (DM->HasRight(func::Admin, func::NoBusiness)) {
        // The flag reads "Да" for an administrator and nothing otherwise.
        cds->addField(AdminText, FieldType::String, 3, FieldKind::Calculated);
        // Uses the data set passed in and captures nothing, so it does not depend on the frame. A
        // missing or false flag gives an empty text.
        cds->onCalcFields = [](ClientDataSet& ds) {
            Field* flag = ds.findField(QStringLiteral("id_UADM"));
            ds.fieldByName(AdminText)->setValue(flag && flag->value().toBool() ? QStringLiteral("Да")
                                                                               : QString());
        };
        columns.append(CatalogColumn(AdminText, "Админ"));
    }
    grid->setColumns(columns);
}

void TUsersFrame::Init(int group) {
    if (readOnly()) {
        m_actions.aAdd->setEnabled(false);
        m_actions.aDel->setEnabled(false);
    }
    cds->close();
    // A negative group leaves the parameter as it stands, while 0 is passed on like any other id.
    if (group >= 0)
        cds->setParam(QStringLiteral("Id_Group"), group);
    cds->open();
    LoadState();
    afterOpen();
}

void TUsersFrame::AddExecute() {
    Value id = -1;
    if (EditUserDetails(id, false))
        RefreshAndLocate(id);
}

void TUsersFrame::EditExecute() {
    Value id = currentId();
    // The result is not used: the list is read again and positioned on the user even after a
    // cancelled edit.
    EditUserDetails(id, readOnly());
    RefreshAndLocate(id);
}

void TUsersFrame::DelExecute() {
    if (!ConfirmDeleteRecord())
        return;
    if (!m_model.remove(currentId()))
        DialogService::error(TxtDeleteRefused);
    // Runs after a refused delete too, so the list matches the stored users.
    Refresh();
}

TUsersPickForm::TUsersPickForm(QWidget* parent) : TCatalogForm(parent, QStringLiteral("Пользователи")) {
    setObjectName(QStringLiteral("TUsersForm"));
}

QString TUsersPickForm::pickedName() const {
    QString name;
    for (const char* f : {"LastName", "FirstName", "MiddleName"}) {
        // A field the list lacks counts as empty.
        Field* field = frame()->rows().findField(QLatin1String(f));
        const QString part = field ? field->value().toString() : QString();
        if (part.isEmpty())
            continue;
        // The space is added only between parts that have text: "A", an empty first name and "C"
        // give "A C", without a double or trailing space. With all parts empty the result is
        // empty.
        if (!name.isEmpty())
            name += QLatin1Char(' ');
        name += part;
    }
    return name;
}

#include "moc_TUsersFrame.cpp"
