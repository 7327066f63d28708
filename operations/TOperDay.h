#pragma once

#include "operations/model/OperDayModel.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;
class TfBsnSelector;

/// "Открытие/закрытие дня": the operating day of a business and its three transitions; the server decides
/// what the user may do.
class TOperDay : public QDialog {
    Q_OBJECT
public:
    explicit TOperDay(QWidget* parent = nullptr);

    const OperDayModel& model() const { return m_model; }
    /// Reads the chosen business's state again and shows it.
    void RefreshState();
    void btnOpenDayClick();
    void btnCloseDayClick();
    void btnCNCClick();

private:
    TfBsnSelector* fBsnSelector1 = nullptr;
    QLabel* Label1 = nullptr;
    QDateEdit* DateEdit1 = nullptr;
    QPushButton* btnOpenDay = nullptr;
    QPushButton* btnCloseDay = nullptr;
    QPushButton* btnCNC = nullptr;
    QPushButton* Button1 = nullptr;

    OperDayModel m_model;
};

/// Shows the dialog modally for the business the chooser starts on.
void ShowOperDay();
