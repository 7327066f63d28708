#pragma once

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

    TfReprProp* frame = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_saved = false;
    bool m_placed = false;
};

inline const QString CapCaNewRepr = QStringLiteral("Новый представитель");
