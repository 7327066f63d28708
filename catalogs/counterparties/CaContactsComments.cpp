/*
 * Runs the contact and comment pages of a counterparty: it builds a tool bar and a grid on each
 * page and edits the two datasets it is given. Each action follows the same path: a dialog fills
 * local values, and only after it is accepted are they written to the dataset between append() or
 * edit() and post(). The datasets' signals lead back to updateActions, which enables editing and
 * deleting according to whether rows exist. This code changes the datasets only and makes no call
 * that sends the changes on.
 */
#include "catalogs/counterparties/CaContactsComments.h"

#include "catalogs/base/CatalogWidgets.h"
#include "catalogs/base/model/CaTexts.h"
#include "catalogs/counterparties/TCAContact.h"
#include "catalogs/counterparties/TComment.h"
#include "core/TDM.h"
#include "core/grid/GridServices.h"
#include "core/settings/GridLayout.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QHeaderView>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;

namespace {

// The limit handed to the comment dialog for new and edited comments alike.
constexpr int CommentLength = 255;

// The bar belongs to the page, but the actions keep their own parent, as addAction takes no
// ownership.
QToolBar* toolBar(QWidget* page, const QList<QAction*>& actions) {
    auto* bar = new QToolBar(page);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* a : actions)
        bar->addAction(a);
    return bar;
}

// Any answer other than Yes leaves the record in place.
bool confirmDelete(const QString& text) {
    return ravel::DialogService::show(ravel::MessageKind::Confirmation, CaTexts::CapConfirmDelete, text,
                                      ravel::MessageButton::Yes | ravel::MessageButton::No) ==
           ravel::MessageButton::Yes;
}

// Reads the dataset's current row, so the caller makes sure first that there is one.
QString str(ravel::ClientDataSet* ds, const char* field) {
    return ds->fieldByName(QLatin1String(field))->asString();
}

// Call it only between append() or edit() and post(), while the row accepts changes.
void setStr(ravel::ClientDataSet* ds, const char* field, const QString& v) {
    ds->fieldByName(QLatin1String(field))->setValue(Value(v));
}

} // namespace

