/*
 * Builds the German texts of the archive page from entries and counts, without touching a widget
 * or keeping state. These are free functions without tr(), so they call translate() with the
 * page's class name as context and share its translations. The tool tip, the summary and the
 * properties all take their sizes from archiveDataSize(), so a size reads the same everywhere.
 */
#include "archive/views/ArchiveWorkspaceTexts.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <QTextDocument>

namespace orvanthelix {
namespace {

bool isVideo(const CaptureArchiveEntry& entry)
{
    return entry.kind == CaptureArchiveEntryKind::Video;
}

QString orNotRecorded(const QString& text)
{
    // Gives an unknown origin a visible phrase, so that its line does not end after the colon.
    return text.isEmpty() ? QCoreApplication::translate("orvanthelix::CaptureArchiveDialog", "Nicht erfasst") : text;
}

} // namespace

QString archiveDataSize(qint64 bytes)
{
    // 1536 bytes become "1.50 KiB" in an English locale and "1,50 KiB" in a German one.
    return QLocale().formattedDataSize(bytes, 2, QLocale::DataSizeIecFormat);
}

QString archiveCardToolTip(const CaptureArchiveEntry& entry)
{
    const QString kind = isVideo(entry) ? QCoreApplication::translate("orvanthelix::CaptureArchiveDialog", "Video")
                                        : QCoreApplication::translate("orvanthelix::CaptureArchiveDialog", "Bild");
    // One arg() call with all the strings fills the markers in a single pass, so a "%3" inside a
    // label is not replaced by the size. The conversion escapes markup characters and turns line
    // breaks into rich text. An entry without tags leaves the last line empty.
    return Qt::convertFromPlainText(QStringLiteral("%1 · %2\n%3\n%4")
                                        .arg(kind, entry.label(), archiveDataSize(entry.sizeBytes),
                                            entry.tags.join(QStringLiteral(", "))));
}

QString archiveWorkspaceStatus(const QString& lastError, bool busy, int entryCount, int shownCount)
{
    if (!lastError.isEmpty())
        return lastError;
    if (busy)
        return QCoreApplication::translate("orvanthelix::CaptureArchiveDialog", "Aufnahme wird gespeichert …");
    // Tested before shownCount, because an empty archive shows no cards either and would otherwise
    // be blamed on the filter.
    if (entryCount == 0)
        return QCoreApplication::translate("orvanthelix::CaptureArchiveDialog", "Noch keine Aufnahmen im Archiv.");
    if (shownCount == 0)
        return QCoreApplication::translate(
            "orvanthelix::CaptureArchiveDialog", "Keine Dateien für diesen Filter gefunden.");
    return QCoreApplication::translate(
        "orvanthelix::CaptureArchiveDialog", "%1 von %2 Dateien · Strg/Umschalt für Mehrfachauswahl")
        .arg(shownCount)
        .arg(entryCount);
}

QString archivePropertiesSummary(int count, qint64 bytes)
{
    return QCoreApplication::translate("orvanthelix::CaptureArchiveDialog", "%1 Dateien · %2 im Archiv")
        .arg(count)
        .arg(archiveDataSize(bytes));
}

QString archivePropertiesText(const QList<CaptureArchiveEntry>& entries, const QSet<QString>& ids)
{
    const QLocale locale;
    QStringList blocks;
    // Walks the entries rather than the ids, since a QSet has no fixed order. An id without an
    // entry is passed over, and no match at all gives an empty text.
    for (const CaptureArchiveEntry& entry : entries) {
        if (!ids.contains(entry.id))
            continue;
        const QString tags = entry.tags.isEmpty()
            ? QCoreApplication::translate("orvanthelix::CaptureArchiveDialog", "Keine")
            : entry.tags.join(QStringLiteral(", "));
        // Filled in one arg() call as well, because labels, paths, tags and websites may contain a
        // percent sign followed by a digit.
        QString block =
            QCoreApplication::translate("orvanthelix::CaptureArchiveDialog",
                "%1\nTyp: %2\nErstellt: %3\nSpeicherbedarf: %4\nDatei: %5\nTags: %6\nAnwendung: %7\nWebsite: %8")
                .arg(entry.label(),
                    isVideo(entry) ? QCoreApplication::translate("orvanthelix::CaptureArchiveDialog", "Video")
                                   : QCoreApplication::translate("orvanthelix::CaptureArchiveDialog", "Bildprojekt"),
                    locale.toString(entry.created.toLocalTime(), QLocale::LongFormat),
                    archiveDataSize(entry.sizeBytes), isVideo(entry) ? entry.mediaPath : entry.filePath, tags,
                    orNotRecorded(entry.application), orNotRecorded(entry.website));
        // The duration keeps its point in every locale.
        if (isVideo(entry))
            block += QCoreApplication::translate("orvanthelix::CaptureArchiveDialog", "\nDauer: %1 s")
                         .arg(QString::number(double(entry.durationMs) / 1000.0, 'f', 1));
        // A video's block has one line more than a picture's: 12340 ms end it with "Dauer: 12.3
        // s".
        blocks.append(block);
    }
    return blocks.join(QStringLiteral("\n\n"));
}

} // namespace orvanthelix
