#pragma once

#include "archive/model/BsnImpModel.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

/// "Импорт данных в бизнес": copies the chosen catalogs of a source business into a target business of the
/// user; the window stays open for further copies.
class TBsnImp : public QWidget {
    Q_OBJECT
public:
    explicit TBsnImp(QWidget* parent = nullptr);

    const BsnImpModel& model() const { return m_model; }
    /// The target and the source as the choosers set them.
    void setTarget(const ravel::Value& id, const QString& name);
    void setSource(const ravel::Value& id, const QString& name);
    /// The parts the check boxes ask for.
    int parts() const;
    void Button1Click();
    void Button2Click();
    void cbAccClick();
    /// The copy: checks, runs it on the server and reports the time it took.
    void RxSpeedButton2Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* edName = nullptr;
    QToolButton* Button1 = nullptr;
    QWidget* pnlSource = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* Button4 = nullptr;
    QWidget* pnlOptions = nullptr;
    QCheckBox* cbAcc = nullptr;
    QCheckBox* cbAccGrp = nullptr;
    QCheckBox* cbWH = nullptr;
    QCheckBox* cbWHGrp = nullptr;
    QCheckBox* cbCA = nullptr;
    QCheckBox* cbCAGrp = nullptr;
    QCheckBox* cbMN = nullptr;
    QCheckBox* cbMNGrp = nullptr;
    QCheckBox* cbWare = nullptr;
    QPushButton* RxSpeedButton2 = nullptr;
    QPushButton* btnCancel = nullptr;

    BsnImpModel m_model;
};

/// Shows the window on its own; the two values are not used.
void ShowBsnImp(const ravel::Value& unused1, const ravel::Value& unused2);