// Keeps plain pointers to both datasets, which have to outlive this object. The pages should come
// without a layout, because Qt does not install a second one on a widget. The actions are created
// first, since the tool bars take them.
CaContactsComments::CaContactsComments(ravel::ClientDataSet* contacts, ravel::ClientDataSet* comments,
                                       QWidget* contactPage, QWidget* commentPage, QObject* parent)
    : QObject(parent), m_contacts(contacts), m_comments(comments) {
    aContNew = action(this, "aContNew", CaTexts::aNew);
    aContProp = action(this, "aContProp", CaTexts::aProperty);
    aContDelete = action(this, "aContDelete", CaTexts::aDelete);
    aCommentNew = action(this, "aCommentNew", CaTexts::aNew);
    aCommentProp = action(this, "aCommentProp", CaTexts::aProperty);
    aCommentDel = action(this, "aCommentDel", CaTexts::aDelete);

    dbgContact = new ravel::DataGrid(contactPage);
    dbgContact->setObjectName(QStringLiteral("dbgContact"));
    dbgContact->setReadOnly(true);
    // Sorting is done by the titleClicked handler below, so the grid must not sort on its own as
    // well.
    dbgContact->setAutoSort(false);
    dbgContact->setDataSet(contacts);
    dbgContact->setColumns(
        {CaContactsComments::gridColumn(QStringLiteral("FIO"), QStringLiteral("Контактное лицо"), 180),
         CaContactsComments::gridColumn(QStringLiteral("Post"), QStringLiteral("Должность"), 100),
         CaContactsComments::gridColumn(QStringLiteral("Phone"), QStringLiteral("Телефон"), 100),
         CaContactsComments::gridColumn(QStringLiteral("email"), QStringLiteral("e-mail"), 120)});
    auto* cl = new QVBoxLayout(contactPage);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(toolBar(contactPage, {aContNew, aContProp, aContDelete}));
    cl->addWidget(dbgContact, 1);

    dbgComment = new ravel::DataGrid(commentPage);
    dbgComment->setObjectName(QStringLiteral("dbgComment"));
    dbgComment->setReadOnly(true);
    dbgComment->setDataSet(comments);
    dbgComment->setColumns(
        {CaContactsComments::gridColumn(QStringLiteral("Comment"), QStringLiteral("Комментарий"), 360)});
    // Applied after the dataset and columns are set; the colours need a CommentType field that is
    // not among the columns shown.
    styleCommentGrid(dbgComment, comments);
    auto* ml = new QVBoxLayout(commentPage);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->addWidget(toolBar(commentPage, {aCommentNew, aCommentProp, aCommentDel}));
    ml->addWidget(dbgComment, 1);

    connectGuarded(aContNew, &QAction::triggered, this, &CaContactsComments::newContact);
    connectGuarded(aContProp, &QAction::triggered, this, &CaContactsComments::editContact);
    connectGuarded(aContDelete, &QAction::triggered, this, &CaContactsComments::deleteContact);
    connectGuarded(aCommentNew, &QAction::triggered, this, &CaContactsComments::newComment);
    connectGuarded(aCommentProp, &QAction::triggered, this, &CaContactsComments::editComment);
    connectGuarded(aCommentDel, &QAction::triggered, this, &CaContactsComments::deleteComment);
    // Activating a row bypasses the action, so its enabled state is tested here to keep both ways
    // in agreement.
    connectGuarded(dbgContact, &ravel::DataGrid::rowActivated, this, [this](int) {
        if (aContProp->isEnabled())
            editContact();
    });
    connectGuarded(dbgComment, &ravel::DataGrid::rowActivated, this, [this](int) {
        if (aCommentProp->isEnabled())
            editComment();
    });
    connectGuarded(dbgContact, &ravel::DataGrid::titleClicked, this,
                   [this](int column, Qt::KeyboardModifiers) {
                       // A column may have no field behind it, in which case the click is ignored.
                       if (ravel::Field* f = dbgContact->columnField(column))
                           SortByFieldClick(f);
                   });
    // Covers loading as well as rows that other code adds or removes, so the buttons do not depend
    // on the methods below alone.
    for (ravel::ClientDataSet* ds : {contacts, comments}) {
        connectGuarded(ds, &ravel::ClientDataSet::dataReset, this, &CaContactsComments::updateActions);
        connectGuarded(ds, &ravel::ClientDataSet::rowInserted, this, &CaContactsComments::updateActions);
        connectGuarded(ds, &ravel::ClientDataSet::rowRemoved, this, &CaContactsComments::updateActions);
    }
    // Sets the starting state, because the signals report only later changes.
    updateActions();
}

// No separator is added: keyBase "Card/" gives "Card/dbgContact". The caller includes one if it
// wants it.
void CaContactsComments::loadGridLayouts(const QString& keyBase) {
    LoadGridLayout(dbgContact, keyBase + QStringLiteral("dbgContact"));
    LoadGridLayout(dbgComment, keyBase + QStringLiteral("dbgComment"));
}

// Has to use the same key suffixes as loadGridLayouts, or saved layouts would not be found again.
void CaContactsComments::saveGridLayouts(const QString& keyBase) {
    SaveGridLayout(dbgContact, keyBase + QStringLiteral("dbgContact"));
    SaveGridLayout(dbgComment, keyBase + QStringLiteral("dbgComment"));
}

// active() is tested first, so a closed dataset is never asked whether it is empty. The two "new"
// actions are not touched and stay available with no rows.
void CaContactsComments::updateActions() {
    const bool contacts = m_contacts->active() && !m_contacts->isEmpty();
    aContProp->setEnabled(contacts);
    aContDelete->setEnabled(contacts);
    const bool comments = m_comments->active() && !m_comments->isEmpty();
    aCommentProp->setEnabled(comments);
    aCommentDel->setEnabled(comments);
}

// Sets only these three members; the rest of the column keeps its defaults.
ravel::DataGridColumn CaContactsComments::gridColumn(const QString& field, const QString& title, int width) {
    ravel::DataGridColumn c;
    c.fieldName = field;
    c.title = title;
    c.width = width;
    return c;
}

