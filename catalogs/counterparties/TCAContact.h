#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

/// One contact carried into and out of the contact dialog.
struct TContact {
    QString FIO;
    QString Post;
    QString Phone;
    QString Mail;
};

/// The contact dialog "Контактная информация" of counterparties and representatives.
class TCAContact : public QDialog {
    Q_OBJECT
public:
    explicit TCAContact(QWidget* parent = nullptr);

    void setContact(const TContact& c);
    TContact contact() const;
    void accept() override;

private:
    QLineEdit* edFIO = nullptr;
    QLineEdit* edPost = nullptr;
    QLineEdit* edPhone = nullptr;
    QLineEdit* edMail = nullptr;
};

/// True on OK with the four texts written back as typed.
bool ShowCAContact(TContact& contact);

inline const QString TxtCaNoContactPerson = QStringLiteral("Не введено контактное лицо");
inline const QString TxtCaNoContactInfo = QStringLiteral("Не введена контактная информация");
