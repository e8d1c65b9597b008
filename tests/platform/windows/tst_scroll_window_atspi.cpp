/*
 * Runs the automatic scroll capture against real windows under X11: a helper process showing
 * content of known size and, when asked for, a Firefox page with numbered rows. The set-up opens
 * the accessibility bus first, starts the helper window on it and waits until that process is
 * registered, because the probes find the scroll bar through the bus. Each test then calls
 * windows::scrollWindow, judges the outcome and its image, and reads the scroll position back
 * through a new session. The bus, the helper window and the temporary folder live as long as the
 * test object, so a test finds the window as the one before left it.
 */
#include "support/AccessibilityBus.h"
#include "support/TestMain.h"

#include "capture/identity/WindowIdentity.h"
#include "platform/os/ActiveBackend.h"
#include "platform/windows/AutomaticScrollCapture.h"
#include "platform/windows/probe/GeckoScrollSource.h"
#include "platform/windows/probe/ScrollProbe.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <thread>

using namespace orvanthelix;

namespace {

// Handed to each accessibility session opened here and to each reading of the scroll bar as their
// limit.
constexpr int kLimitMs = 2000;
constexpr int kRows = 30;     // 720 rows of content under a 300-row viewport
constexpr int kRowMargin = 8; // rows inside the viewport, so that they can be followed
const QRect kClient(100, 80, 400, 300);
// The cancel test compares the whole string, so a change of this status text in the capture has to
// be repeated here; otherwise the flag is not set and the test waits its full 30 seconds before
// failing.
const QString kTopAnchorTaken = QStringLiteral("Oberer Bildanker aufgenommen. Unterer Bildanker wird vorbereitet …");

// The Firefox page: a <main> of numbered rows, each in a colour of its own.
constexpr int kPageRows = 60;
// Repeats the "height: 40px" of the style sheet in rowsPage(); the two have to change together, as
// the expected image height of 60 * 40 = 2400 is worked out from this one.
constexpr int kPageRowHeight = 40;

// Red steps by 37 modulo 256, which gives 60 different values for the 60 rows, so a row that is
// missing, doubled or shifted shows. Row 7, for example, has red 259 % 256 = 3 and green 80 + 2 *
// 30 = 140.
QRgb pageRowColour(int row)
{
    return qRgb(row * 37 % 256, 80 + row % 5 * 30, 200);
}

QByteArray rowsPage()
{
    QByteArray html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Zeilen</title><style>"
                      "html, body { margin: 0; } main div { height: 40px; font: 16px sans-serif; }"
                      "</style></head><body><main>";
    // Colours count from row 0, the visible numbers from 1, so "Zeile 1" has the colour of row 0.
    for (int row = 0; row < kPageRows; ++row) {
        const QRgb colour = pageRowColour(row);
        html += QStringLiteral("<div style=\"background: rgb(%1, %2, %3)\">Zeile %4</div>")
                    .arg(qRed(colour))
                    .arg(qGreen(colour))
                    .arg(qBlue(colour))
                    .arg(row + 1)
                    .toUtf8();
    }
    return html + "</main></body></html>";
}

// Firefox on a page of its own in a fresh profile, its accessibility on
// (GNOME_ACCESSIBILITY, for this process only), classic scroll bars, no
// smooth scrolling and no first-run pages.
class FirefoxProcess {
public:
    // Waits for the end of the process, not just for the signal, because the profile folder is
    // removed right after this object in the test that uses it and Firefox writes there while it
    // runs.
    ~FirefoxProcess()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool start(const QString& folder, const QString& page)
    {
        // Firefox reads user.js when it starts, so the file has to be complete and closed before
        // the process is launched. The devPixelsPerPx of 1.0 makes one CSS pixel one image pixel,
        // on which the expected row height rests.
        QFile prefs(folder + QStringLiteral("/user.js"));
        if (!prefs.open(QIODevice::WriteOnly))
            return false;
        prefs.write("user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
                    "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n"
                    "user_pref(\"browser.aboutwelcome.enabled\", false);\n"
                    "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
                    "user_pref(\"toolkit.telemetry.reportingpolicy.firstRun\", false);\n"
                    "user_pref(\"general.smoothScroll\", false);\n"
                    "user_pref(\"widget.gtk.overlay-scrollbars.enabled\", false);\n"
                    "user_pref(\"layout.css.devPixelsPerPx\", \"1.0\");\n");
        prefs.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GNOME_ACCESSIBILITY"), QStringLiteral("1"));
        // Keeps Firefox on X11 even in a Wayland session; window() looks it up through the X11
        // backend.
        environment.insert(QStringLiteral("MOZ_ENABLE_WAYLAND"), QStringLiteral("0"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Without --no-remote and --new-instance a Firefox that is already running could take over
        // the page; the process started here would then end and window() would find nothing under
        // its process id.
        m_process.start(QStringLiteral("firefox-esr"),
                        {QStringLiteral("--no-remote"), QStringLiteral("--new-instance"), QStringLiteral("--profile"),
                         folder, QStringLiteral("--width"), QStringLiteral("800"), QStringLiteral("--height"),
                         QStringLiteral("700"), QUrl::fromLocalFile(page).toString()});
        return m_process.waitForStarted(test::kWaitMs);
    }

    // Its shown top-level window; 0 until there is one.
    quint64 window() const
    {
        // Matches on the process id of the started process, so windows of another Firefox on the
        // same display are passed over. Callers poll this, since the process runs for a while
        // before it shows a window.
        os::TopLevelWindows& windows = os::activeBackend().windows();
        for (const quint64 handle : windows.topLevelWindows()) {
            const std::optional<os::WindowAttributes> attributes = windows.windowAttributes(handle);
            if (attributes && attributes->visible && attributes->pid == quint32(m_process.processId()))
                return handle;
        }
        return 0;
    }

private:
    QProcess m_process;
};

} // namespace

class ScrollWindowAtspiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void capturesTheWholeContent();
    void cancelPutsTheBarBack();
    void capturesAFirefoxPage();

private:
    // Probes anew on each call, so a reading after a capture comes from the window's present
    // state.
    windows::ScrollProbe probe() { return windows::probeScrollWindow(windowIdText(m_window.handle()), false); }

