#pragma once

#include <QWidget>

class TfMSG;

/// "Сообщения": the messages window, one at most, a maximised child of the main window.
class TSMGList : public QWidget {
    Q_OBJECT
public:
    explicit TSMGList(QWidget* parent = nullptr);
    /// Reads the messages again.
    void Refresh();

private:
    TfMSG* fMSG = nullptr;
};

/// Brings the open messages window to the front maximised, or creates it and loads its list.
void ShowMSGList();
