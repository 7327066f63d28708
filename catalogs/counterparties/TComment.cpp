/*
 * Edits a comment's text and its kind, given as -1, 0 or 1 for negative, undefined or positive.
 * ShowComment passes the values in through setComment, runs the dialog and writes type and text
 * back after OK. Length is enforced while typing by the memo's change handler, emptiness by
 * accept().
 */
#include "catalogs/counterparties/TComment.h"

#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using ravel::connectGuarded;

TComment::TComment(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Comment"));
    setWindowTitle(QStringLiteral("Комментарий"));
    gbType = new QGroupBox(QStringLiteral("Тип комментария"), this);
    gbType->setObjectName(QStringLiteral("gbType"));
    rbUndefined = new QRadioButton(QStringLiteral("Не определен"), gbType);
    rbUndefined->setObjectName(QStringLiteral("rbUndefined"));
    rbPositive = new QRadioButton(QStringLiteral("Положительный"), gbType);
    rbPositive->setObjectName(QStringLiteral("rbPositive"));
    rbNegative = new QRadioButton(QStringLiteral("Отрицательный"), gbType);
    rbNegative->setObjectName(QStringLiteral("rbNegative"));
    // One button is checked from the start, so commentType() has a defined answer even before
    // setComment.
    rbUndefined->setChecked(true);
    auto* types = new QHBoxLayout(gbType);
    types->addWidget(rbUndefined);
    types->addWidget(rbPositive);
    types->addWidget(rbNegative);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbType);
    layout->addWidget(Memo1, 1);
    layout->addWidget(buttons);
    connectGuarded(buttons, &QDialogButtonBox::accepted, this, &TComment::accept);
    connectGuarded(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The memo has no length limit of its own.
    connectGuarded(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = Memo1->toPlainText();
        // setPlainText emits textChanged again, so the handler re-enters itself once; the cut text
        // is within the limit and the recursion ends there. With a limit of 255, a pasted text of
        // 300 characters keeps its first 255.
        if (t.size() > m_maxLength)
            Memo1->setPlainText(t.left(m_maxLength));
    });
}

// The limit must be stored before the text is set, because setPlainText triggers the handler that
// cuts by m_maxLength. A stored text longer than maxLength is therefore already shortened on
// loading.
void TComment::setComment(int type, const QString& text, int maxLength) {
    m_maxLength = maxLength;
    // With -13 the group is hidden and the last branch checks "Не определен", so commentType()
    // then gives 0, not -13.
    gbType->setVisible(type != -13);
    if (type == -1)
        rbNegative->setChecked(true);
    else if (type == 1)
        rbPositive->setChecked(true);
    else
        rbUndefined->setChecked(true);
    Memo1->setPlainText(text);
}

int TComment::commentType() const {
    if (rbUndefined->isChecked())
        return 0;
    return rbPositive->isChecked() ? 1 : -1;
}

QString TComment::text() const {
    return Memo1->toPlainText();
}

// A text of blanks and line breaks alone is refused; any other text keeps its outer blanks, as
// text() does not trim.
void TComment::accept() {
    if (Memo1->toPlainText().trimmed().isEmpty()) {
        ravel::DialogService::error(TxtCaEmptyComment, CapCaEmptyComment, this);
        return;
    }
    QDialog::accept();
}

// Both references are written after OK alone. A caller that passed -13 gets 0 back in type and
// must not expect its marker to survive.
bool ShowComment(int& type, QString& text, int maxLength) {
    TComment dlg(QApplication::activeWindow());
    dlg.setComment(type, text, maxLength);
    if (ravel::runModal(dlg) != QDialog::Accepted)
        return false;
    type = dlg.commentType();
    text = dlg.text();
    return true;
}

bool OpenComment(int& type, QString& text, int maxLength) {
    return ShowComment(type, text, maxLength);
}

#include "moc_TComment.cpp"
