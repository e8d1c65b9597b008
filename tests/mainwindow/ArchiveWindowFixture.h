/*
 * Builds a main window over a capture archive in a temporary directory, so that tests can work the
 * archive through its real widgets. Entries are written to disk first, then the archive is created
 * on that directory, then the window on the archive. The accessors search the window's children
 * anew at each call, so a result may be null until the widget exists. Sizes are read from the
 * archive itself, to compare with what the widgets show.
 */
#pragma once

#include "MainWindowFixture.h"
#include "archive/views/ArchiveEntryFixture.h"

#include "archive/CaptureArchive.h"
#include "archive/views/CaptureArchiveDialog.h"
#include "archive/views/CaptureArchiveStrip.h"

#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QTemporaryDir>
#include <QToolButton>

#include <optional>

namespace orvanthelix::test {

// How the archive bar writes a size.
inline QString dataSize(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 2, QLocale::DataSizeIecFormat);
}

// A window over an archive of count placeholder image entries (see
// ArchiveEntryFixture.h), not yet shown; with pictures, each entry has a
// thumbnail of its own colour.
struct ArchiveWindowFixture {
    explicit ArchiveWindowFixture(int count, bool pictures = false)
    {
        for (int i = 0; i < count; ++i) {
            QImage thumbnail;
            if (pictures) {
                thumbnail = QImage(480, 300, QImage::Format_ARGB32);
                // The hue moves on by 67 degrees and wraps: entry 1 has 67, entry 5 has 335, entry
                // 6 has 402 - 360 = 42. As 67 and 360 share no factor, no hue repeats within 360
                // entries.
                thumbnail.fill(QColor::fromHsv((i * 67) % 360, 150, 220));
            }
            ids.append(writeImageEntry(root.path(), minuteOf(i), {}, thumbnail));
        }
        archive = std::make_unique<CaptureArchive>(root.path());
        window.emplace(nullptr, QString(), archive.get());
    }

    MainWindow& main() const { return *window->window; }
    template<typename T = QWidget>
    T* child(const char* name) const
    {
        return main().findChild<T*>(QLatin1StringView(name));
    }
    QToolButton* button(const char* name) const { return child<QToolButton>(name); }
    QLabel* usage() const { return child<QLabel>("archiveStorageUsage"); }
    CaptureArchiveStrip* strip() const { return main().findChild<CaptureArchiveStrip*>(); }
    QListWidget* thumbnails() const { return strip()->findChild<QListWidget*>(QStringLiteral("archiveThumbnails")); }
    CaptureArchiveDialog* workspace() const { return main().findChild<CaptureArchiveDialog*>(); }
    // The workspace dialog must exist before this is called, as its pointer is used unchecked.
    QListWidget* cards() const { return workspace()->findChild<QListWidget*>(QStringLiteral("captureArchiveList")); }

    // Selects the first count rows of list (the newest entries).
    static void selectRows(QListWidget* list, int count)
    {
        list->clearSelection();
        // The list must hold at least count rows; item() gives null beyond the last one.
        for (int row = 0; row < count; ++row)
            list->item(row)->setSelected(true);
    }
    void selectInStrip(int count) const { selectRows(thumbnails(), count); }

    // Walks the archive's entries rather than the ids, so an id given twice counts once and an
    // unknown id adds nothing.
    qint64 sizeOf(const QStringList& selected) const
    {
        qint64 bytes = 0;
        for (const CaptureArchiveEntry& entry : archive->entries())
            bytes += selected.contains(entry.id) ? entry.sizeBytes : 0;
        return bytes;
    }

    // A real image entry written through the archive; its id once written.
    QString fileImage(QSize size, const QColor& color) const
    {
        DocumentState state;
        state.id = QStringLiteral("filed-%1").arg(archive->entries().size());
        state.baseImage = QImage(size, QImage::Format_ARGB32);
        state.baseImage.fill(color);
        const QString id = archive->addImage(state, 0, QString(), QString());
        settle();
        // settle() gives up after a limited number of rounds, so an archive still busy here yields
        // an empty id instead of one not yet written.
        return archive->isBusy() ? QString() : id;
    }

    // Members are destroyed in reverse order: the window goes before the archive it points to, and
    // the directory is removed last.
    QTemporaryDir root;
    QStringList ids;
    std::unique_ptr<CaptureArchive> archive;
    std::optional<WindowFixture> window;
};

} // namespace orvanthelix::test
