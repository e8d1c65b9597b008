// Archive entries handed to another program as working copies: the copies
// and their private folder, every refusal with its message, and one hand-over
// from the workspace through the desktop's real open-with path.

#include "support/TestMain.h"

#include "ArchiveWindowFixture.h"
#include "FlowHost.h"
#include "ScriptedDesktop.h"
#include "support/DesktopFixture.h"
#include "support/TestEnvironment.h"

#include "mainwindow/ArchiveWorkingCopies.h"
#include "platform/windows/WindowsDesktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStatusBar>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// The working-copy folders the flow left in folder.
QStringList copyFolders(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("orvanthelix-open-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// One xdg-open call per line group, as the stand-in logs them.
QList<QStringList> openerCalls(const QString& log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The log ends with a newline, so split() leaves an empty last part that has to go. An empty
    // file gives a single empty part and hence no calls.
    lines.removeLast();
    QList<QStringList> calls;
    for (qsizetype i = 0; i < lines.size();) {
        const int count = lines.at(i).toInt();
        calls.append(lines.mid(i + 1, count));
        i += 1 + count;
    }
    return calls;
}

} // namespace

// For each test function and data row, init() builds a new archive and a watched temporary folder.
// The flow tests then create the object under test with flow(), and m_host records its busy
// changes and status messages. Results are read after settle(), because the copying goes on after
// open() returns.
class ArchiveWorkingCopiesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void imageAndVideoBecomeCopiesInOnePrivateFolder();
    void failuresLeaveNoFolder_data();
    void failuresLeaveNoFolder();
    void refusedBeforeCopying_data();
    void refusedBeforeCopying();
    void workspaceHandsCopiesToTheDesktop();

private:
    // An archive with one real image entry (40×30, red) and one video entry.
    void fillArchive();
    // A call replaces the previous flow, and nullptr as desktop stands for a system without
    // open-with support.
    ArchiveWorkingCopies& flow(DesktopIntegration* desktop)
    {
        m_flow = std::make_unique<ArchiveWorkingCopies>(m_host, m_archive.get(), desktop, m_window, nullptr);
        return *m_flow;
    }

    QByteArray m_originalTmp;
    QString m_openerLog;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<CaptureArchive> m_archive;
    QString m_imageId;
    QString m_videoId;
    FlowHost m_host;
    QWidget m_window;
    std::unique_ptr<ArchiveWorkingCopies> m_flow;
};

void ArchiveWorkingCopiesTest::initTestCase()
{
    m_originalTmp = qgetenv("TMPDIR");
    // No session bus: the desktop offers files through the stand-in xdg-open.
    const QString bin = installStandInProgram(QStringLiteral("xdg-open"),
                                              QStringLiteral("tests/platform/windows/fake-xdg-open.sh"));
    // A failed check in initTestCase() makes Qt Test skip the test functions, so none of them runs
    // against the real xdg-open.
    QVERIFY(!bin.isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(bin) + "/no-bus");
    m_openerLog = bin + QStringLiteral("/opener.log");
    qputenv("ORVANTHELIX_FAKE_OPENER_LOG", QFile::encodeName(m_openerLog));
}

void ArchiveWorkingCopiesTest::init()
{
    clearSettings();
    // Both folders are created while TMPDIR has its original value, since QTemporaryDir takes its
    // place from there. The archive's root thus lies outside m_tmp, and a check that m_tmp is
    // empty sees only what the flow left.
    qputenv("TMPDIR", m_originalTmp);
    m_tmp = std::make_unique<QTemporaryDir>();
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid() && m_root->isValid());
    // The flow's folders go where the test can watch them.
    qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
    // The log path is fixed for the whole run, so calls from an earlier test would otherwise be
    // counted again.
    QFile::remove(m_openerLog);
    m_host = FlowHost();
    fillArchive();
}

void ArchiveWorkingCopiesTest::cleanup()
{
    // The flow removes its copy folder and was given a pointer to the archive, so it goes first;
    // the archive goes before the folder it lives in.
    m_flow.reset();
    m_archive.reset();
    qputenv("TMPDIR", m_originalTmp);
    m_root.reset();
    m_tmp.reset();
}

