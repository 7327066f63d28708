#pragma once

#include "core/model/TOperParamz.h"
#include "platform/data/Value.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <utility>

class MoneyOperModel;
class QAction;
class QBoxLayout;
class QCloseEvent;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QObject;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TOperEditor;
class TfBJByOper;
class TfExtDataVal;
class QWidget;

/// The bottom button row the money editors share, left to right as the buttons are added.
class EditorChrome {
public:
    EditorChrome(QWidget* window, QBoxLayout* layout);

    /// A button of the row; name is its object name, the member's it is kept in.
    QPushButton* button(const QString& text, const char* name);
    /// A button that drops down its own menu.
    QToolButton* menuButton(const QString& text, const char* name);

    /// The pages of a money frame, filling it.
    static QTabWidget* addPages(QWidget* frame);
    /// The change confirmation: true without lines or when the user answers Yes.
    static bool confirmChanges(QWidget* frame, const QStringList& lines);

    /// Each object named as the member that keeps it, the name a test reaches it by.
    static void name(std::initializer_list<std::pair<QObject*, const char*>> objects);

    static QLineEdit* readOnlyEdit(QWidget* parent);
    static QToolButton* toolButton(const QString& text, QWidget* parent, const QString& hint = {});
    /// A date and time as the info pages show them; empty for Null.
    static QString dateText(const ravel::Value& v);

    /// The group " Документ: " of the finance and offset frames: the three document texts, each with its
    /// paste button, which calls paste with the text's index.
    struct DocumentGroup {
        QLineEdit* payBasic = nullptr;
        QLineEdit* payAssignment = nullptr;
        QLineEdit* contract = nullptr;
    };
    static DocumentGroup addDocumentGroup(QWidget* frame, QWidget* page, QBoxLayout* layout,
                                          const std::function<void(int)>& paste);
    /// The comment above the extra data, with a splitter between them whose comment height is kept.
    struct CommentSplit {
        QPlainTextEdit* comment = nullptr;
        TfExtDataVal* extData = nullptr;
    };
    static CommentSplit addCommentSplit(QWidget* frame, QWidget* page, QBoxLayout* layout);

    /// An existing operation (not one being created) opens read-only for a user without the right of its
    /// kind: the server would refuse its save.
    static bool lacksKindRight(int kind, bool creating);

    /// The "who and when" page of the finance and offset editors, with the budget lines under it.
    struct InfoPage {
        QLineEdit* creator = nullptr;
        QLineEdit* dateLocal = nullptr;
        QLineEdit* checker = nullptr;
        QLineEdit* checkDate = nullptr;
        TfBJByOper* budget = nullptr;
    };
    static InfoPage addInfoPage(QTabWidget* pages);
    /// The page of generated operations: its button lists the finance and offset operations whose parent
    /// is the operation (operId at the press, nothing while it is not stored) in the archive frame, made
    /// on the first press. Disabled when the archive is not in the program.
    static QPushButton* addGeneratedPage(QTabWidget* pages, std::function<qint64()> operId);

    /// The row and menu of the finance and offset windows: "Завизировать", "Доп. функции", "Распечатать"
    /// (the closing buttons follow them); in the menu "Пометить", "Снять визу", "Копировать", "Зачесть сумму
    /// тем днем", "Оплатить" (withPay only), "Генерировать", "Взаиморассчеты с контрагентом", "Карточка
    /// счета".
    struct MoneyActions {
        QAction* aMark = nullptr;
        QAction* aUnvisa = nullptr;
        QAction* aCopy = nullptr;
        QAction* aOffSameDay = nullptr;
        QAction* aPay = nullptr;
        QAction* aGenerate = nullptr;
        QAction* aSettlements = nullptr;
        QAction* aAccCard = nullptr;
    };
    struct MoneyButtons {
        QPushButton* visa = nullptr;
        QToolButton* more = nullptr;
        QPushButton* print = nullptr;
        QMenu* menu = nullptr;
        MoneyActions actions;
    };
    MoneyButtons moneyButtons(bool withPay);
    /// The menu's states before it drops down that both windows share; readOnly is the window's state.
    static void updateMoneyMenu(const MoneyButtons& b, const MoneyOperModel& m, bool readOnly);
    /// The visa button: PrevViza, then the visa, or the refusal's text when it has one.
    static void visaClicked(TOperEditor* editor);
    /// "Генерировать": the auto-posting run of a saved operation; an error for one never saved.
    static void generate(QWidget* owner, int id_Oper);

private:
    QWidget* m_window;
    QHBoxLayout* m_row;
};
