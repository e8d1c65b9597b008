/*
 * Drives ShareExportJob through image and video exports and checks that an accepted start ends in
 * one completed, failed or cancelled signal. Outcomes collects those signals while waitForOne runs
 * the event loop, so the tests see them in the order the job reports them. The temporary folder is
 * passed as a shared pointer, and weak pointers show when the job has let go of it. The mailto
 * tests check the encoded URL and its way through the desktop handler. The video tests share one
 * recording made in initTestCase.
 */
#include "share/ShareExportJob.h"

#include "share/ShareMailto.h"

#include "ShareFixtures.h"
#include "document/DocumentRenderer.h"
#include "support/TestMain.h"

#include <QDesktopServices>
#include <QImageReader>
#include <QSignalSpy>
#include <QThreadPool>

#include <memory>

using namespace orvanthelix;

namespace {

// Counts the job's outcome signals and looks at the file while completed runs.
struct Outcomes {
    // The lambdas hold this, but the connections last as long as the job. Each test therefore
    // declares the job first and stops using it before both go out of scope.
    explicit Outcomes(ShareExportJob& job)
    {
        // The file is looked up inside the slot, because its folder may be deleted as soon as the
        // job has finished emitting the signal.
        QObject::connect(&job, &ShareExportJob::completed, &job, [this](const QString& path) {
            completed.append(path);
            existedWhileCompleted = QFile::exists(path);
        });
        QObject::connect(&job, &ShareExportJob::failed, &job, [this](const QString& message) {
            failed.append(message);
        });
        QObject::connect(&job, &ShareExportJob::cancelled, &job, [this] { ++cancelled; });
    }

    int count() const { return int(completed.size() + failed.size()) + cancelled; }
    // Runs the event loop until the first outcome of whatever kind. An outcome that is already
    // counted ends the wait at once, and false means that the time ran out.
    bool waitForOne(int timeoutMs = 60000)
    {
        return QTest::qWaitFor([this] { return count() > 0; }, timeoutMs);
    }

    QStringList completed;
    QStringList failed;
    int cancelled = 0;
    bool existedWhileCompleted = false;
};

// Takes the place of the mail program while it lives. Qt calls the slot by its name, so renaming
// openUrl means changing the string too, and Q_OBJECT has to stay.
class MailHandler : public QObject {
    Q_OBJECT

public:
    MailHandler() { QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "openUrl"); }
    // Without this, Qt would keep a handler entry for an object that no longer exists.
    ~MailHandler() override { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); }
    QList<QUrl> opened;

public slots:
    void openUrl(const QUrl& url) { opened.append(url); }
};

} // namespace

class TestShareExportJob : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void mailto_data();
    void mailto();
    void openMailtoUsesTheUrlHandler();

    void refusedStarts();
    void imageExport();
    void imageThatCannotRender();
    void cancelDuringImageRender();
    void videoExport();
    void refusedVideoFailsOnceAfterStart();
    void cancelDuringVideoExport();
    void destroyedDuringVideoExport();

private:
    // The directory is removed from disk with the last copy of the pointer. Tests that move it
    // into start leave the job as owner; tests that pass a copy keep the files until they return.
    std::shared_ptr<QTemporaryDir> folder() { return std::make_shared<QTemporaryDir>(); }

    QTemporaryDir m_fixtures;
    QString m_video;
};

// A failed check here makes Qt Test skip the test functions, so the video tests can rely on
// m_video being set.
void TestShareExportJob::initTestCase()
{
    QVERIFY(m_fixtures.isValid());
    test::FixtureVideoSpec spec;
    spec.seconds = 2;
    spec.size = QSize(160, 120);
    spec.sounds = {{}};
    m_video = test::makeFixtureVideo(m_fixtures.filePath(QStringLiteral("recording.mp4")), spec);
    QVERIFY(!m_video.isEmpty());
}

void TestShareExportJob::mailto_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("url");
    // The line feed in the subject turns into a space, so "a b\nc" is encoded as a%20b%20c. An
    // empty body still leaves "&body=" in the URL.
    QTest::addRow("line feed and blank") << "a b\nc" << "" << QByteArray("mailto:?subject=a%20b%20c&body=");
    // Carriage return and line feed are replaced one by one, which gives two spaces and so %20%20.
    QTest::addRow("carriage return") << "x\r\ny" << "z" << QByteArray("mailto:?subject=x%20%20y&body=z");
    // Characters such as & = ? : and / must be escaped inside a value, or a mail program would
    // split the query at them. The Ü becomes its two UTF-8 bytes, %C3%9C, while - . _ and ~ stay
    // as they are.
    QTest::addRow("link and umlauts")
        << "Orvanthelix: Übersicht&1.png" << "https://u.pcloud.link/publink/show?code=A_b-c~d"
        << QByteArray("mailto:?subject=Orvanthelix%3A%20%C3%9Cbersicht%261.png"
                      "&body=https%3A%2F%2Fu.pcloud.link%2Fpublink%2Fshow%3Fcode%3DA_b-c~d");
    QTest::addRow("line breaks stay in the body") << "s" << "a\nb" << QByteArray("mailto:?subject=s&body=a%0Ab");
}