void ArchiveWorkingCopiesTest::fillArchive()
{
    // The video is written to disk before the archive object is created, so the archive finds it
    // in the folder. The image goes the other way, through addImage().
    m_videoId = writeVideoEntry(m_root->path(), minuteOf(0), 2000, QStringLiteral("Clip"));
    QVERIFY(!m_videoId.isEmpty());
    m_archive = std::make_unique<CaptureArchive>(m_root->path());
    DocumentState state;
    state.id = QStringLiteral("red");
    state.baseImage = QImage(40, 30, QImage::Format_ARGB32);
    state.baseImage.fill(Qt::red);
    // addImage() returns the id while storing may still go on, so the entry is used only after
    // settle(). The checks that follow make init() fail here rather than let a test start on a
    // half-filled archive.
    m_imageId = m_archive->addImage(state, 0, QString(), QString());
    settle();
    QVERIFY(!m_archive->isBusy());
    QVERIFY(!m_archive->filePath(m_imageId).isEmpty());
}

void ArchiveWorkingCopiesTest::imageAndVideoBecomeCopiesInOnePrivateFolder()
{
    ScriptedDesktop desktop;
    flow(&desktop).open({m_imageId, m_videoId});
    // The copies are made while the window is busy.
    QCOMPARE(m_host.busyCalls, QList<bool> {true});
    settle();
    QCOMPARE(m_host.busyCalls, (QList<bool> {true, false}));
    QCOMPARE(m_host.statuses, QStringList {QStringLiteral("Arbeitskopien geöffnet; Archivoriginale bleiben erhalten.")});
    QCOMPARE(m_host.statusTimeouts, QList<int> {8000});
    QCOMPARE(desktop.offered.size(), 1);
    const QStringList copies = desktop.offered.first();
    QCOMPARE(copies.size(), 2);
    const QFileInfo image(copies.at(0));
    const QFileInfo video(copies.at(1));
    QCOMPARE(image.fileName(), m_imageId + QStringLiteral(".png"));
    QCOMPARE(video.fileName(), m_videoId + QStringLiteral(".mp4"));
    QCOMPARE(image.absolutePath(), video.absolutePath());
    QCOMPARE(copyFolders(m_tmp->path()), QStringList {QFileInfo(image.absolutePath()).fileName()});
    // Owner rwx (0x7000), nothing for group and others (0x0077).
    QCOMPARE(int(QFile::permissions(image.absolutePath()) & 0x7077), 0x7000);

    // The image entry is stored as a project, so its copy is a PNG rendering and is checked by
    // size and centre pixel. The video is a plain copy and must match byte for byte.
    QImage rendering(image.filePath());
    QCOMPARE(rendering.size(), QSize(40, 30));
    QCOMPARE(rendering.pixelColor(20, 15), QColor(Qt::red));
    QFile copied(video.filePath());
    QFile original(m_archive->mediaPath(m_videoId));
    QVERIFY(copied.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), original.readAll());

    // The other program may still read them: they stay until the flow goes.
    QVERIFY(image.exists());
    // A successful hand-over keeps the folder until the flow is destroyed; a failed one removes it
    // earlier, as failuresLeaveNoFolder() checks without resetting the flow.
    m_flow.reset();
    QVERIFY(copyFolders(m_tmp->path()).isEmpty());
}

void ArchiveWorkingCopiesTest::failuresLeaveNoFolder_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("offered");

    // An empty message means that some text must be shown but its wording is left open. The last
    // column tells whether the desktop was asked at all: only the refused chooser gets that far.
    QTest::addRow("entry vanished") << "vanished" << "Eine ausgewählte Datei ist nicht mehr verfügbar." << false;
    QTest::addRow("project unreadable") << "unreadable" << QString() << false;
    QTest::addRow("chooser refused") << "refused" << "Auswahl abgebrochen." << true;
}

void ArchiveWorkingCopiesTest::failuresLeaveNoFolder()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);
    QFETCH(bool, offered);

    ScriptedDesktop desktop;
    const QString project = m_archive->filePath(m_imageId);
    if (failure == QLatin1String("vanished"))
        QVERIFY(QFile::remove(m_archive->mediaPath(m_videoId)));
    // The file keeps existing with useless content, so the failure comes from reading it and not
    // from looking it up. Leaving the block closes the QFile, which flushes the text before open()
    // starts.
    if (failure == QLatin1String("unreadable")) {
        QFile file(project);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("no project");
    }
    if (failure == QLatin1String("refused"))
        desktop.openWithError = QStringLiteral("Auswahl abgebrochen.");

    flow(&desktop).open({m_imageId, m_videoId});
    settle();
    QCOMPARE(m_host.statuses.size(), 1);
    // Never left busy on the way out.
    QVERIFY(!m_host.busy);
    // The reader's own message, whatever it is, but never an empty one.
    if (message.isEmpty())
        QVERIFY(!m_host.statuses.first().isEmpty());
    else
        QCOMPARE(m_host.statuses.first(), message);
    QCOMPARE(m_host.statusTimeouts, QList<int> {12000});
    QCOMPARE(desktop.offered.size(), offered ? 1 : 0);
    QVERIFY(copyFolders(m_tmp->path()).isEmpty());
}

