// The global hotkeys on a real X server without a window manager: keys
// typed by xdotool with and without the lock keys, a key another client
// holds, a key held past the repeat delay, and grabs given back.

#include "support/TestMain.h"

#include "X11Fixture.h"

#include "platform/os/ActiveBackend.h"
#include "platform/os/x11/X11Connection.h"
#include "platform/windows/ShortcutKeysPrompt.h"
#include "platform/windows/WindowsShortcuts.h"

#include <QSettings>
#include <QSignalSpy>

#include <xcb/xcb_keysyms.h>

using namespace orvanthelix;
using windows::WindowsShortcuts;

namespace {

constexpr quint32 kKeyE = 'e';
constexpr quint32 kPrint = 0xff61;
constexpr quint16 kControlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
// Xvfb's keyboard has Num Lock on Mod2.
const QList<quint16> kLockVariants{0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    return process.waitForFinished(test::kWaitMs) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

bool xdotool(const QString& command)
{
    return run(QStringLiteral("xdotool"), command.split(QLatin1Char(' ')));
}

// Another program on the same server, grabbing keys for itself.
class OtherClient {
public:
    OtherClient()
        : m_x(os::x11::X11Connection::open({}, nullptr))
        , m_symbols(m_x ? xcb_key_symbols_alloc(m_x->get()) : nullptr)
    {
    }
    ~OtherClient()
    {
        if (m_symbols)
            xcb_key_symbols_free(m_symbols);
    }

    // Whether every lock variant of the combination could be taken.
    bool grab(quint32 keysym, quint16 modifiers)
    {
        if (!m_x || !m_symbols)
            return false;
        xcb_keycode_t* keycodes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        const xcb_keycode_t keycode = keycodes ? keycodes[0] : 0;
        std::free(keycodes);
        std::vector<xcb_void_cookie_t> cookies;
        for (const quint16 locks : kLockVariants)
            cookies.push_back(xcb_grab_key_checked(m_x->get(), 1, m_x->root(), quint16(modifiers | locks), keycode,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        return keycode && m_x->check(cookies);
    }

private:
    std::unique_ptr<os::x11::X11Connection> m_x;
    xcb_key_symbols_t* m_symbols;
};

// Answers the key dialog with the same keys every time.
class FixedKeysPrompt final : public windows::ShortcutKeysPrompt {
public:
    explicit FixedKeysPrompt(QList<QKeySequence> keys)
        : m_keys(std::move(keys))
    {
    }
    std::optional<QList<QKeySequence>> askForKeys(QWidget*, const QList<windows::ShortcutKeyField>&) override
    {
        return m_keys;
    }

private:
    QList<QKeySequence> m_keys;
};

// Turns lock keys on for one test row and off again afterwards.
class LocksOn {
public:
    explicit LocksOn(const QStringList& keys)
        : m_keys(keys)
    {
        for (const QString& key : m_keys)
            m_on = xdotool(QStringLiteral("key ") + key) && m_on;
    }
    ~LocksOn()
    {
        for (const QString& key : m_keys)
            xdotool(QStringLiteral("key ") + key);
    }
    bool on() const { return m_on; }

private:
    QStringList m_keys;
    bool m_on = true;
};

} // namespace

class X11HotkeysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void typedKeysActivateWhateverTheLocks_data();
    void typedKeysActivateWhateverTheLocks();
    void aKeyAnotherClientHoldsFailsThePairAndLeavesTheOtherFree();
    void aHeldKeyFiresOnce();
    void oneKeyForBothActionsIsRefused();
    void destroyingTheServiceReleasesEveryGrab();
    void grabsFollowALayoutChange();

private:
    std::unique_ptr<WindowsShortcuts> m_shortcuts;
};

void X11HotkeysTest::initTestCase()
{
    QCOMPARE(os::activeBackend().name(), QStringLiteral("x11"));
    QVERIFY(os::activeBackend().isAvailable());
}

void X11HotkeysTest::init()
{
    QSettings().clear();
    m_shortcuts = std::make_unique<WindowsShortcuts>();
    QCOMPARE(m_shortcuts->status().availability, 2);
}

void X11HotkeysTest::cleanup()
{
    m_shortcuts.reset();
}

void X11HotkeysTest::typedKeysActivateWhateverTheLocks_data()
{
    QTest::addColumn<QStringList>("locks");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("action");

    QTest::addRow("editor key") << QStringList() << "ctrl+shift+e" << "show-editor";
    QTest::addRow("editor key, Num Lock on") << QStringList{"Num_Lock"} << "ctrl+shift+e" << "show-editor";
    QTest::addRow("editor key, Caps Lock on") << QStringList{"Caps_Lock"} << "ctrl+shift+e" << "show-editor";
    QTest::addRow("capture key, both locks on") << QStringList{"Num_Lock", "Caps_Lock"} << "ctrl+shift+Print"
                                                << "capture";
}

void X11HotkeysTest::typedKeysActivateWhateverTheLocks()
{
    QFETCH(QStringList, locks);
    QFETCH(QString, keys);
    QFETCH(QString, action);

    m_shortcuts->enable();
    QCOMPARE(m_shortcuts->status().state, 2);
    QSignalSpy activated(m_shortcuts.get(), &GlobalShortcutService::activated);
    QSignalSpy requested(m_shortcuts.get(), &GlobalShortcutService::activationRequested);

    const LocksOn held(locks);
    QVERIFY(held.on());
    QVERIFY(xdotool(QStringLiteral("key ") + keys));
    QTRY_COMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toString(), action);
    QTRY_COMPARE(requested.size(), 1);
    QCOMPARE(requested.at(0).at(0).toString(), action);
    QCOMPARE(requested.at(0).at(1).toString(), QString());

    // Other modifiers are another combination.
    QVERIFY(xdotool(QStringLiteral("key ctrl+alt+shift+e")));
    QTest::qWait(100);
    QCOMPARE(activated.size(), 1);
}

void X11HotkeysTest::aKeyAnotherClientHoldsFailsThePairAndLeavesTheOtherFree()
{
    OtherClient other;
    QVERIFY(other.grab(kKeyE, kControlShift));

    m_shortcuts->enable();
    const GlobalShortcutStatus status = m_shortcuts->status();
    QCOMPARE(status.state, 5);
    QCOMPARE(status.message, QString::fromUtf8("Ein Tastenkürzel ist ungültig oder bereits belegt. Es wurden keine "
                                               "fremden Kürzel geändert."));
    QVERIFY(status.bindings.isEmpty());
    // Nothing of the attempt stays held: the capture key is free for others.
    QVERIFY(OtherClient().grab(kPrint, kControlShift));
    // And the other program's key is still its own.
    QVERIFY(!OtherClient().grab(kKeyE, kControlShift));
}

void X11HotkeysTest::aHeldKeyFiresOnce()
{
    // Repeats after 100 ms, 50 a second: some twenty while the key is held.
    QVERIFY(run(QStringLiteral("xset"), {QStringLiteral("r"), QStringLiteral("rate"), QStringLiteral("100"),
                                          QStringLiteral("50")}));
    m_shortcuts->enable();
    QSignalSpy activated(m_shortcuts.get(), &GlobalShortcutService::activated);

    QVERIFY(xdotool(QStringLiteral("keydown ctrl+shift+e sleep 0.5 keyup ctrl+shift+e")));
    QTRY_COMPARE(activated.size(), 1);
    QTest::qWait(100);
    QCOMPARE(activated.size(), 1);

    // Pressed again, it fires again.
    QVERIFY(xdotool(QStringLiteral("key ctrl+shift+e")));
    QTRY_COMPARE(activated.size(), 2);
}

void X11HotkeysTest::oneKeyForBothActionsIsRefused()
{
    m_shortcuts->enable();
    const QKeySequence same(QStringLiteral("Ctrl+Alt+K"));
    m_shortcuts->setKeysPrompt(std::make_unique<FixedKeysPrompt>(QList<QKeySequence>{same, same}));

    m_shortcuts->configure();
    const GlobalShortcutStatus status = m_shortcuts->status();
    QCOMPARE(status.state, 2);
    QCOMPARE(status.message, QString::fromUtf8("Die neuen Kürzel sind nicht verfügbar. Die bisherigen Kürzel wurden "
                                               "nach Möglichkeit wiederhergestellt."));
    QVERIFY(OtherClient().grab('k', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    QSignalSpy activated(m_shortcuts.get(), &GlobalShortcutService::activated);
    QVERIFY(xdotool(QStringLiteral("key ctrl+shift+e")));
    QTRY_COMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toString(), QStringLiteral("show-editor"));
}

void X11HotkeysTest::destroyingTheServiceReleasesEveryGrab()
{
    m_shortcuts->enable();
    QCOMPARE(m_shortcuts->status().state, 2);
    QVERIFY(!OtherClient().grab(kPrint, kControlShift));

    m_shortcuts.reset();
    OtherClient other;
    QVERIFY(other.grab(kPrint, kControlShift));
    QVERIFY(other.grab(kKeyE, kControlShift));
}

void X11HotkeysTest::grabsFollowALayoutChange()
{
    // "z" sits on another key in the German layout than in the US one.
    const auto setLayout = [](const char* layout) {
        return test::runWithEvents(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QLatin1String(layout)});
    };
    QVERIFY(setLayout("us"));
    os::Hotkeys& hotkeys = os::activeBackend().hotkeys();
    constexpr int kId = 9001;
    int presses = 0;
    hotkeys.setPressHandler({kId}, [&presses](int) { ++presses; });
    QVERIFY(hotkeys.grab({{kId, 'z', os::Control | os::Shift}}));
    QVERIFY(xdotool(QStringLiteral("key ctrl+shift+z")));
    QTRY_COMPARE(presses, 1);

    for (const char* layout : {"de", "us"}) {
        QVERIFY(setLayout(layout));
        int before = presses;
        // Typed as the new layout gives it: the grab has moved with "z"
        // (once the server's notice of the change has come in).
        for (int attempt = 0; attempt < 20 && presses == before; ++attempt) {
            QVERIFY(xdotool(QStringLiteral("key ctrl+shift+z")));
            QTest::qWait(100);
        }
        QVERIFY(presses > before);
        // The key "z" left carries another symbol and is free again.
        before = presses;
        QVERIFY(xdotool(QStringLiteral("key ctrl+shift+y")));
        QTest::qWait(150);
        QCOMPARE(presses, before);
    }
    hotkeys.release({kId});
    hotkeys.setPressHandler({kId}, nullptr);
}

ORVANTHELIX_TEST_MAIN(X11HotkeysTest)
#include "tst_x11_hotkeys.moc"