    // Declared before the window, so the window process is destroyed first and the bus outlives
    // it.
    test::AccessibilityBus m_bus;
    test::AccessibleWindowProcess m_window;
    QTemporaryDir m_folder;
};

void ScrollWindowAtspiTest::initTestCase()
{
    // The tests below rely on X11 windows. A failure in this slot makes Qt Test leave out all the
    // others.
    QCOMPARE(os::activeBackend().name(), QStringLiteral("x11"));
    QVERIFY(m_folder.isValid());
    QVERIFY(m_bus.open());
    QVERIFY(m_window.start(kClient, kRows));
    QVERIFY(m_bus.waitUntilRegistered(m_window.pid()));
    QVERIFY(m_window.command(QStringLiteral("margin %1").arg(kRowMargin)));
}

void ScrollWindowAtspiTest::capturesTheWholeContent()
{
    // Taken before the capture, as it supplies the width the finished image is expected to have.
    const QRect viewport = probe().viewport;
    QVERIFY(!viewport.isNull());
    std::atomic<bool> cancel{false};
    QStringList statusTexts;
    const CaptureOutcome outcome = windows::scrollWindow(windowIdText(m_window.handle()), QRect(), cancel, {},
                                                         [&](const QString& text) { statusTexts.append(text); });
    QVERIFY2(outcome.status == int(OutcomeStatus::Completed), qPrintable(outcome.message));
    QCOMPARE(outcome.reason, int(OutcomeReason::None));
    QCOMPARE(outcome.message, QString());
    QVERIFY(!statusTexts.isEmpty());

    // The helper window writes its content to a file, which serves as the reference. Both images
    // are brought to RGB32, since QImage compares equal only within one format; the reference is
    // cut to the viewport's width but keeps its full height, so rows that were out of view are
    // compared too.
    const QString dump = m_folder.filePath(QStringLiteral("content.png"));
    QVERIFY(m_window.command(QStringLiteral("dump ") + dump));
    const QImage content = QImage(dump).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(outcome.image.convertToFormat(QImage::Format_RGB32),
             content.copy(0, 0, viewport.width(), content.height()));

    // This is the first test and nothing has scrolled the window before it, so the place to return
    // to is 0.
    windows::ScrollProbe after = probe();
    QCOMPARE(after.session->scrollValue(after.scrollBar, kLimitMs)->current, 0.0);
}

// The capture runs on a thread of its own, as on the pool; the test's
// thread sets the flag once the top anchor is taken.
void ScrollWindowAtspiTest::cancelPutsTheBarBack()
{
    // Starts away from the top, so that a bar simply sent back to 0 would fail the last
    // comparison.
    QVERIFY(m_window.command(QStringLiteral("scroll 200")));
    std::atomic<bool> cancel{false};
    std::atomic<bool> anchored{false};
    // Needs no lock: the capture thread writes it and this thread reads it only after join(). The
    // two flags are atomic because both threads use them while the capture runs.
    CaptureOutcome outcome;
    std::thread capture([&] {
        outcome = windows::scrollWindow(windowIdText(m_window.handle()), QRect(), cancel, {},
                                        [&](const QString& text) {
            if (text == kTopAnchorTaken)
                anchored = true;
        });
    });
    // The result is kept and checked only after join(). QVERIFY returns from the function on
    // failure, and destroying a std::thread that is still joinable ends the whole program.
    const bool reached = test::waitUntil([&] { return anchored.load(); }, 30000);
    cancel = true;
    capture.join();
    QVERIFY(reached);
    QCOMPARE(outcome.status, int(OutcomeStatus::Cancelled));
    QCOMPARE(outcome.reason, int(OutcomeReason::None));
    QVERIFY(outcome.image.isNull());
    QCOMPARE(outcome.message, QString());

    windows::ScrollProbe after = probe();
    QCOMPARE(after.session->scrollValue(after.scrollBar, kLimitMs)->current, 200.0);
}

// Firefox is too large for the test machine's package list: this runs only
// where it is installed and asked for.
void ScrollWindowAtspiTest::capturesAFirefoxPage()
{
    if (qEnvironmentVariable("ORVANTHELIX_FIREFOX_TESTS") != QLatin1String("1"))
        QSKIP("Firefox (firefox-esr) is not among the packages of deps/debian-packages.txt; "
              "set ORVANTHELIX_FIREFOX_TESTS=1 where it is installed to run this test");
    QTemporaryDir profile;
    QVERIFY(profile.isValid());
    const QString page = m_folder.filePath(QStringLiteral("rows.html"));
    QFile file(page);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(rowsPage());
    file.close();

    FirefoxProcess firefox;
    QVERIFY(firefox.start(profile.path(), page));
    QVERIFY(test::waitUntil([&] { return firefox.window() != 0; }, 60000));
    const quint64 window = firefox.window();
    // Until the page is loaded and its tree published.
    QRect viewport;
    // Opens a session for each attempt; one that cannot be opened, or a page without a viewport
    // yet, leaves the rectangle null and leads to another try.
    QVERIFY(test::waitUntil([&] {
        std::unique_ptr<os::AccessibilitySession> session =
            os::activeBackend().accessibility().openSession(kLimitMs).session;
        if (session)
            viewport = windows::GeckoScrollSource(window, false, *session).viewport();
        return !viewport.isNull();
    }, 60000));

    std::atomic<bool> cancel{false};
    const CaptureOutcome outcome = windows::scrollWindow(windowIdText(window), QRect(), cancel, {}, {});
    QVERIFY2(outcome.status == int(OutcomeStatus::Completed), qPrintable(outcome.message));
    // Unlike the helper window's, a completed Firefox capture carries a notice in its message, so
    // the text is checked for its beginning instead of for being empty.
    QVERIFY2(outcome.message.startsWith(QStringLiteral("Firefox stellt die vorherige Scrollposition gerundet")),
             qPrintable(outcome.message));
    QCOMPARE(outcome.image.width(), viewport.width());
    QCOMPARE(outcome.image.height(), kPageRows * kPageRowHeight);
    // Every row in its place: its colour at its middle, right of its number.
    for (int row = 0; row < kPageRows; ++row) {
        // Row 3, for example, is sampled at y = 3 * 40 + 20 = 140, and 20 pixels in from the right
        // edge, clear of the text. Each channel may be off by 2.
        const QRgb shown = outcome.image.pixel(outcome.image.width() - 20, row * kPageRowHeight + kPageRowHeight / 2);
        const QRgb expected = pageRowColour(row);
        QVERIFY2(std::abs(qRed(shown) - qRed(expected)) <= 2 && std::abs(qGreen(shown) - qGreen(expected)) <= 2
                     && std::abs(qBlue(shown) - qBlue(expected)) <= 2,
                 qPrintable(QStringLiteral("row %1").arg(row + 1)));
    }

    // Back at the top, where the page was.
    std::unique_ptr<os::AccessibilitySession> session = os::activeBackend().accessibility().openSession(kLimitMs).session;
    QVERIFY(session);
    windows::GeckoScrollSource source(window, false, *session);
    // Starting at -1 makes sure that the 0.0 compared below was written by position().
    double percent = -1;
    double viewSize = -1;
    QVERIFY(source.position(percent, viewSize));
    QCOMPARE(percent, 0.0);
}

ORVANTHELIX_TEST_MAIN(ScrollWindowAtspiTest)
#include "tst_scroll_window_atspi.moc"
