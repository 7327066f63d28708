#pragma once

#include "platform/ui/UnsavedWork.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

/// The window of a condition or template editor: OK checks and saves, then tells the list that opened it
/// (WM_SAVED with the saved id) and closes; closing otherwise asks "Сохранить данные?". A failed save
/// keeps the window open, shown and no longer confirmed, so closing asks again.
class TApEditWindow : public QWidget, public ravel::UnsavedWork {
    Q_OBJECT
public:
    TApEditWindow(QObject* notify, const QString& placementKey);

    /// Until OK, closing asks whatever was typed.
    bool holdsUnsavedWork() override { return !m_confirmed; }

protected:
    void closeEvent(QCloseEvent* event) override;
    /// Escape no control took acts as Отмена.
    void keyPressEvent(QKeyEvent* event) override;
    /// Adds the editor's frame above the buttons.
    void setFrame(QWidget* frame);
    /// True when the data may be saved; shows why not otherwise.
    virtual bool validate() { return true; }
    /// Saves; raises on failure.
    virtual void save() = 0;
    virtual qint64 savedId() const = 0;

private:
    static constexpr int DefaultWidth = 760;
    static constexpr int DefaultHeight = 760;

    bool saveAndNotify();

    QVBoxLayout* m_layout = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPointer<QObject> m_notify;
    QString m_placementKey;
    bool m_confirmed = false;
};
