/*
 * Moves settings between profile files, the parameter store and the attached windows. Loading
 * reads the file into m_valueList, lays overrides over it, copies it to the store and, when asked
 * to apply, restores the windows and then applies the language and configuration. Saving takes the
 * values back from the store and changes only its own keys in the file it has read, so the rest
 * survives. Each PropertyStorage links one window to one section and does nothing while no window
 * is attached.
 */
#include "Profiles.h"

#include "AtomicFile.h"
#include "ParameterTable.h"
#include "IniFile.h"
#include "Localisation.h"
#include "ParameterStore.h"
#include "TextLines.h"
#include "ValueText.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace okulon {

namespace {

using Key = PropertyStorage::Key;
using Entry = PropertyStorage::Entry;

// The names stay empty because keyName builds these four keys from the window's name.
const QList<Entry> HeightLeftTopWidth{{Key::Height, {}}, {Key::Left, {}}, {Key::Top, {}}, {Key::Width, {}}};

// A storage's position here is its Storage number, which indexes m_storages, so the order must
// follow that enumeration. The entries of a storage are written in the order listed.
std::array<PropertyStorage, Profiles::StorageCount> makeStorages()
{
    return {{
        PropertyStorage(QStringLiteral("RaspGlaz"),
            {{Key::Height, {}}, {Key::Left, {}}, {Key::Named, QStringLiteral("pic2_Left")},
                {Key::Named, QStringLiteral("pic2_Top")}, {Key::Top, {}}, {Key::Width, {}},
                {Key::Named, QStringLiteral("sizx")}, {Key::Named, QStringLiteral("sizy")}}),
        PropertyStorage(QStringLiteral("FormSettings_1"), HeightLeftTopWidth),
        PropertyStorage(QStringLiteral("fAbout"), {}), // keeps nothing
        PropertyStorage(QStringLiteral("Form_Pol"), {{Key::Left, {}}, {Key::Top, {}}, {Key::Width, {}}, {Key::Height, {}}}),
        PropertyStorage(QStringLiteral("Obr_debug"), HeightLeftTopWidth),
        PropertyStorage(QStringLiteral("FormLog"), HeightLeftTopWidth),
        PropertyStorage(QStringLiteral("Form_sot"), HeightLeftTopWidth),
        PropertyStorage(QStringLiteral("Form_Sco9"), HeightLeftTopWidth),
    }};
}

// Reports busy for the length of a scope and ends it on every way out, early returns included. It
// keeps a reference, so the function object must outlive the scope.
class BusyScope {
public:
    explicit BusyScope(const std::function<void(bool)>& f)
        : m_f(f)
    {
        if (m_f)
            m_f(true);
    }
    ~BusyScope()
    {
        if (m_f)
            m_f(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    const std::function<void(bool)>& m_f;
};

} // namespace

// Swaps the last suffix for .ini and keeps the folder as it was written: "C:/Okulon/Okulon.exe"
// gives "C:/Okulon/Okulon.ini", and "my.app.exe" gives "my.app.ini". A path without a folder gives
// a bare file name.
QString ProfileFileFor(const QString& programPath)
{
    const QFileInfo info(programPath);
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    const QString folder = programPath.left(programPath.size() - info.fileName().size());
    return folder + base + QStringLiteral(".ini");
}

PropertyStorage::PropertyStorage(QString windowName, QList<Entry> order)
    : m_windowName(std::move(windowName))
    , m_order(std::move(order))
{
}

QString PropertyStorage::keyName(const Entry& e) const
{
    switch (e.key) {
    case Key::Left:
        return m_windowName + QStringLiteral("_Left");
    case Key::Top:
        return m_windowName + QStringLiteral("_Top");
    case Key::Width:
        return m_windowName + QStringLiteral("_Width");
    case Key::Height:
        return m_windowName + QStringLiteral("_Height");
    case Key::Named:
        break;
    }
    return e.name;
}

// Without a window nothing is set, so the places already in the file are kept.
void PropertyStorage::writeTo(IniDocument& ini) const
{
    if (!m_window)
        return;
    const WindowGeometry g = m_window->storedGeometry();
    for (const Entry& e : m_order) {
        QString v;
        switch (e.key) {
        case Key::Left:
            v = QString::number(g.left);
            break;
        case Key::Top:
            v = QString::number(g.top);
            break;
        case Key::Width:
            v = QString::number(g.width);
            break;
        case Key::Height:
            v = QString::number(g.height);
            break;
        case Key::Named:
            v = m_window->storedValue(e.name);
            break;
        }
        ini.setValue(sectionName(), keyName(e), v);
    }
}

// Starts from the window's present geometry, so a key that is missing or not a number leaves that
// side alone. Named values reach the window one by one during the loop, the geometry once at the
// end.
void PropertyStorage::restoreFrom(const IniDocument& ini) const
{
    if (!m_window)
        return;
    WindowGeometry g = m_window->storedGeometry();
    const QString section = sectionName();
    for (const Entry& e : m_order) {
        const QString key = keyName(e);
        if (!ini.hasKey(section, key))
            continue;
        const QString v = ini.value(section, key);
        if (e.key == Key::Named) {
            m_window->restoreValue(e.name, v);
            continue;
        }
        const auto n = ParseWholeInt(v);
        if (!n)
            continue; // a geometry value that is not a number keeps the window as it is
        switch (e.key) {
        case Key::Left:
            g.left = *n;
            break;
        case Key::Top:
            g.top = *n;
            break;
        case Key::Width:
            g.width = *n;
            break;
        case Key::Height:
            g.height = *n;
            break;
        case Key::Named:
            break;
        }
    }
    m_window->restoreGeometry(g);
}

// Separators inside quotes do not split, quotes stay in the piece and empty pieces are dropped:
// with ';' the text 4=20;;102="a;b" gives 4=20 and 102="a;b". A line break ends the piece and any
// open quote, so an unclosed quote reaches no further than its line.
QStringList SplitDelimited(const QString& text, QChar separator)
{
    QStringList pieces;
    QString piece;
    QChar quote;
    auto flush = [&] {
        if (!piece.isEmpty())
            pieces.append(piece);
        piece.clear();
    };
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n') {
            flush();
            quote = QChar();
            continue;
        }
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            piece += c;
            continue;
        }
        if (c == separator) {
            flush();
            continue;
        }
        if (c == u'"' || c == u'\'')
            quote = c;
        piece += c;
    }
    flush();
    return pieces;
}

