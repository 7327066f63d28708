#pragma once

#include "platform/ui/grid/DataGridColumn.h"

#include <QObject>
#include <QString>

class QAction;
class QWidget;

namespace ravel {
class ClientDataSet;
class DataGrid;
} // namespace ravel

/// The "Контакты" and "Комментарии" pages of the counterparty and representative windows: grids and
/// actions over the window's two datasets, edited locally through the contact and comment dialogs.
class CaContactsComments : public QObject {
    Q_OBJECT
public:
    CaContactsComments(ravel::ClientDataSet* contacts, ravel::ClientDataSet* comments, QWidget* contactPage,
                       QWidget* commentPage, QObject* parent = nullptr);

    /// Action state after the datasets changed.
    void updateActions();

    void newContact();
    void editContact();
    void deleteContact();
    void newComment();
    /// The author of an edited comment stays; the server keeps who edited it.
    void editComment();
    void deleteComment();

    /// A grid column of the counterparty windows; without a width it fits its texts.
    static ravel::DataGridColumn gridColumn(const QString& field, const QString& title, int width = 0);
    /// Colours and wrapping of a comment grid: red for negative, green for positive comments.
    static void styleCommentGrid(ravel::DataGrid* grid, ravel::ClientDataSet* comments);

    /// The two grids' layouts under keyBase + the grid's name.
    void loadGridLayouts(const QString& keyBase);
    void saveGridLayouts(const QString& keyBase);

private:
    ravel::DataGrid* dbgContact = nullptr;
    ravel::DataGrid* dbgComment = nullptr;
    QAction* aContNew = nullptr;
    QAction* aContProp = nullptr;
    QAction* aContDelete = nullptr;
    QAction* aCommentNew = nullptr;
    QAction* aCommentProp = nullptr;
    QAction* aCommentDel = nullptr;
    ravel::ClientDataSet* m_contacts;
    ravel::ClientDataSet* m_comments;
};

inline const QString TxtCaDeleteContact = QStringLiteral("Удалить контактную информацию?");
inline const QString TxtCaDeleteComment = QStringLiteral("Удалить комментарий?");