void ArchiveWorkingCopiesTest::refusedBeforeCopying_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("withDesktop");
    QTest::addColumn<bool>("missingTmp");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("timeout");

    QTest::addRow("33 entries") << 33 << true << false << "Höchstens 32 Aufnahmen können gleichzeitig geöffnet werden."
                                << 12000;
    QTest::addRow("no desktop integration") << 1 << false << false << "Öffnen mit ist auf diesem System nicht verfügbar."
                                            << 12000;
    QTest::addRow("temporary folder missing") << 1 << true << true << "Arbeitskopien konnten nicht angelegt werden."
                                              << 10000;
}

void ArchiveWorkingCopiesTest::refusedBeforeCopying()
{
    QFETCH(int, count);
    QFETCH(bool, withDesktop);
    QFETCH(bool, missingTmp);
    QFETCH(QString, message);
    QFETCH(int, timeout);

    ScriptedDesktop desktop;
    if (missingTmp)
        qputenv("TMPDIR", QFile::encodeName(m_tmp->filePath(QStringLiteral("gone"))));
    // The list repeats one id, so 33 is reached with a single entry: the limit counts what was
    // passed, not distinct entries.
    flow(withDesktop ? &desktop : nullptr).open(QStringList(count, m_imageId));
    settle();
    QCOMPARE(m_host.statuses, QStringList {message});
    // The refusal comes before the window is set busy, so there is nothing to release afterwards.
    QVERIFY(m_host.busyCalls.isEmpty());
    QCOMPARE(m_host.statusTimeouts, QList<int> {timeout});
    QVERIFY(desktop.offered.isEmpty());
    QVERIFY(QDir(m_tmp->path()).isEmpty());
    // Never a folder in the file-system root in place of the missing one.
    QVERIFY(QDir::root().entryList({QStringLiteral("orvanthelix-open-*")}, QDir::Dirs).isEmpty());
}

void ArchiveWorkingCopiesTest::workspaceHandsCopiesToTheDesktop()
{
    // Locals are destroyed in reverse order, so the window goes before the service and the desktop
    // it was given, and the fake desktop setup outlives them.
    auto fakeDesktop = installFakeDesktop();
    windows::WindowsDesktop desktop;
    ScriptedCaptureService service;
    MainWindow window(service, nullptr, m_archive.get(), nullptr, &desktop, nullptr, QString());
    window.setPrompts(std::make_unique<ScriptedPrompts>());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.showArchive();
    auto* workspace = window.findChild<CaptureArchiveDialog*>();
    auto* cards = workspace->findChild<QListWidget*>(QStringLiteral("captureArchiveList"));
    QCOMPARE(cards->count(), 2);
    ArchiveWindowFixture::selectRows(cards, 2);
    const QStringList ids = workspace->selectedIds();
    workspace->findChild<QToolButton*>(QStringLiteral("archiveOpenWith"))->click();
    QVERIFY(window.isBusy());
    settle();
    QVERIFY(!window.isBusy());

    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Arbeitskopien geöffnet; Archivoriginale bleiben erhalten."));
    // The desktop starts the opener once per file, so two copies give two calls with one path
    // each, in the order of the selected ids.
    const QList<QStringList> calls = openerCalls(m_openerLog);
    QCOMPARE(calls.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(calls.at(i).size(), 1);
        // completeBaseName() drops only the last suffix, which turns the copy's file name back
        // into the entry's id.
        QCOMPARE(QFileInfo(calls.at(i).first()).completeBaseName(), ids.at(i));
        QVERIFY(QFileInfo::exists(calls.at(i).first()));
    }
}

ORVANTHELIX_TEST_MAIN(ArchiveWorkingCopiesTest)
#include "tst_archive_working_copies.moc"