// The profile name is copied from the default one, so m_defaultProfileFile must be declared before
// it in the class.
Profiles::Profiles(ParameterStore& parameters, Localisation& localisation, QString programPath)
    : m_parameters(parameters)
    , m_localisation(localisation)
    , m_defaultProfileFile(ProfileFileFor(programPath))
    , m_profileFileName(m_defaultProfileFile)
    , m_storages(makeStorages())
{
    // Gives a first load whose file is missing something to apply.
    m_valueList = BuiltinValues();
}

QStringList Profiles::defaultProfileText()
{
    return DefaultProfileLines();
}

QString Profiles::storageFile(const PropertyStorage& s) const
{
    return s.fileName.isEmpty() ? m_defaultProfileFile : s.fileName;
}

void Profiles::readValueList(const IniDocument& ini)
{
    const QString section = QString::fromLatin1(SettingsSection);
    const QString count = ini.value(section, QStringLiteral("ParameterCount"));
    if (count.isEmpty()) {
        m_valueList = BuiltinValues();
        return;
    }
    int n = IntOrZero(count);
    if (n > BuiltinParameterCount) {
        // A count beyond the built-in list is believed only as far as the file
        // holds items, and never beyond MaxParameterRows.
        static const QRegularExpression item(QStringLiteral("^ParameterItem(\\d{1,9})$"),
            QRegularExpression::CaseInsensitiveOption);
        // Starting at the built-in count means 5000 with no item above 128 gives 128 rows.
        int highest = BuiltinParameterCount;
        for (const QString& key : ini.keys(section)) {
            // At most nine digits match, so the number always fits an int.
            const auto m = item.match(key);
            if (m.hasMatch())
                highest = std::max(highest, std::min(m.captured(1).toInt(), MaxParameterRows));
        }
        n = std::min(n, highest);
    }
    m_valueList.clear();
    for (int k = 1; k <= n; ++k)
        m_valueList.append(ini.value(section, QStringLiteral("ParameterItem%1").arg(k)));
}

