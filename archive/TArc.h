#pragma once

#include "core/model/TDBObj.h"
#include "core/model/TParamBlnc.h"

#include <QDate>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class TfArc;
class TfBsnSelector;

/// "Архив операций": the archive frame of one business, with the choice of one object (an account, a
/// warehouse, a manufacture, a counterparty group, a counterparty or a representative) whose operations
/// it shows. One at a time, a child of the main window.
class TArc : public QWidget {
    Q_OBJECT
public:
    explicit TArc(QWidget* parent = nullptr);
    ~TArc() override;

    /// The chosen object: its kind (0 none), id and name.
    struct SelectedObj {
        int ObjType = 0;
        ravel::Value ID;
        QString Name;
    } FSelObj;
    TParamBlnc FArcParams;

    /// The business (and, when given, the object) of the record; opens nothing.
    void SetParams(const TParamBlnc& params);
    /// The same, then the rows read; the grid settings offer no "Как в архиве" here, it is the archive.
    void Open(const TParamBlnc& params);
    /// The rows read again, on the operation.
    void Reopen(qint64 id_Oper, bool is_Mirr);
    /// The chooser's business, the object and the frame's dates into the frame's parameters.
    void ApplyParams();
    void cbTypeChange();
    /// "...": lets the user choose an object of the chosen type.
    void BitBtn1Click();
    /// The chooser's business changed: the object is forgotten and the rows closed.
    void businessChanged();

    /// The one open archive window, or nullptr.
    static TArc* instance();

    /// What the window showed when it last closed: its business and period (Null and invalid when none
    /// was kept), for the next opening to start from.
    struct KeptChoice {
        ravel::Value business;
        QDate from;
        QDate to;
    };
    static KeptChoice keptChoice();

private:
    TfBsnSelector* fBsnSelector1 = nullptr;
    QComboBox* cbType = nullptr;
    QLineEdit* edObjName = nullptr;
    QPushButton* BitBtn1 = nullptr;
    TfArc* fArc1 = nullptr;
};
