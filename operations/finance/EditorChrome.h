#pragma once

#include <QString>
#include <functional>

class QBoxLayout;
class QCloseEvent;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TfBJByOper;
class QWidget;

/// The bottom button row the money editors share, left to right as the buttons are added, and their
/// close query.
class EditorChrome {
public:
    EditorChrome(QWidget* window, QBoxLayout* layout);

    QPushButton* button(const QString& text);
    /// A button that drops down its own menu.
    QToolButton* menuButton(const QString& text);

    /// The close query of an editor closed without a result or with Cancel while modified: "Сохранить
    /// операцию?" — Cancel keeps the window, Yes keeps it and presses OK (later, outside the close), No
    /// closes. True when the close may go on.
    static bool closeQuery(QWidget* window, QCloseEvent* event, const std::function<bool()>& modified,
                           const std::function<void()>& pressOk);

    static QLineEdit* readOnlyEdit(QWidget* parent);

    /// The "who and when" page of the finance and offset editors, with the budget lines under it.
    struct InfoPage {
        QLineEdit* creator = nullptr;
        QLineEdit* dateLocal = nullptr;
        QLineEdit* checker = nullptr;
        QLineEdit* checkDate = nullptr;
        TfBJByOper* budget = nullptr;
    };
    static InfoPage addInfoPage(QTabWidget* pages);
    /// The page of generated operations; its list is the archive frame's, so its button waits disabled.
    static QPushButton* addGeneratedPage(QTabWidget* pages);

private:
    QWidget* m_window;
    QHBoxLayout* m_row;
};
