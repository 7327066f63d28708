#pragma once

#include "documents/TDocForm.h"
#include "documents/model/WHOrdModel.h"

class QLineEdit;
class QPlainTextEdit;
namespace ravel {
class OptionalDateEdit;
}

/// The warehouse order's window: number, shipping date, recipient, forwarding agent, comment and the
/// wares' quantities.
class TDoc_WHOrd : public TDocForm {
    Q_OBJECT
public:
    explicit TDoc_WHOrd(QWidget* notify);
    ~TDoc_WHOrd() override;
    WHOrdModel& model() { return m_model; }

protected:
    void showFields() override;
    void storeFields() override;
    QWidget* editorOf(const QString& field) override;

private:
    WHOrdModel m_model;
    QLineEdit* edDocNum = nullptr;
    ravel::OptionalDateEdit* edDocDate = nullptr;
    QLineEdit* edPayer = nullptr;
    QLineEdit* edExpeditor = nullptr;
    QPlainTextEdit* meComment = nullptr;
};

/// The opener: right 26, then the window of the record's order, non-modal.
void ShowDocWHOrd(QWidget* notify, const TDocPrintParams& params, ravel::ClientDataSet* header,
                  ravel::ClientDataSet* lines);
