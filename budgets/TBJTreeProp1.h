#pragma once

#include "budgets/model/BJSectionModel.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QToolButton;

/// The section dialog: a section's name and parent. A view over BJSectionModel; a refused save keeps the
/// dialog open with the reason.
class TBJTreeProp1 : public QDialog {
    Q_OBJECT
public:
    explicit TBJTreeProp1(QWidget* parent = nullptr);

    BJSectionModel& model() { return m_model; }
    void Setup(qint64 id, qint64 budget, const ravel::Value& parent, bool side, const ravel::Value& business);

private:
    void chooseParent();
    void confirm();

    QLineEdit* DBEdit5 = nullptr;
    QToolButton* BitBtn1 = nullptr;
    QLineEdit* DBEdit1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    BJSectionModel m_model;
    ravel::Value m_business;
};

/// Checks right 104 (a new section) or 102 and edits a section (id -1: a new one under parent on side); true when saved, with its
/// id in id.
bool EditBJTreeSection(qint64& id, qint64 budget, const ravel::Value& parent, bool side,
                       const ravel::Value& business);
