/*
 * Keeps the one registry of openers and reports those left unset. The constructor creates the
 * command and picker openers from the header's macro lists and enrols them, with the named
 * members, in one slot list; missing(), pending() and clear() walk that list without knowing any
 * signature. Subsystems must set their openers and be marked linked before checkAtStartup() runs,
 * because its answer depends on both.
 */
#include "core/Openers.h"

#include "core/mainwindow/ErrorLog.h"

#include <QDateTime>
#include <QtGlobal>

namespace {

struct KeyDef {
    const char* name;
    Subsystem owner;
};

#define RAVEL_OPENER_DEF(key, owner) {#key, Subsystem::owner},
// Expanded from the same lists as the enums, so a key's number is its row here, and the vectors
// filled from these tables keep that order.
const KeyDef CommandDefs[] = {RAVEL_MAIN_COMMANDS(RAVEL_OPENER_DEF)};
const KeyDef PickerDefs[] = {RAVEL_MAIN_PICKERS(RAVEL_OPENER_DEF)};
#undef RAVEL_OPENER_DEF

// Keeps apart names used twice: SelectUnGroup and SelectCAGroup are both pickers and named
// members.
const QString PickerPrefix = QStringLiteral("SelectObjectHook: ");

} // namespace

Openers& Openers::get() {
    static Openers registry;
    return registry;
}

template <typename O> void Openers::enrol(O& opener, const QString& name) {
    // The slot refers to the opener itself, so the opener must not move; holding commands and
    // pickers by unique_ptr keeps them in place while their vectors grow.
    m_slots.append(
        {name, opener.owner(), [&opener] { return opener.isSet(); }, [&opener] { opener.reset(); }});
}

Openers::Openers() {
    for (const KeyDef& def : CommandDefs) {
        m_commands.push_back(std::make_unique<Opener<Command>>(def.name, def.owner));
        enrol(*m_commands.back(), QString::fromLatin1(def.name));
    }
    for (const KeyDef& def : PickerDefs) {
        m_pickers.push_back(std::make_unique<Opener<Picker>>(def.name, def.owner));
        enrol(*m_pickers.back(), PickerPrefix + QString::fromLatin1(def.name));
    }
    // A member left out of this list could still be set and called, but missing(), pending() and
    // clear() would pass it by.
    const auto named = [this](auto& opener) { enrol(opener, QString::fromLatin1(opener.name())); };
    named(RefreshArc);
    named(ShowAPNOper);
    named(ShowCnstPanel);
    named(ShowCurProp);
    named(SelectUnGroup);
    named(ShowBusinesses);
    named(SelectCAGroup);
    named(SelectCA);
    named(SelectObject);
    named(ShowBalance);
    named(ShowBalanceBsn);
    named(ShowBlnDetail);
    named(SelectBalanceObjects);
    named(ShowBalance_v2);
    named(ShowAccCard);
    named(ShowAccCard_v2);
    named(ShowAccCard_Adv);
    named(ShowMovWH_Adv);
    named(ShowMovWH);
    named(ShowMovCA_Adv);
    named(ShowInvMain);
    named(ShowCAPrfLossDet);
    named(ShowBJdetForInv);
    named(ShowBlnDetail2ForCRep);
    named(ShowWizReValForm);
    named(ShowRepRez);
    named(ShowWizNoDeptCA);
    named(ShowWareMovWH);
    named(SelectBJTreeNode);
    named(GenerateAPOperations);
    named(ShowPayInForOper);
    named(ShowActCLForOper);
    named(SelectDocOrg);
    named(SelectDocOrgBank);
    named(OpenDocWHOrd);
    named(OpenDocInv);
    named(OpenDocAF);
    named(OpenDocWBill);
    named(OpenDocWarrant);
    named(OpenDocFinalAct);
    named(OpenDocDAcc);
    named(ShowRelatedOpers);
    named(OpenDocList);
}

Opener<Openers::Command>& Openers::command(MainCommand key) {
    return *m_commands.at(static_cast<size_t>(key));
}

Opener<Openers::Picker>& Openers::picker(MainPicker key) {
    return *m_pickers.at(static_cast<size_t>(key));
}

QString Openers::commandName(MainCommand key) {
    return QString::fromLatin1(CommandDefs[static_cast<size_t>(key)].name);
}

void Openers::markLinked(Subsystem subsystem) {
    if (!m_linked.contains(subsystem))
        m_linked.append(subsystem);
}

bool Openers::isLinked(Subsystem subsystem) const {
    return m_linked.contains(subsystem);
}

QStringList Openers::missing() const {
    QStringList names;
    for (const Slot& s : m_slots) {
        if (isLinked(s.owner) && !s.isSet())
            names.append(s.name);
    }
    return names;
}

QStringList Openers::pending() const {
    QStringList names;
    for (const Slot& s : m_slots) {
        if (!isLinked(s.owner) && !s.isSet())
            names.append(s.name);
    }
    return names;
}

QString Openers::missingText(const QString& name) {
    return TxtOpenerMissing + name;
}

QStringList Openers::checkAtStartup(const QString& fio) {
    const QStringList names = missing();
    for (const QString& name : names) {
        const QString text = missingText(name);
        qWarning("%s", qUtf8Printable(text));
        const QDateTime now = QDateTime::currentDateTime();
        ErrorLog::append(ErrorLog::entry(QStringLiteral("Openers"), text, fio, now));
    }
    return names;
}

void RegisterCoreOpeners() {
    // No opener declared in the registry has Core as its owner, so this mark adds no name to
    // missing().
    Openers::get().markLinked(Subsystem::Core);
}

void Openers::clear() {
    // The openers stay enrolled and are only emptied; with no subsystem linked, all of them then
    // count as pending.
    for (const Slot& s : m_slots)
        s.reset();
    m_linked.clear();
}
