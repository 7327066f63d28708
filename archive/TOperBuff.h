#pragma once

#include "archive/model/OperBuffModel.h"

#include <QWidget>

class QAction;
class QLineEdit;
class QPushButton;
class QToolBar;
class TfArc;

/// "Буфер операций": one buffer at a time in an archive frame, the choice of the buffer, and buffer files
/// written from it or read into it. One at a time, a child of the main window.
class TOperBuff : public QWidget {
    Q_OBJECT
public:
    explicit TOperBuff(QWidget* parent = nullptr);
    ~TOperBuff() override;

    OperBuffModel& model() { return m_model; }

    /// The window's commands, each named as its object.
    struct Actions {
        QAction* aLoad = nullptr;
        QAction* aSave = nullptr;
    };
    const Actions& actions() const { return m_actions; }

    /// Sets the window up on the temporary buffer.
    void ShowBuffContents();
    /// "...": lets the user choose the buffer shown.
    void ChooseClick();
    /// "Выгрузить операции" into the file; an empty path asks for one.
    void SaveClick(const QString& path = QString());
    /// "Загрузить операции" from the file; an empty path asks for one.
    void LoadClick(const QString& path = QString());
    void updateActions();

    static TOperBuff* instance();

private:
    TfArc* fArc1 = nullptr;
    QLineEdit* edBuffName = nullptr;
    QPushButton* btnChoose = nullptr;
    QToolBar* ToolBar1 = nullptr;
    Actions m_actions;

    void bindBuffer();

    OperBuffModel m_model;
};

/// Brings the buffer window to front, or creates it under the main window on the temporary buffer.
void ShowOperBuff(QWidget* mainWindow);
