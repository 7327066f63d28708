#pragma once

#include "platform/data/Value.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;

namespace ravel {
class ClientDataSet;
}

/// One internal message: its date, author, text, close date, status and answer. The server decides who may
/// write what; the frame only keeps a read or closed message from being edited.
class TfMSGProp : public QWidget {
    Q_OBJECT
public:
    explicit TfMSGProp(QWidget* parent = nullptr);
    ~TfMSGProp() override;

    QLineEdit* edDate = nullptr;
    QLineEdit* edAuthor = nullptr;
    QGroupBox* GroupBox1 = nullptr; // "Текст"
    QPlainTextEdit* memBody = nullptr;
    QLineEdit* edClosed = nullptr;
    QComboBox* cbState = nullptr;
    QGroupBox* GroupBox2 = nullptr; // "Ответ"
    QPlainTextEdit* memReply = nullptr;
    ravel::ClientDataSet* cdsMSGPr = nullptr;
    ravel::ClientDataSet* cdsState = nullptr;

    /// -1 starts a new message.
    void Load(const ravel::Value& id);
    const ravel::Value& id() const { return m_id; }
    bool isNew() const { return m_id.toInt() == -1; }
    bool isRead() const { return m_read; }
    bool isClosed() const { return m_closed; }
    void markRead() { m_read = true; }
    /// A body of blanks only is refused with a message.
    bool Validate();
    /// "MSG_Add" or "MSG_Edit" in a server transaction; false (the message shown) when the server refused.
    bool Save();
    /// The responder may answer and set the status of a message that is not closed.
    void SetReadOnlyIfClosed();
    /// The lines "Печатать" prints.
    QStringList PrintLines() const;

private:
    void setMemoReadOnly(QPlainTextEdit* memo, bool readOnly);

    ravel::Value m_id = -1;
    ravel::Value m_author;
    bool m_read = false;
    bool m_closed = false;
    ravel::Value m_closeDate;
};

inline const QString TxtMsgSaveFailed = QStringLiteral("Ошибка при сохранении свойств");
/// The window message of a saved or closed message: its id as the first parameter.
inline constexpr int WM_MSG_SAVED = 0x0400 + 13;
