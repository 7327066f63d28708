/*
 * Extends the shared return page with a representative choice and a return grid, backed by a
 * WizBackToCAModel held by value. Load an operation with Init before validating or saving.
 */
#pragma once

#include "operations/wizards/TfWizBack.h"
#include "operations/wizards/model/WizBackToCAModel.h"

class QToolButton;

/// The return-to-supplier page: the return grid and the representative of the revaluation operations.
class TfWizBackToCA : public TfWizBack {
    Q_OBJECT
public:
    explicit TfWizBackToCA(QWidget* parent = nullptr);

    WizBackToCAModel& model() { return m_model; }

    void Init(qint64 id_Oper);
    bool Validate();
    bool Save();
    // The id lives in the model: its Save sets -1 while running and puts the earlier id back on
    // failure.
    qint64 idOper() const { return m_model.FID_Oper; }
    void showRepr();

    void BitBtn4Click();

protected:
    void focusField(const QString& field) override;

private:
    QLineEdit* edRepr = nullptr;
    QLineEdit* edCA = nullptr;
    QToolButton* BitBtn4 = nullptr;
    WizBackToCAModel m_model;
};