// Uses nothing but its arguments, so it can style any grid over a dataset of comments. The row
// function keeps the dataset pointer, which has to stay valid as long as the grid draws rows.
void CaContactsComments::styleCommentGrid(ravel::DataGrid* grid, ravel::ClientDataSet* comments) {
    grid->view()->setWordWrap(true);
    grid->view()->verticalHeader()->setVisible(true);
    // Lets the row height follow the wrapped text, so long comments are not cut to one line.
    grid->view()->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->setRowStyleFunction([comments](int row, ravel::DataGridRowStyle& style) {
        // Looked up for each row instead of once, as the dataset may be closed or without fields
        // when the function is installed; a negative index leaves the default style.
        const int typeField = comments->fieldIndex(QStringLiteral("CommentType"));
        // The grid may ask for a row that the dataset no longer has.
        if (typeField < 0 || row >= comments->visibleRowCount())
            return;
        // Read by row number, which leaves the current record alone. Type -1 turns red and 1 dark
        // green; others, such as the 0 a new comment starts with, keep the default colour.
        const qint64 type = comments->valueAt(row, typeField).toInt();
        if (type == -1)
            style.foreground = Qt::red;
        else if (type == 1)
            style.foreground = Qt::darkGreen;
    });
}

void CaContactsComments::newContact() {
    TContact c;
    if (!ShowCAContact(c))
        return;
    // Appended only after the dialog was accepted, so cancelling leaves no unfinished row behind.
    m_contacts->append();
    setStr(m_contacts, "FIO", c.FIO);
    setStr(m_contacts, "Post", c.Post);
    setStr(m_contacts, "Phone", c.Phone);
    setStr(m_contacts, "email", c.Mail);
    m_contacts->post();
    updateActions();
}

// Works on the current row. The number of rows stays the same, so the actions need no update.
void CaContactsComments::editContact() {
    if (m_contacts->isEmpty())
        return;
    // The values go in by position, so their order has to match the members of TContact.
    TContact c{str(m_contacts, "FIO"), str(m_contacts, "Post"), str(m_contacts, "Phone"),
               str(m_contacts, "email")};
    if (!ShowCAContact(c))
        return;
    m_contacts->edit();
    setStr(m_contacts, "FIO", c.FIO);
    setStr(m_contacts, "Post", c.Post);
    setStr(m_contacts, "Phone", c.Phone);
    setStr(m_contacts, "email", c.Mail);
    m_contacts->post();
}

// The empty test comes first, so without a row no question is asked.
void CaContactsComments::deleteContact() {
    if (m_contacts->isEmpty() || !confirmDelete(TxtCaDeleteContact))
        return;
    m_contacts->deleteRecord();
    updateActions();
}

// OpenComment takes the type and text by reference: they go in as starting values and come back as
// the user's input.
void CaContactsComments::newComment() {
    int type = 0;
    QString text;
    if (!OpenComment(type, text, CommentLength))
        return;
    m_comments->append();
    m_comments->fieldByName(QStringLiteral("CommentType"))->setValue(Value(type));
    setStr(m_comments, "Comment", text);
    // Records the session's user as the comment's author, or Null when there is no data module.
    m_comments->fieldByName(QStringLiteral("id_User"))->setValue(DM ? DM->id_User : Value());
    m_comments->post();
    updateActions();
}

// Writes back type and text but not id_User, so the comment keeps the user it was created with.
void CaContactsComments::editComment() {
    if (m_comments->isEmpty())
        return;
    int type = static_cast<int>(m_comments->fieldByName(QStringLiteral("CommentType"))->asInteger());
    QString text = str(m_comments, "Comment");
    if (!OpenComment(type, text, CommentLength))
        return;
    m_comments->edit();
    m_comments->fieldByName(QStringLiteral("CommentType"))->setValue(Value(type));
    setStr(m_comments, "Comment", text);
    m_comments->post();
}

// Deletes the current row after a Yes, then refreshes the actions, since this may have been the
// last comment.
void CaContactsComments::deleteComment() {
    if (m_comments->isEmpty() || !confirmDelete(TxtCaDeleteComment))
        return;
    m_comments->deleteRecord();
    updateActions();
}

#include "moc_CaContactsComments.cpp"
