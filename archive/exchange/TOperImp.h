#pragma once

#include "archive/exchange/model/OperImpModel.h"
#include "core/settings/KeptPlacement.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TfBsnSelector;

/// "Импорт операций": an export file read into a business the user chooses, in one server transaction;
/// then the visa of the new operations (own files) or the answer file for the sender (remote files). A
/// top-level window of its own, freed when closed; its placement is kept and read back on the next open.
class TOperImp : public QWidget {
    Q_OBJECT
public:
    explicit TOperImp(QWidget* parent = nullptr);

    OperImpModel& model() { return m_model; }

    /// "Импортировать"; answerPath, when given, is the answer file instead of asking for one.
    void ImportClick(const QString& answerPath = QString());
    /// The replicator chosen in the box; Null when none.
    ravel::Value replicator() const;
    void reloadReplicators();

private:
    QLineEdit* edFile = nullptr;
    QToolButton* btnFile = nullptr;
    TfBsnSelector* fBsnSelector1 = nullptr;
    QComboBox* cbReplicator = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnExit = nullptr;
    QPlainTextEdit* mmIds = nullptr;

    static QString placementKey();

    OperImpModel m_model;
    KeptPlacement m_placement{this, placementKey()};
};

/// Opens a new import window (owner and business are not read).
TOperImp* ShowOperImp(QWidget* owner, const ravel::Value& business);
