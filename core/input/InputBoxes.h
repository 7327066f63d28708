#pragma once

#include "core/model/ObjSearchModel.h"
#include "platform/data/Value.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace ravel {
class ClientDataSet;
class OptionalDateEdit;
class DataGrid;
class DataProvider;
} // namespace ravel

// The one-value dialogs. Each routine returns true only when the user confirmed with OK, and only then
// writes its var arguments.

/// Every character the text field of ShowInputBox may take when a caller restricts nothing.
QString InputCharsAll();

bool ShowInputBox(const QString& caption, const QString& prompt, QString& value, const QString& allowedChars,
                  bool numeric, QWidget* owner);
/// The value is the calculator's result rounded to two decimals; the display format has no effect.
bool InputBoxDigit(QWidget* owner, const QString& caption, const QString& prompt, ravel::Value& value,
                   const QString& displayFormat = {});
bool InputBoxDigitDef(QWidget* owner, const QString& caption, const QString& prompt, ravel::Value& value,
                      bool& useAsDefault, const QString& displayFormat = {});
/// maxLength -1: none; a null passwordChar shows the text.
bool InputBoxStr(QWidget* owner, const QString& caption, const QString& prompt, ravel::Value& value,
                 int maxLength = -1, QChar passwordChar = QChar());
bool InputBoxStrDef(QWidget* owner, const QString& caption, const QString& prompt, ravel::Value& value,
                    bool& useAsDefault, int maxLength = -1);
/// The value becomes a date without time; a text that is not a date opens the box without one.
bool InputBoxDate(QWidget* owner, const QString& caption, const QString& prompt, ravel::Value& value);
/// The name and value of an auto-posting constant.
bool InputBoxAP(const QString& caption, QString& name, double& value);
/// One object of kind objKind out of the provider "dsObj" of connection; objId -1: none; business -1: any.
bool InputBoxObj(const QString& caption, int objKind, qint64& objId, QString& objName,
                 ravel::DataProvider* connection, int minSearchLength, qint64 business, QWidget* owner);

/// Rounds halves away from zero to two decimals, as the calculator boxes do.
double RoundTo2(double x);

/// The text-or-number box.
class TFrmInputBox : public QDialog {
    Q_OBJECT
public:
    TFrmInputBox(QWidget* parent, bool numeric, const QString& allowedChars);

    void setPrompt(const QString& prompt);
    /// The text of the field in use: the number field's in the numeric form, the text field's otherwise.
    QString text() const;
    /// A numeric box shows the number in the text (0 when it holds none).
    void setText(const QString& text);
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* input() const;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* RxCalcEdit1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    bool m_numeric;
    QString m_allowed;
};

/// A small four-function calculator over a display line.
class TCalculator : public QWidget {
    Q_OBJECT
public:
    TCalculator(QLineEdit* display, QWidget* parent);

    double value() const;
    void setValue(double v);
    /// Presses a key of the calculator: a digit, the decimal separator, + - * / =, C or ±.
    void press(const QString& key);
    /// Finishes a pending operation, as "=" does.
    void evaluate();

Q_SIGNALS:
    /// A result replaced the display; handlers may rewrite it.
    void resultProduced(double result);

private:
    QLineEdit* m_display;
    double m_acc = 0;
    QString m_op;
    bool m_fresh = true;
};

/// The calculator box, with the use-as-default check box in its Def form.
class TFrmInputBoxDigit : public QDialog {
    Q_OBJECT
public:
    TFrmInputBoxDigit(QWidget* parent, bool withDefault);
    ~TFrmInputBoxDigit() override;

    void setPrompt(const QString& prompt);
    /// Puts the value into the calculator.
    void setValue(double value);
    /// The calculator's value with the rounding of OK.
    double result() const;
    /// The use-as-default check box of the Def form.
    bool useAsDefault() const;
    void setUseAsDefault(bool on);
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* Label1 = nullptr;
    TCalculator* dxCalculator = nullptr;
    QLineEdit* RxCalcEdit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    bool m_withDefault;
    bool m_placed = false;
};

/// The string box, with the use-as-default check box in its Def form.
class TFrmInputBoxStr : public QDialog {
    Q_OBJECT
public:
    TFrmInputBoxStr(QWidget* parent, bool withDefault);

    void setPrompt(const QString& prompt);
    QString text() const;
    void setText(const QString& text);
    /// maxLength -1: none.
    void setMaxLength(int maxLength);
    /// Hides the typed characters.
    void setPassword(bool on);
    /// The use-as-default check box of the Def form.
    bool useAsDefault() const;
    void setUseAsDefault(bool on);
    void accept() override;

private:
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};

/// The date box; it opens empty when given no date.
class TfrmInputBoxDate : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInputBoxDate(QWidget* parent);

    void setPrompt(const QString& prompt);
    bool hasDate() const;
    /// The date shown; invalid when there is none.
    QDate date() const;
    void setDate(const QDate& date);
    void clearDate();
    void accept() override;

private:
    QLabel* Label1 = nullptr;
    ravel::OptionalDateEdit* DateEdit1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};

/// The constant box: a name and a number.
class TFrmInputBoxAP : public QDialog {
    Q_OBJECT
public:
    explicit TFrmInputBoxAP(QWidget* parent);

    QString name() const;
    double number() const;
    /// The name and the number as the box opens with them.
    void setValues(const QString& name, double number);
    void accept() override;

private:
    QLineEdit* Edit1 = nullptr;
    QLineEdit* RxCalcEdit2 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};

/// The object choice over "dsObj": a local filter without a minimum search length, a server search with one.
class TFrmInputBoxObj : public QDialog {
    Q_OBJECT
public:
    TFrmInputBoxObj(QWidget* parent, ravel::DataProvider* connection, int objKind, int minSearchLength,
                    qint64 business);

    const ObjSearchModel& model() const { return m_model; }
    /// The objects the list shows, its current row the one chosen.
    ravel::ClientDataSet& objects() { return m_model.rows(); }
    /// Opens the list for the object id (-1: none) and positions it there.
    void openFor(qint64 objId);
    /// The server search of the search field's text; raises the length error when it is too short.
    void search();
    bool okEnabled() const;
    /// The OK action: closes with OK while the list holds rows.
    void aOk();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refilter();
    void updateState();

    QLabel* Label1 = nullptr;
    QLineEdit* FilterEdit = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* Label2 = nullptr;
    ravel::DataGrid* RxDBGrid1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    ObjSearchModel m_model;
};

inline const QString TxtSearchTooShort = QStringLiteral("Введите не менее %1 букв");
