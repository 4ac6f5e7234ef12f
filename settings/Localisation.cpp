/*
 * Applies a language text to the program and builds one from its present state. A text comes from
 * a built-in table or a checked file, becomes m_current, and is cut up by ApplyLanguageText into
 * captions, comments and messages; the LanguageFile parameter is set after that.
 * DumpCurrentLanguage goes the other way and must keep the same order of sections and captions, or
 * its file would not read back into the right places.
 */
#include "Localisation.h"

#include "AtomicFile.h"
#include "BoundedFile.h"
#include "BuiltinTexts.h"
#include "ParameterStore.h"
#include "TextLines.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace okulon {

namespace {

QStringList toList(const std::array<const char*, 288>& lines)
{
    QStringList out;
    out.reserve(static_cast<qsizetype>(lines.size()));
    for (const char* l : lines)
        out.append(QString::fromUtf8(l));
    return out;
}

} // namespace

QStringList BuiltinLanguageText(BuiltinLanguage language)
{
    switch (language) {
    case BuiltinLanguage::Russian:
        return toList(builtin::mLDefaultRussian);
    case BuiltinLanguage::French:
        return toList(builtin::mLDefaultFrench);
    case BuiltinLanguage::English:
        break;
    }
    return toList(builtin::mLDefaultEnglish);
}

QStringList ExtractSection(const QStringList& text, int k)
{
    QStringList out;
    if (k < 1 || text.isEmpty())
        return out;
    // The first line is the separator, whatever it holds, and opens section 1. For the lines "-",
    // "a", "-", "b", k = 2 skips "a" and returns "b".
    const QString& separator = text.front();
    int section = 0;
    for (const QString& line : text) {
        if (line == separator) {
            if (section == k)
                break;
            ++section;
        } else if (section == k) {
            out.append(line);
        }
    }
    return out;
}

Localisation::Localisation(ParameterStore& parameters, QString programFolder)
    : m_parameters(parameters)
    , m_programFolder(std::move(programFolder))
    , m_current(BuiltinLanguageText(BuiltinLanguage::English))
{
}

QString Localisation::messageText(int k) const
{
    // Messages are numbered from 1. Before a language is applied only number 1 has a text.
    return k >= 1 && k <= m_messages.size() ? m_messages.at(k - 1) : QString();
}

std::string Localisation::GetMessageText(int k) const
{
    return messageText(k).toStdString();
}

// Visits a component before what it owns, depth first. index is shared by the whole recursion and
// moves on only for components with a caption, so adding or moving one shifts the lines of those
// that follow in the window.
void Localisation::walkCaptions(ICaptioned* component, const QStringList& lines, int& index)
{
    if (index > lines.size() - 1)
        return; // this component and everything it owns keep their captions
    if (component->hasCaption())
        component->setCaption(lines.at(index++));
    for (ICaptioned* owned : component->ownedComponents()) {
        if (m_processPendingEvents)
            m_processPendingEvents();
        walkCaptions(owned, lines, index);
    }
}

void Localisation::collectCaptions(ICaptioned* component, QStringList& out) const
{
    if (component->hasCaption())
        out.append(component->caption());
    for (ICaptioned* owned : component->ownedComponents())
        collectCaptions(owned, out);
}

void Localisation::ApplyLanguageText(const QStringList& text)
{
    for (int w = 0; w < WindowCount; ++w) {
        if (m_windows[w]) {
            int index = 0;
            walkCaptions(m_windows[w], ExtractSection(text, FirstCaptionSection + w), index);
        }
    }
    // An empty section leaves the comments, and likewise the messages below, as they were.
    const QStringList comments = ExtractSection(text, CommentSection);
    if (!comments.isEmpty()) {
        m_parameters.setRowCount(static_cast<int>(comments.size()));
        m_parameters.setCommentList(comments);
        m_parameters.setComments(comments);
    }
    const QStringList messages = ExtractSection(text, MessageSection);
    if (!messages.isEmpty())
        m_messages = messages;
    m_parameters.applyRowVisibility();
    // Called with everything in place except the LanguageFile parameter, which SetLanguageByName
    // and LoadLanguageFile set only afterwards.
    if (m_languageApplied)
        m_languageApplied();
}

void Localisation::SetLanguageByName(const QString& name)
{
    const QFileInfo file(name);
    // An existing file is preferred even when it is named like a built-in language. If
    // LoadLanguageFile refuses it, the language in force and the parameter stay.
    if (!name.isEmpty() && file.exists() && file.isFile()) {
        LoadLanguageFile(name);
        return;
    }
    // A name that is neither a file nor built in, such as that of a file since removed, means
    // English, and "Eng" replaces it in the parameter.
    QString chosen = name;
    BuiltinLanguage language = BuiltinLanguage::English;
    if (name == QLatin1String("Fre"))
        language = BuiltinLanguage::French;
    else if (name == QLatin1String("Rus"))
        language = BuiltinLanguage::Russian;
    else if (name != QLatin1String("Eng"))
        chosen = QStringLiteral("Eng");
    m_current = BuiltinLanguageText(language);
    ApplyLanguageText(m_current);
    m_parameters.setParamText(Param::LanguageFile, chosen);
}

void Localisation::ApplyCurrentLanguage()
{
    SetLanguageByName(m_parameters.paramText(Param::LanguageFile));
}

Localisation::LoadResult Localisation::LoadLanguageFile(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        return LoadResult::Missing;
    QByteArray bytes;
    if (ReadFileAtMost(fileName, MaxLanguageFileBytes, bytes) != BoundedRead::Read)
        return LoadResult::Unreadable;
    // A file that is not UTF-8 would show garbled texts everywhere: keep the
    // language in force instead.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion happens when the result becomes a QString, so hasError() can be asked only
    // after this line. Stateless makes a sequence cut off at the end count as an error.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError() || bytes.contains('\0'))
        return LoadResult::Unreadable;

    QStringList lines = SplitLines(text);
    if (!lines.isEmpty() && lines.front().startsWith(QChar(0xFEFF)))
        lines.front().remove(0, 1);
    const QString separator = QString::fromUtf8(builtin::LanguageSeparator);
    // ExtractSection compares whole lines, so a separator with other characters around it is
    // reduced to the bare one.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines.at(i).contains(separator))
            lines[i] = separator;
    }
    // An extra or missing line would shift the texts after it in its section, so the count must
    // match the built-in text. Nothing has been changed up to here.
    if (lines.size() != static_cast<qsizetype>(builtin::mLDefaultEnglish.size()))
        return LoadResult::WrongLineCount;
    m_current = lines;
    ApplyLanguageText(m_current);
    m_parameters.setParamText(Param::LanguageFile, fileName);
    return LoadResult::Applied;
}

QString Localisation::dumpFileName() const
{
    return m_programFolder + QStringLiteral("/CurrentLanguage.lng");
}

bool Localisation::DumpCurrentLanguage()
{
    const QString separator = QString::fromUtf8(builtin::LanguageSeparator);
    QStringList text;
    text.append(separator);
    text += m_messages;
    text.append(separator);
    for (int row = 0; row < m_parameters.rows(); ++row)
        text.append(m_parameters.comment(row));
    text.append(separator);
    for (ICaptioned* window : m_windows) {
        if (window)
            collectCaptions(window, text);
        // A window not set still gets its separator, leaving an empty section, so that window w
        // stays in section 3 + w: FAbout, at 2, is section 5.
        text.append(separator);
    }
    m_current = text;

    return WriteFileAtomically(dumpFileName(), JoinLinesCrLf(text));
}

} // namespace okulon
