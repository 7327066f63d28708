#pragma once

#include "catalogs/dictionaries/model/MsgModel.h"
#include "platform/data/Value.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;

/// One internal message: its date, author, text, close date, status and answer. The server decides who may
/// write what; the frame only keeps a read or closed message from being edited.
class TfMSGProp : public QWidget {
    Q_OBJECT
public:
    explicit TfMSGProp(QWidget* parent = nullptr);
    ~TfMSGProp() override;

    /// -1 starts a new message.
    void Load(const ravel::Value& id);
    const ravel::Value& id() const { return m_rec.id; }
    bool isNew() const { return m_rec.id.toInt() == -1; }
    bool isRead() const { return m_rec.read; }
    bool isClosed() const { return m_closed; }
    void markRead() { m_rec.read = true; }
    /// A body of blanks only is refused with a message.
    bool Validate();
    /// "MSG_Add" or "MSG_Edit" in a server transaction; false (the message shown) when the server refused.
    bool Save();
    /// The responder may answer and set the status of a message that is not closed.
    void SetReadOnlyIfClosed();
    /// The lines "Печатать" prints.
    QStringList PrintLines() const;

private:
    QLineEdit* edDate = nullptr;
    QLineEdit* edAuthor = nullptr;
    QGroupBox* GroupBox1 = nullptr; // "Текст"
    QPlainTextEdit* memBody = nullptr;
    QLineEdit* edClosed = nullptr;
    QComboBox* cbState = nullptr;
    QGroupBox* GroupBox2 = nullptr; // "Ответ"
    QPlainTextEdit* memReply = nullptr;

    void setMemoReadOnly(QPlainTextEdit* memo, bool readOnly);

    MsgModel m_model;
    MsgRecord m_rec;
    bool m_closed = false;
};

inline const QString TxtMsgSaveFailed = QStringLiteral("Ошибка при сохранении свойств");
/// The window message of a saved or closed message: its id as the first parameter.
inline constexpr int WM_MSG_SAVED = 0x0400 + 13;
