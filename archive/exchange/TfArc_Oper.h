#pragma once

#include "archive/exchange/ArcOperModel.h"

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
    ravel::DataGrid* RxDBGrid1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QAction* aAdd = nullptr;
    QAction* aDel = nullptr;
    QAction* aSave = nullptr;
    QAction* aLoad = nullptr;
    QAction* aRefresh = nullptr;

    void SetBusiness(qint64 business);
    /// "Архивировать операции"; a null date asks for one.
    void AddClick(const QDate& date = QDate());
    /// "Удалить архив": the chosen run, after two questions.
    void DelClick();
    /// "Экспортировать архив операций"; an empty path asks for the file.
    void SaveClick(const QString& path = QString());
    /// "Импортировать архив операций"; no files asks for them.
    void LoadClick(const QStringList& files = QStringList());
    void updateActions();

private:
    ArcOperModel m_model;
};
