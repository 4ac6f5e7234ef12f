/*
 * Keeps the document in SimpleIni in its encoded form, as UTF-8 bytes with any protective quotes,
 * whether it was loaded or set. encodeValue runs on the way in through setValue and decodeValue on
 * the way out through value, while toBytes copies the stored text unchanged. Comments in a loaded
 * file are not carried over by toBytes.
 */
#include "IniFile.h"

#include "AtomicFile.h"
#include "BoundedFile.h"

#include <QFile>

#include <SimpleIni.h>
#include <string>

namespace okulon {

namespace {

std::string utf8(const QString& s)
{
    return s.toStdString();
}

bool needsQuotes(const QString& v)
{
    if (v.isEmpty())
        return false;
    if (v.front().unicode() <= 32 || v.back().unicode() <= 32)
        return true;
    // A lone quote mark is not a pair and needs no protection; decodeValue applies the same length
    // test.
    return v.size() >= 2 && v.front() == u'"' && v.back() == u'"';
}

QString decodeValue(const char* raw)
{
    QString v = QString::fromUtf8(raw);
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"')
        v = v.mid(1, v.size() - 2);
    return v;
}

// CR LF goes first, so that one line break gives one blank. The quoting test comes last: "a\n"
// turns into "a " and is then stored in quotes.
QByteArray encodeValue(QString v)
{
    // A line break would cut the entry in two; it cannot be stored.
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    if (needsQuotes(v))
        v = u'"' + v + u'"';
    return v.toUtf8();
}

} // namespace

struct IniDocument::Impl {
    // The switches are UTF-8, repeated keys and multi-line values; with repeated keys off, a later
    // value overwrites the earlier one.
    CSimpleIniA ini{false, false, false};
};

IniDocument::IniDocument()
    : d(std::make_unique<Impl>())
{
}

IniDocument::~IniDocument() = default;

bool IniDocument::load(const QString& fileName)
{
    d->ini.Reset();
    QByteArray bytes;
    if (ReadFileAtMost(fileName, MaxFileBytes, bytes) != BoundedRead::Read)
        return false;
    loadBytes(bytes);
    return true;
}

void IniDocument::loadBytes(const QByteArray& bytes)
{
    // LoadData adds to what is already held, so the old contents must go first.
    d->ini.Reset();
    d->ini.LoadData(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool IniDocument::hasKey(const QString& section, const QString& key) const
{
    return d->ini.GetValue(utf8(section).c_str(), utf8(key).c_str(), nullptr) != nullptr;
}

QString IniDocument::value(const QString& section, const QString& key, const QString& fallback) const
{
    const char* raw = d->ini.GetValue(utf8(section).c_str(), utf8(key).c_str(), nullptr);
    // A key with an empty value is found and gives an empty string, not the fallback.
    return raw ? decodeValue(raw) : fallback;
}

void IniDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    d->ini.SetValue(utf8(section).c_str(), utf8(key).c_str(), encodeValue(value).constData());
}

QStringList IniDocument::keys(const QString& section) const
{
    CSimpleIniA::TNamesDepend names;
    d->ini.GetAllKeys(utf8(section).c_str(), names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList out;
    for (const auto& n : names)
        out.append(QString::fromUtf8(n.pItem));
    return out;
}

QByteArray IniDocument::toBytes() const
{
    CSimpleIniA::TNamesDepend sections;
    d->ini.GetAllSections(sections);
    sections.sort(CSimpleIniA::Entry::LoadOrder());
    QByteArray out;
    bool first = true;
    for (const auto& s : sections) {
        if (!first)
            out += "\r\n";
        first = false;
        // Keys ahead of the first section header live in a section with an empty name, which gets
        // no header line.
        if (*s.pItem)
            out += QByteArray("[") + s.pItem + "]\r\n";
        CSimpleIniA::TNamesDepend keys;
        d->ini.GetAllKeys(s.pItem, keys);
        keys.sort(CSimpleIniA::Entry::LoadOrder());
        for (const auto& k : keys) {
            const char* v = d->ini.GetValue(s.pItem, k.pItem, "");
            out += QByteArray(k.pItem) + "=" + v + "\r\n";
        }
    }
    return out;
}

bool IniDocument::save(const QString& fileName) const
{
    return WriteFileAtomically(fileName, toBytes());
}

} // namespace okulon
