/*
 * Connects session data with widgets and documents: it checks required input, fills a combo with
 * organisation details, writes text into a .docx bookmark and builds a menu of currency rates.
 * FillRateMenu and RateMenuAction work as a pair: the first stores a kind and a value in each
 * action, the second reads them back when the item is triggered. An empty menu is the sign that it
 * must be built, so RateMenuAction empties it after a rate was changed.
 */
#include "core/TDM.h"

#include "common/Names.h"
#include "core/Openers.h"
#include "core/model/OptionFlags.h"
#include "platform/data/Field.h"
#include "platform/sheet/XlsxPackage.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/SilentAbort.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QMenu>
#include <pugixml.hpp>

#include <vector>

using ravel::ClientDataSet;
using ravel::connectGuarded;
using ravel::Field;
using ravel::Value;
namespace names = ravel::names;

namespace {

const QString TxtNotFilled = QStringLiteral("Введены не все данные. Заполните все неоходимые поля");
const QString CapNotFilled = QStringLiteral("Введены не все данные");
const QString TxtCopyRate = QStringLiteral("Скопировать курс ");
const QString TxtSetRate = QStringLiteral("Установить курс ");
const QString TxtRub = QStringLiteral(" руб)");

// Kept as an int in an action's data and cast back in RateMenuAction.
enum class RateItem { Copy, Set };

} // namespace

void CheckFilled(QWidget* owner, QWidget* control) {
    bool empty = false;
    if (auto* dateEdit = qobject_cast<QDateTimeEdit*>(control)) {
        // The zero date of the original controls is 30.12.1899; nothing before it is a real entry.
        const QDate d = dateEdit->date();
        empty = !d.isValid() || d <= QDate(1899, 12, 30);
    } else {
        // The properties are tried by name, so no cast to each widget class is needed; a property
        // the control lacks gives an invalid QVariant. A control with none of the three counts as
        // empty, and so does text made only of spaces.
        QVariant text = control->property("currentText");
        if (!text.isValid())
            text = control->property("plainText");
        if (!text.isValid())
            text = control->property("text");
        empty = text.toString().trimmed().isEmpty();
    }
    if (!empty)
        return;
    control->setFocus();
    ravel::DialogService::show(ravel::MessageKind::Error, CapNotFilled, TxtNotFilled,
                               ravel::MessageButton::Ok, ravel::MessageButton::None, owner);
    throw ravel::SilentAbort();
}

void TDM::FillDocOrgCombo(int mode, QComboBox& combo, ClientDataSet* data, const QString& field,
                          const Value& detailType, const Value& id_Doc_Org) {
    Value defaultValue;
    const QStringList values = DocOrgDetails(detailType, id_Doc_Org, defaultValue);
    combo.clear();
    combo.addItems(values);
    if (mode == -1 && data && data->active()) {
        Field* target = data->fieldByName(field);
        // The first value stands in only when there is no default and the field is still empty. A
        // default that exists is written even over a filled field.
        if (defaultValue.isNull() && target->asString().isEmpty() && !values.isEmpty())
            defaultValue = values.first();
        if (!defaultValue.isNull()) {
            data->edit();
            target->setValue(defaultValue);
            data->post();
        }
    }
    // findText gives -1 for a text that is not in the list, which leaves the combo without a
    // selection.
    if (data && data->active())
        combo.setCurrentIndex(combo.findText(data->fieldByName(field)->asString()));
}

// All changes are made in memory and the file is written only by the last call, so each early
// return leaves the document untouched.
void TDM::FillWordBookmark(const QString& document, const QString& bookmark, const QString& text) {
    static const QString body = QStringLiteral("word/document.xml");
    try {
        // A .docx is a zip package of XML parts like an .xlsx, so the same class opens it.
        ravel::XlsxPackage package = ravel::XlsxPackage::load(document);
        if (!package.has(body))
            return;
        const QByteArray xml = package.entry(body);
        pugi::xml_document doc;
        // parse_full keeps the declaration, comments and processing instructions, which the
        // default parsing drops, so they are written back.
        if (!doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size()), pugi::parse_full))
            return;
        const QByteArray name = bookmark.toUtf8();
        pugi::xml_node start = doc.find_node([&](pugi::xml_node n) {
            return !strcmp(n.name(), "w:bookmarkStart") && name == n.attribute("w:name").value();
        });
        if (!start)
            return;
        // The end mark is paired with the start by w:id, not by name. Holding the id as
        // std::string makes the comparison below compare text and not addresses.
        const std::string id = start.attribute("w:id").value();
        pugi::xml_node end = doc.find_node([&](pugi::xml_node n) {
            return !strcmp(n.name(), "w:bookmarkEnd") && id == n.attribute("w:id").value();
        });
        // The selection is the runs between the two marks; a bookmark across paragraphs keeps only the
        // runs of its first paragraph's tail and of the following siblings up to the end mark.
        pugi::xml_node firstRunProps;
        // Runs are collected first and removed later, because removing one inside the loop would
        // lose the way to its next sibling. Their formatting must also be copied before they go.
        std::vector<pugi::xml_node> doomed;
        for (pugi::xml_node n = start.next_sibling(); n && n != end; n = n.next_sibling()) {
            if (!strcmp(n.name(), "w:r")) {
                // Takes the formatting of the first run that has any, which need not be the very
                // first run.
                if (!firstRunProps)
                    firstRunProps = n.child("w:rPr");
                doomed.push_back(n);
            }
        }
        // Placed directly after the start mark, so the text stays inside the bookmark and a second
        // fill finds and replaces it.
        pugi::xml_node run = start.parent().insert_child_after("w:r", start);
        if (firstRunProps)
            run.append_copy(firstRunProps);
        for (pugi::xml_node n : doomed)
            n.parent().remove_child(n);
        const QStringList lines =
            QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
        // "a\r\nb" becomes the text a, a w:br and the text b in one run. An empty text still gives
        // one empty w:t, because split returns one empty string.
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                run.append_child("w:br");
            pugi::xml_node t = run.append_child("w:t");
            // Without this attribute Word drops spaces at the ends of the text.
            t.append_attribute("xml:space") = "preserve";
            t.text().set(lines[i].toUtf8().constData());
        }
        struct Writer : pugi::xml_writer {
            QByteArray out;
            void write(const void* data, size_t size) override {
                out.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
            }
        } writer;
        // format_raw adds no indentation or line breaks between the nodes.
        doc.save(writer, "", pugi::format_raw);
        package.setEntry(body, writer.out);
        package.save(document);
    } catch (...) {
        // A document that cannot be filled is left as it was.
    }
}