void Profiles::applyOverrides(const QString& overrides, QChar pairSeparator, QChar valueSeparator)
{
    if (overrides.isEmpty())
        return;
    for (const QString& item : SplitDelimited(overrides, pairSeparator)) {
        const QStringList kv = SplitDelimited(item, valueSeparator);
        // Empty pieces are dropped by the split, so an item with nothing after its separator has
        // one part and is skipped; an override cannot blank a value.
        if (kv.size() != 2)
            continue;
        const int k = IntOrZero(kv.at(0));
        if (k > 0 && k < m_valueList.size())
            m_valueList[k] = kv.at(1);
    }
}

void Profiles::LoadSettingsFile(const QString& fileNameIn, bool apply, const QString& overrides,
    QChar pairSeparator, QChar valueSeparator)
{
    BusyScope busy(m_busy);
    const QString remembered = m_storages[FormSettings].fileName;
    const QString fileName = fileNameIn.isEmpty() ? m_profileFileName : fileNameIn;
    // A window attached while the load runs then reads this same file through storageFile. The old
    // name is put back at the end.
    for (PropertyStorage& s : m_storages)
        s.fileName = fileName;

    IniDocument ini;
    const bool exists = QFileInfo(fileName).isFile() && ini.load(fileName);
    if (exists)
        readValueList(ini);

    // The list is empty when the file gives a count of 0 or less. The built-in values then take
    // over, and overrides, window places and configuration are passed over.
    if (m_valueList.isEmpty()) {
        ResetSettingsToDefaults();
    } else {
        applyOverrides(overrides, pairSeparator, valueSeparator);
        m_parameters.setValues(m_valueList);
        if (apply) {
            if (exists) {
                for (const PropertyStorage& s : m_storages)
                    s.restoreFrom(ini);
                if (m_readOwnSections)
                    m_readOwnSections(ini);
            }
            m_localisation.ApplyCurrentLanguage();
            if (m_applyConfiguration)
                m_applyConfiguration(fileName);
        }
    }

    if (exists) {
        const QString section = QString::fromLatin1(SettingsSection);
        // Read even when apply is false. Text that is not a number is ignored silently, while a
        // number such as 10, below the minimum of 24, is refused with a notice.
        const auto width = ParseWholeInt(ini.value(section, QStringLiteral("SGColumnWidth1")));
        if (width && !m_parameters.setValueColumnWidth(*width) && m_refusedValueNotice)
            m_refusedValueNotice(QStringLiteral("The settings' value column width %1 in %2 was refused: a readable "
                                                "width is %3 to %4 pixels; the column stays %5 pixels wide.")
                                     .arg(*width)
                                     .arg(fileName)
                                     .arg(ParameterStore::MinValueColumnWidthPx)
                                     .arg(ParameterStore::MaxValueColumnWidthPx)
                                     .arg(m_parameters.valueColumnWidth()));
    }
    for (PropertyStorage& s : m_storages)
        s.fileName = remembered;
}