void TestShareExportJob::mailto()
{
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QByteArray, url);
    const QUrl result = mailtoUrl(subject, body);
    QVERIFY(result.isValid());
    // The encoded bytes are compared because the readable form of a QUrl can show escapes decoded.
    QCOMPARE(result.toEncoded(), url);
}

void TestShareExportJob::openMailtoUsesTheUrlHandler()
{
    MailHandler handler;
    QVERIFY(openMailto(QStringLiteral("Orvanthelix: a.png"), QStringLiteral("https://pc.cd/x")));
    QCOMPARE(handler.opened, QList<QUrl>{mailtoUrl(QStringLiteral("Orvanthelix: a.png"), QStringLiteral("https://pc.cd/x"))});
}

void TestShareExportJob::refusedStarts()
{
    ShareExportJob job;
    Outcomes outcomes(job);

    auto dir = folder();
    std::weak_ptr<QTemporaryDir> released = dir;
    // An empty path is refused. The folder was moved in, so expired shows that a refused start
    // keeps no copy.
    QVERIFY(!job.start(test::imageShareContent(), QString(), std::move(dir)));
    QVERIFY(released.expired());
    QVERIFY(!job.isRunning());

    auto first = folder();
    const QString path = first->filePath(QStringLiteral("share.png"));
    // Passed as a copy, so the folder outlives the job's own hold on it. The second start below is
    // refused because this one is still running.
    QVERIFY(job.start(test::imageShareContent(), path, first));
    auto second = folder();
    std::weak_ptr<QTemporaryDir> secondReleased = second;
    const QString secondPath = second->filePath(QStringLiteral("x.png"));
    QVERIFY(!job.start(test::imageShareContent(), secondPath, std::move(second)));
    QVERIFY(secondReleased.expired());
    QVERIFY(job.isRunning());

    QVERIFY(outcomes.waitForOne());
    QCOMPARE(outcomes.completed, QStringList{path});
    QCOMPARE(outcomes.count(), 1);

    job.cancel(); // idle: nothing
    // Gives a signal that is still queued time to arrive before the count is checked again.
    QTest::qWait(20);
    QCOMPARE(outcomes.count(), 1);
}

void TestShareExportJob::imageExport()
{
    ShareExportJob job;
    Outcomes outcomes(job);
    QSignalSpy progress(&job, &ShareExportJob::progress);
    auto dir = folder();
    std::weak_ptr<QTemporaryDir> watched = dir;
    const QString path = dir->filePath(QStringLiteral("share.png"));
    const ShareContent content = test::imageShareContent();
    QVERIFY(job.start(content, path, std::move(dir)));
    QVERIFY(outcomes.completed.isEmpty()); // never from inside start

    QVERIFY(outcomes.waitForOne());
    QCOMPARE(outcomes.completed, QStringList{path});
    QVERIFY(outcomes.existedWhileCompleted);
    QVERIFY(progress.isEmpty());
    // The job let go of the folder after its signal: the file went with it.
    QThreadPool::globalInstance()->waitForDone();
    // Expires only when no copy of the pointer is left, neither in the job nor in a pool task.
    QVERIFY(watched.expired());
    QVERIFY(!QFile::exists(path));
}

void TestShareExportJob::imageThatCannotRender()
{
    ShareContent content = test::imageShareContent();
    content.document.baseImage = QImage();
    QString expected;
    // The message is taken from the renderer itself, so the job has to hand it on unchanged and
    // the test does not depend on its wording.
    QVERIFY(renderDocument(content.document, &expected).isNull());
    QVERIFY(!expected.isEmpty());

    ShareExportJob job;
    Outcomes outcomes(job);
    auto dir = folder();
    QVERIFY(job.start(content, dir->filePath(QStringLiteral("share.png")), dir));
    QVERIFY(outcomes.waitForOne());
    QCOMPARE(outcomes.failed, QStringList{expected});
    QCOMPARE(outcomes.count(), 1);
}

