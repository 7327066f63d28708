#pragma once

#include <QDialog>
#include <QString>

class QGroupBox;
class QPlainTextEdit;
class QRadioButton;

/// The comment dialog "Комментарий": its type and its text.
class TComment : public QDialog {
    Q_OBJECT
public:
    explicit TComment(QWidget* parent = nullptr);

    /// Type -13 hides the type group; -1, 0 and 1 select their button, anything else "Не определен".
    void setComment(int type, const QString& text, int maxLength);
    int commentType() const;
    QString text() const;
    void accept() override;

private:
    QGroupBox* gbType = nullptr;
    QRadioButton* rbUndefined = nullptr;
    QRadioButton* rbPositive = nullptr;
    QRadioButton* rbNegative = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    int m_maxLength = 255;
};

/// True on OK with type and text written back.
bool ShowComment(int& type, QString& text, int maxLength);
bool OpenComment(int& type, QString& text, int maxLength);

inline const QString TxtCaEmptyComment =
    QStringLiteral("Не введен текст комментария. Пустые комментари добавлять нельзя.");
inline const QString CapCaEmptyComment = QStringLiteral("Не введен комментарий");
