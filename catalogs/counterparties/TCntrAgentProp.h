#pragma once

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

    TfCntrAgentProp* frame = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    bool m_saved = false;
};

inline const QString CapCaNewCA = QStringLiteral("Новый контрагент");
