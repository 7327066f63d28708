#pragma once

#include "archive/exchange/model/ArcOperModel.h"

#include <QWidget>

class QAction;
class QToolBar;
namespace ravel {
class DataGrid;
}

/// The archiving runs of a business and what is done with them: a new run before a date, the deletion of
/// the chosen run, archive files written from the archive and restored from files.
class TfArc_Oper : public QWidget {
    Q_OBJECT
public:
    explicit TfArc_Oper(QWidget* parent = nullptr);

    ArcOperModel& model() { return m_model; }

    /// The frame's commands, each named as its object.
    struct Actions {
        QAction* aAdd = nullptr;
        QAction* aDel = nullptr;
        QAction* aSave = nullptr;
        QAction* aLoad = nullptr;
        QAction* aRefresh = nullptr;
        QAction* aExcel = nullptr;
        QAction* aSelectAll = nullptr;
    };
    const Actions& actions() const { return m_actions; }

    /// The name heads the list's spreadsheet export.
    void SetBusiness(qint64 business, const QString& name = QString());
    /// "Архивировать операции"; a null date asks for one.
    void AddClick(const QDate& date = QDate());
    /// "Удалить архив": the chosen run, after two questions.
    void DelClick();
    /// "Экспортировать архив операций"; an empty path asks for the file.
    void SaveClick(const QString& path = QString());
    /// "Импортировать архив операций": the files in their order; none given gathers them in the import
    /// dialog first (its OK with an empty list imports nothing and says the import is done).
    void LoadClick(const QStringList& files = QStringList());
    void updateActions();

private:
    ravel::DataGrid* RxDBGrid1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    Actions m_actions;

    ArcOperModel m_model;
    QString m_businessName;
};
