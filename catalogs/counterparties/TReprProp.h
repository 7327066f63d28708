#pragma once

#include "platform/data/Value.h"

#include <QDialog>

class QPushButton;
class TfReprProp;

/// The representative window "Представитель": OK checks, confirms and saves; a failed save keeps the
/// window open with the edits.
class TReprProp : public QDialog {
    Q_OBJECT
public:
    explicit TReprProp(QWidget* parent = nullptr);
    ~TReprProp() override;

    void accept() override;
    bool saved() const { return m_saved; }
    /// Loads the representative (-1: a new one of the counterparty, or of the business when there is
    /// none) and names the window after it.
    void start(int id, const ravel::Value& counterparty, const ravel::Value& business);
    int id() const;
    /// The counterparty the saved record names.
    ravel::Value recordCounterparty() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TfReprProp* frame = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    bool m_saved = false;
    bool m_placed = false;
};

inline const QString CapCaNewRepr = QStringLiteral("Новый представитель");