bool Profiles::SaveProfileFile(const QString& fileNameIn)
{
    BusyScope busy(m_busy);
    // Disabled saving stops only the save without a name; a file named by the caller is still
    // written.
    if (fileNameIn.isEmpty() && m_savingDisabled)
        return false;
    const QString fileName = fileNameIn.isEmpty() ? m_profileFileName : fileNameIn;
    if (fileName.isEmpty())
        return false;

    // Keep whatever else the file holds (other sections, old items).
    IniDocument ini;
    if (QFileInfo(fileName).isFile())
        ini.load(fileName);

    const QString section = QString::fromLatin1(SettingsSection);
    for (int s = 0; s < StorageCount; ++s) {
        if (s == FormSettings) {
            m_valueList = m_parameters.values();
            ini.setValue(section, QStringLiteral("ParameterCount"), QString::number(m_valueList.size()));
            // Items beyond the present count stay in the file, but a later load stops at
            // ParameterCount and does not read them.
            for (int k = 1; k <= m_valueList.size(); ++k)
                ini.setValue(section, QStringLiteral("ParameterItem%1").arg(k), m_valueList.at(k - 1));
            ini.setValue(section, QStringLiteral("SGColumnWidth1"), QString::number(m_parameters.valueColumnWidth()));
        }
        m_storages[s].writeTo(ini);
    }
    if (m_writeOwnSections)
        m_writeOwnSections(ini);
    return ini.save(fileName);
}

// Values go first because they set the row count and setComments fills only existing rows. No file
// is written.
void Profiles::ResetSettingsToDefaults()
{
    m_parameters.setValues(BuiltinValues());
    m_parameters.setComments(m_parameters.commentList());
    m_localisation.ApplyCurrentLanguage();
}

Profiles::ResetResult Profiles::ResetProfileFile()
{
    // The backup comes first, and if it fails the profile is not overwritten. A profile that does
    // not exist yet needs none.
    if (QFileInfo(m_defaultProfileFile).isFile()
        && !CopyFileAtomically(m_defaultProfileFile, BackupFileFor(m_defaultProfileFile)))
        return ResetResult::BackupFailed;
    if (!WriteFileAtomically(m_defaultProfileFile, JoinLinesCrLf(defaultProfileText())))
        return ResetResult::WriteFailed;
    LoadSettingsFile(m_defaultProfileFile, true);
    return ResetResult::Reset;
}

void Profiles::ApplyCurrentSettings()
{
    m_localisation.ApplyCurrentLanguage();
    if (m_applyConfiguration)
        m_applyConfiguration(m_profileFileName);
}

void Profiles::restoreWindow(Storage s)
{
    IniDocument ini;
    if (ini.load(storageFile(m_storages[s])))
        m_storages[s].restoreFrom(ini);
}

void Profiles::attachWindow(Storage s, IStoredWindow* window)
{
    // Set before restoring, since restoreFrom does nothing without a window.
    m_storages[s].setWindow(window);
    restoreWindow(s);
}

void Profiles::detachWindow(Storage s, const IStoredWindow* window, bool save)
{
    // A window that has already been replaced by another must not detach its successor.
    if (m_storages[s].window() != window)
        return;
    // The storage keeps the geometry the window had when it went away.
    if (save)
        saveWindow(s);
    // Cleared only after the save, which still asks the window for its geometry, and cleared even
    // if that save failed.
    m_storages[s].setWindow(nullptr);
}

bool Profiles::saveWindow(Storage s)
{
    if (m_savingDisabled)
        return false;
    const QString file = storageFile(m_storages[s]);
    IniDocument ini;
    if (QFileInfo(file).isFile())
        ini.load(file);
    m_storages[s].writeTo(ini);
    if (ini.save(file)) {
        // A success rearms the notice, so the next failure is told again. The flag is shared by
        // all windows.
        m_autoSaveFailing = false;
        return true;
    }
    // Windows save their place whenever they lose the focus: a folder that
    // cannot be written is told the first time, not at every click.
    if (!m_autoSaveFailing && m_autoSaveNotice)
        m_autoSaveNotice(QStringLiteral("The window places could not be saved in %1; the file keeps its previous "
                                        "content.")
                             .arg(file));
    m_autoSaveFailing = true;
    return false;
}

} // namespace okulon
