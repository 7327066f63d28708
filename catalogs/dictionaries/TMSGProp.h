#pragma once

#include "catalogs/dictionaries/model/MsgModel.h"
#include "platform/data/Value.h"

#include <QDialog>
#include <QPointer>

class QPushButton;
class TfMSGProp;

/// "Сообщение": a top-level window over one message, shown without blocking; after a save or a close it
/// tells the window it was opened from which message changed.
class TMSGProp : public QDialog {
    Q_OBJECT
public:
    explicit TMSGProp(QObject* notify);
    ~TMSGProp() override;

    void Load(const ravel::Value& id);
    /// Checks and saves; closes and notifies on success.
    bool OkClick();
    /// Saves, then closes the message on the server.
    void VisaClick();
    /// Marks the message read after a question.
    void ReadClick();
    void PrintClick();
    /// The key combination the window does not show: the responder's buttons.
    void ShowResponderFunctions();

private:
    TfMSGProp* fMSGProp = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnVisa = nullptr; // "Завизировать"
    QPushButton* btnRead = nullptr; // "Прочитано"

    void notify();

    MsgModel m_model;
    QPointer<QObject> m_notify;
};

/// Opens the message (-1: a new one) in its own window, not modal; nullptr when it could not be loaded.
TMSGProp* ShowMSGProp(QObject* notify, const ravel::Value& id);
