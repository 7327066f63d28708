#pragma once

#include "archive/bank/model/BCImpModel.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TfBsnSelector;

/// "Импорт данных из программы StoreHouse": parses the outside warehouse program's reports and loads them
/// into the chosen business, then shows the session's comparison and the rows not taken.
class TBCImp : public QWidget {
    Q_OBJECT
    /// A report's file line and buttons, named file<kind>, browse<kind>, parse<kind>, load<kind>.
    struct Box {
        QLineEdit* file = nullptr;
        QPushButton* browse = nullptr;
        QPushButton* parse = nullptr;
        QPushButton* load = nullptr;
    };

public:
    explicit TBCImp(QWidget* parent = nullptr);

    BCImpModel& model() { return m_model; }
    void parseClick(BCImpModel::Kind kind);
    void loadClick(BCImpModel::Kind kind);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TfBsnSelector* fBsnSelector = nullptr;
    QTabWidget* tabs = nullptr;
    Box boxes[4]; // by ReportLoader::Kind
    QCheckBox* cbReconcile = nullptr;
    QTableWidget* gridData = nullptr;
    QTableWidget* gridSelRep = nullptr;
    QTableWidget* gridBCRep = nullptr;

    void restoreFiles();
    QWidget* makeBox(BCImpModel::Kind kind, const QString& title);
    void updateParseButtons();
    void fillData();
    void fillReport();

    BCImpModel m_model;
};

/// Opens a new window.
TBCImp* ShowBCImp();
