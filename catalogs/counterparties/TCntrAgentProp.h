#pragma once

#include "platform/data/Value.h"

#include <QDialog>

class QPushButton;
class TfCntrAgentProp;

/// The counterparty window "Контрагент": the property frame with OK and "Отмена". OK checks, confirms
/// and saves; a failed save keeps the window open with the edits.
class TCntrAgentProp : public QDialog {
    Q_OBJECT
public:
    explicit TCntrAgentProp(QWidget* parent = nullptr);

    void accept() override;
    bool saved() const { return m_saved; }
    /// Loads the counterparty (-1: a new one of the business, own or not, in the group) and names the window
    /// after it.
    void start(int id, int business, bool own, const ravel::Value& group);
    int id() const;
    /// The business of the saved counterparty.
    int business() const;

private:
    TfCntrAgentProp* frame = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    bool m_saved = false;
};

inline const QString CapCaNewCA = QStringLiteral("Новый контрагент");
