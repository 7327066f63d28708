#pragma once

#include "operations/model/ChangeOperModel.h"

#include <QDialog>

class QPushButton;
class TfOperOldData;

/// "Редакции операций": the operation (left) and its pending revision (right). Its results: Accept the
/// revision, Reject it, or CloseOnly (also closing by the title bar, which leaves it pending).
class TChangeOper : public QDialog {
    Q_OBJECT
public:
    enum Result { CloseOnly = 0, Accept = 1, Reject = 2 };

    explicit TChangeOper(QWidget* parent = nullptr);
    void InitChangeOper(int id_Oper);

    ChangeOperModel& model() { return m_model; }

private:
    ChangeOperModel m_model;
    TfOperOldData* fDataOld;
    TfOperOldData* fDataNew;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnClose;
};

/// Shows the revisions of the operation modally; accepts or rejects after the matching button and
/// answers that call's result; false for any other way of closing.
bool ShowChangeOper(int id_Oper);
