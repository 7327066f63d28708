#pragma once

#include <QWidget>
#include <functional>

class BusinessWindowState;
class QVBoxLayout;
class TfBsnSelector;

/// A child window of the main window that works inside the business chosen on its top: the chooser above a
/// body that reopens for each business chosen, the last one kept for the next window of the kind.
class ApBusinessWindow : public QWidget {
    Q_OBJECT
protected:
    ApBusinessWindow(QWidget* parent, const QString& name, const QString& title);
    /// Lays the body under the chooser and restores the business stored under key; open takes it (-1: none).
    void follow(QWidget* body, const QString& key, const std::function<void(qint64 business)>& open);

    TfBsnSelector* fBsnSelector1 = nullptr;
    BusinessWindowState* m_state = nullptr;

private:
    QVBoxLayout* m_layout = nullptr;
};
