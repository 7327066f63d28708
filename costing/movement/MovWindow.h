#pragma once

#include "core/model/TSelectedObj.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

/// A goods movement window: a top-level window that deletes itself on closing, with "Расширенный
/// вариант" and "Закрыть" at its foot, Escape closing it and its placement kept under RegKeyPath\name.
class MovWindow : public QWidget {
    Q_OBJECT
public:
    /// Asks the user for an object: the selection in (the current one preselected), filled on OK.
    using ObjectChooser = std::function<bool(QWidget* owner, TSelectedObj& selection)>;

    ~MovWindow() override;

protected:
    MovWindow(const QString& placementName, QWidget* parent);

    /// The chooser row on top: the label, a read-only edit and a "..." button of the names given.
    struct ChooserRow {
        QLineEdit* edit = nullptr;
        QToolButton* button = nullptr;
    };
    ChooserRow addChooserRow(QVBoxLayout& layout, QLabel* label, const char* editName,
                             const char* buttonName);
    /// The buttons' row at the foot; "Закрыть" and Escape close the window.
    void addButtonRow(QVBoxLayout& layout);
    /// Widens the window to what its widgets need and applies the stored placement; called once the window
    /// has its own size and layout.
    void loadPlacement();

    QPushButton* btnAdv = nullptr;
    QPushButton* btnClose = nullptr;

private:
    QString placementKey() const;

    QString m_placementName;
};

/// Refuses the user without the right in any business.
void checkMovRight(int right);
/// Checks the right, then makes the window, sets it up and shows it; a set-up that fails deletes the window.
template <class Window, class SetUp> void showMovWindow(int right, const SetUp& setUp) {
    checkMovRight(right);
    std::unique_ptr<Window> w(new Window);
    setUp(*w);
    w->show();
    w.release();
}