void TDM::FillRateMenu(qint64 bsn, QMenu& menu) {
    if (!menu.actions().isEmpty() || !menu.menuAction()->isVisible())
        return;
    // RateMenuAction reads the business back from this property.
    menu.setProperty("tag", bsn);
    bindShared(cdsCur, names::provider::dsCur2);
    cdsCur.close();
    cdsCur.setParam(QStringLiteral("@id_Bsn"), bsn);
    cdsCur.setParam(QStringLiteral("@AvForPay"), true);
    cdsCur.setParam(QStringLiteral("@FastAccess"), true);
    cdsCur.open();
    Field* rate = cdsCur.fieldByName(QStringLiteral("Rate"));
    // Shows at most four decimals, so 30.5 appears as 30.5; this display text is what a copy item
    // later puts on the clipboard.
    rate->setDisplayFormat(QStringLiteral("0.####"));
    Field* base = cdsCur.fieldByName(QStringLiteral("Base"));
    Field* shortName = cdsCur.fieldByName(QStringLiteral("ShortName"));
    Field* id = cdsCur.fieldByName(QStringLiteral("Id_Currency"));
    // The kind of an item travels with it, so a rate of 1 or a currency id above 10000 stays what it is.
    auto add = [this, &menu](const QString& caption, RateItem kind, const QVariant& value) {
        // The action becomes a child of the menu, and RateMenuAction finds the menu through that
        // parent.
        QAction* a = menu.addAction(caption);
        a->setData(QVariantList{static_cast<int>(kind), value});
        connectGuarded(a, &QAction::triggered, this, [this, a] { RateMenuAction(*a); });
    };
    for (cdsCur.first(); !cdsCur.eof(); cdsCur.next()) {
        if (!base->asBoolean())
            add(TxtCopyRate + shortName->asString() + QStringLiteral(" (") + rate->displayText() + TxtRub,
                RateItem::Copy, qRound64(rate->asFloat() * 10000));
    }
    // Added even when no currency was listed, so the menu is then no longer empty and the next
    // call does not query again.
    menu.addSeparator();
    for (cdsCur.first(); !cdsCur.eof(); cdsCur.next()) {
        if (!base->asBoolean())
            add(TxtSetRate + shortName->asString(), RateItem::Set, id->asInteger());
    }
}

void TDM::RateMenuAction(QAction& item) {
    // Data that is not a list of two, such as that of an action not made by FillRateMenu, is
    // ignored.
    const QVariantList data = item.data().toList();
    if (data.size() != 2)
        return;
    if (static_cast<RateItem>(data[0].toInt()) == RateItem::Copy) {
        QString caption = item.text();
        const int amp = static_cast<int>(caption.indexOf(QLatin1Char('&')));
        if (amp >= 0)
            caption.remove(amp, 1);
        // Takes the caption apart as FillRateMenu built it: from "Скопировать курс USD (30.5 руб)"
        // the part after the bracket is "30.5 руб)", and removing TxtRub leaves "30.5". The two
        // methods must change together.
        caption = caption.mid(caption.indexOf(QLatin1Char('(')) + 1).remove(TxtRub);
        QGuiApplication::clipboard()->setText(caption);
        return;
    }
    auto* menu = qobject_cast<QMenu*>(item.parent());
    const qint64 bsn = menu ? menu->property("tag").toLongLong() : -1;
    const auto& showCurProp = Openers::get().ShowCurProp;
    // The menu is emptied only when the opener returned true; otherwise its items stay valid and
    // are kept.
    if (!showCurProp || !showCurProp(data[1].toLongLong(), bsn) || !menu)
        return;
    // Emptied now so the next FillRateMenu rebuilds it with the new rate; the running item goes later.
    for (QAction* a : menu->actions()) {
        // actions() returns a copy of the list, so removing actions during the loop is possible.
        menu->removeAction(a);
        a->deleteLater();
    }
}
