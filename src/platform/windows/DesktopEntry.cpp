/*
 * Converts between plain text and the two layers of escaping in a desktop entry. For writing, an
 * argument is first quoted by desktopExecArgument and the finished command line then goes through
 * desktopEntryString. Reading with desktopEntryValue undoes only the outer string layer, so an
 * Exec value comes back with its quotes and inner backslashes still in place.
 */
#include "platform/windows/DesktopEntry.h"

#include <QList>

namespace orvanthelix::windows {
namespace {

QString unescapedString(QStringView value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept as an ordinary character.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            text.append(c);
            continue;
        }
        switch (value.at(++i).unicode()) {
        case 's': text.append(QLatin1Char(' ')); break;
        case 'n': text.append(QLatin1Char('\n')); break;
        case 't': text.append(QLatin1Char('\t')); break;
        case 'r': text.append(QLatin1Char('\r')); break;
        case '\\': text.append(QLatin1Char('\\')); break;
        default: // no string escape: kept as written
            text.append(c);
            text.append(value.at(i));
        }
    }
    return text;
}

} // namespace

QString desktopExecArgument(const QString& argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        // For example a$b becomes "a\$b" here, and desktopEntryString then doubles the backslash,
        // so the file holds "a\\$b".
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted.append(QLatin1Char('\\'));
        else if (c == QLatin1Char('%'))
            quoted.append(QLatin1Char('%'));
        quoted.append(c);
    }
    quoted.append(QLatin1Char('"'));
    return quoted;
}

QString desktopEntryString(const QString& value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': escaped.append(QLatin1String("\\\\")); break;
        case '\n': escaped.append(QLatin1String("\\n")); break;
        case '\t': escaped.append(QLatin1String("\\t")); break;
        case '\r': escaped.append(QLatin1String("\\r")); break;
        default: escaped.append(c);
        }
    }
    return escaped;
}

std::optional<QString> desktopEntryValue(const QByteArray& entry, QLatin1StringView key)
{
    bool inGroup = false;
    const QString text = QString::fromUtf8(entry);
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1Char('['))) {
            // Each header line switches reading on or off, and the comparison is exact: a header
            // with trailing blanks counts as another group.
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Blanks around the key are ignored, but a localized key such as Name[de] does not match
        // Name. The first match ends the search, so later duplicates have no effect.
        if (!inGroup || line.startsWith(QLatin1Char('#')) || equals < 0 || line.left(equals).trimmed() != key)
            continue;
        // Only the first equals sign separates, so the value may contain more of them.
        QStringView value = line.mid(equals + 1);
        // Blanks are stripped before the escapes are undone, so a leading space written as \s
        // survives. Trailing blanks stay part of the value.
        while (value.startsWith(QLatin1Char(' ')) || value.startsWith(QLatin1Char('\t')))
            value = value.mid(1);
        return unescapedString(value);
    }
    return std::nullopt;
}

} // namespace orvanthelix::windows