void TestShareExportJob::cancelDuringImageRender()
{
    // Large enough that the render is still running when cancel comes.
    ShareContent content = test::imageShareContent();
    QImage big(4000, 3000, QImage::Format_ARGB32);
    big.fill(Qt::gray);
    content.document.baseImage = big;

    ShareExportJob job;
    Outcomes outcomes(job);
    auto dir = folder();
    QVERIFY(job.start(content, dir->filePath(QStringLiteral("share.png")), dir));
    job.cancel();
    // For an image, cancel reports before it returns; no event loop has run since start.
    QCOMPARE(outcomes.cancelled, 1);
    QVERIFY(!job.isRunning());

    // The pool is drained first and events are handled after that, so a late result of the
    // abandoned render would be counted as a second outcome.
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(20);
    QCOMPARE(outcomes.count(), 1);
}

void TestShareExportJob::videoExport()
{
    ShareExportJob job;
    Outcomes outcomes(job);
    QSignalSpy progress(&job, &ShareExportJob::progress);
    const ShareContent content = test::videoShareContent(m_video);
    QVERIFY(content.isVideo());
    auto dir = folder();
    const QString path = dir->filePath(QStringLiteral("share.mp4"));
    QVERIFY(job.start(content, path, std::move(dir)));
    QVERIFY(outcomes.waitForOne(90000));
    QCOMPARE(outcomes.failed, QStringList());
    QCOMPARE(outcomes.completed, QStringList{path});
    QVERIFY(outcomes.existedWhileCompleted);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().first().toInt(), 100);
    // The path was only built from the folder's name, so nothing in this test keeps the folder
    // alive.
    QVERIFY(!QFile::exists(path));
}

void TestShareExportJob::refusedVideoFailsOnceAfterStart()
{
    ShareContent content = test::videoShareContent(m_video);
    // A length of zero makes the export fail, yet start still returns true. The refusal comes
    // later as a failed signal, so callers need only one path for export errors.
    content.media.durationMs = 0;
    ShareExportJob job;
    Outcomes outcomes(job);
    auto dir = folder();
    std::weak_ptr<QTemporaryDir> watched = dir;
    const QString path = dir->filePath(QStringLiteral("share.mp4"));
    QVERIFY(job.start(content, path, std::move(dir)));
    QCOMPARE(outcomes.count(), 0);
    QVERIFY(job.isRunning());

    QVERIFY(outcomes.waitForOne());
    QCOMPARE(outcomes.failed.size(), 1);
    // Only the beginning is fixed; the text after it may vary with the cause.
    QVERIFY2(outcomes.failed.first().startsWith(QStringLiteral("Exportziel oder Video ist ungültig. ")),
        qPrintable(outcomes.failed.first()));
    QTest::qWait(20);
    QCOMPARE(outcomes.count(), 1);
    QVERIFY(watched.expired());
    QVERIFY(!job.isRunning());
}

void TestShareExportJob::cancelDuringVideoExport()
{
    ShareExportJob job;
    Outcomes outcomes(job);
    auto dir = folder();
    QVERIFY(job.start(test::videoShareContent(m_video), dir->filePath(QStringLiteral("share.mp4")), dir));
    job.cancel();
    // Unlike the image case, the test allows the cancelled signal to come later, through the event
    // loop.
    QVERIFY(outcomes.waitForOne());
    QCOMPARE(outcomes.cancelled, 1);
    QTest::qWait(50);
    QCOMPARE(outcomes.count(), 1);
}

void TestShareExportJob::destroyedDuringVideoExport()
{
    // Held by pointer so that the job can be destroyed in the middle of the export.
    auto job = std::make_unique<ShareExportJob>();
    int outcomes = 0;
    for (auto signal : {&ShareExportJob::completed, &ShareExportJob::failed})
        connect(job.get(), signal, this, [&outcomes] { ++outcomes; });
    connect(job.get(), &ShareExportJob::cancelled, this, [&outcomes] { ++outcomes; });
    auto dir = folder();
    std::weak_ptr<QTemporaryDir> watched = dir;
    const QString path = dir->filePath(QStringLiteral("share.mp4"));
    QVERIFY(job->start(test::videoShareContent(m_video), path, std::move(dir)));
    // Lets the export get under way before the job is destroyed.
    QTest::qWait(50);
    job.reset();
    // Events run on after the destruction, so a signal or callback left behind would show up here.
    // The folder must be released by then as well.
    QTest::qWait(100);
    QCOMPARE(outcomes, 0);
    QVERIFY(watched.expired());
}

ORVANTHELIX_TEST_MAIN(TestShareExportJob)
#include "tst_share_export_job.moc"
