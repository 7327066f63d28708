#pragma once

#include "archive/bank/model/StatementImpModel.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class TfBsnSelector;

/// "Импорт операций": reads a bank statement and imports its payments as finance operations of the chosen
/// business and account.
class TOperImp_solmar : public QWidget {
    Q_OBJECT
public:
    explicit TOperImp_solmar(QWidget* parent = nullptr);

    StatementImpModel& model() { return m_model; }
    /// "Импортировать": checks the choices, reads the file, asks, sends every payment.
    void btnImportClick();
    void preselectAccount();

private:
    TfBsnSelector* fBsnSelector = nullptr;
    QLineEdit* edAcc = nullptr;
    QPushButton* btnAcc = nullptr;
    QLineEdit* edFile = nullptr;
    QPushButton* btnFile = nullptr;
    QLineEdit* edOwnAcc = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnExit = nullptr;
    QLabel* lblCount = nullptr;
    QTableWidget* grid = nullptr;
    QListWidget* lbNumbers = nullptr;

    void chooseAccount();
    void chooseFile();
    void fillGrid();
    /// Drops the rows read and empties the grid and the count.
    void clearPreview();

    StatementImpModel m_model;
};

/// Opens a new window; the error of a failed opening reaches the caller.
TOperImp_solmar* ShowOperImpSolmar();
