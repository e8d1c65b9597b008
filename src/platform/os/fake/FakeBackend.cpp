/*
 * Implements the operating system interfaces of a backend on one shared, scripted FakeDesktop. An
 * operation that can fail first announces itself with beginCall and returns its failure value when
 * that is refused; then it reads the desktop's state or changes it inside update(). Because the
 * interfaces share that state, a change through one shows in another: a window excluded through
 * the surfaces disappears from grabbed pixels. Simple queries such as the display name or the
 * clock readings skip beginCall. Only frame streams and hotkeys keep working data of their own,
 * namely the pending frame copy and the press delivery.
 */
#include "platform/os/fake/FakeBackend.h"

#include "platform/os/HotkeyDelivery.h"
#include "platform/os/HotkeyVariants.h"

#include <QFileInfo>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <utility>

namespace orvanthelix::os {

// A refused call gives an empty list, which a caller cannot tell from a desktop without monitors.
class FakeBackend::FakeMonitors final : public Monitors {
public:
    explicit FakeMonitors(FakeDesktop& desktop)
        : m_desktop(desktop)
    {
    }

    QList<Monitor> connectedMonitors() const override
    {
        if (!m_desktop.beginCall(FakeCall::ConnectedMonitors))
            return {};
        QList<Monitor> monitors;
        for (const FakeMonitor& monitor : m_desktop.state().monitors)
            monitors.append(monitor.monitor);
        return monitors;
    }

    // The first monitor with this device name answers. An unknown name gives the same empty list
    // as a refused call.
    QList<DisplayDevice> displayDevices(const QString& deviceName) const override
    {
        if (!m_desktop.beginCall(FakeCall::DisplayDevices))
            return {};
        for (const FakeMonitor& monitor : m_desktop.state().monitors) {
            if (monitor.monitor.deviceName == deviceName)
                return monitor.displayDevices;
        }
        return {};
    }

    QString display() const override { return m_desktop.state().display; }

private:
    FakeDesktop& m_desktop;
};

// Handles come in the order of the state's window list, which grabPhysicalRect treats as topmost
// first.
class FakeBackend::FakeTopLevelWindows final : public TopLevelWindows {
public:
    explicit FakeTopLevelWindows(FakeDesktop& desktop)
        : m_desktop(desktop)
    {
    }

    QList<quint64> topLevelWindows() const override
    {
        if (!m_desktop.beginCall(FakeCall::TopLevelWindows))
            return {};
        QList<quint64> handles;
        for (const FakeWindow& window : m_desktop.state().windows)
            handles.append(window.attributes.handle);
        return handles;
    }

    std::optional<WindowAttributes> windowAttributes(quint64 handle) const override
    {
        if (!m_desktop.beginCall(FakeCall::WindowAttributes))
            return std::nullopt;
        const std::optional<FakeWindow> window = m_desktop.window(handle);
        if (!window)
            return std::nullopt;
        return window->attributes;
    }

    // 0 stands for a refused call, besides whatever the script has set as foreground.
    quint64 foregroundWindow() const override
    {
        if (!m_desktop.beginCall(FakeCall::ForegroundWindow))
            return 0;
        return m_desktop.state().foreground;
    }

    QString executableBaseName(quint32 pid) const override
    {
        if (!m_desktop.beginCall(FakeCall::ExecutableBaseName))
            return {};
        for (const FakeWindow& window : m_desktop.state().windows) {
            // Windows without a scripted executable are passed over, so another window of the same
            // process can supply the name. completeBaseName cuts only the last suffix:
            // "editor.real.bin" gives "editor.real".
            if (window.attributes.pid == pid && !window.executable.isEmpty())
                return QFileInfo(window.executable).completeBaseName();
        }
        return {};
    }

private:
    FakeDesktop& m_desktop;
};

namespace {

// The page's rows from its offset in its viewport, within the window's frame.
void drawScrollPage(QPainter& painter, const FakeScrollPage& page, const QRect& frame, const QRegion& desktop)
{
    // Near the page's end fewer rows remain than the viewport can show. A page of 1000 rows at
    // offset 700 in a viewport of 400 draws 300 rows and leaves the rest of the viewport as the
    // window painted it.
    const int rows = std::min(page.viewport.height(), page.height() - page.offset);
    if (rows <= 0)
        return;
    painter.save();
    // setClipRegion replaces the painter's clip, so the monitors' region has to be intersected in
    // again. The save and restore around it give the windows painted next their wider clip back.
    painter.setClipRegion(desktop & (frame & page.viewport));
    painter.drawImage(page.viewport.topLeft(), page.image, QRect(0, page.offset, page.viewport.width(), rows));
    painter.restore();
}

} // namespace

class FakeBackend::FakeScreenPixels final : public ScreenPixels {
public:
    explicit FakeScreenPixels(FakeDesktop& desktop)
        : m_desktop(desktop)
    {
    }

    // The monitors' backgrounds with the shown windows painted bottom up;
    // black wherever no monitor is.
    QImage grabPhysicalRect(const QRect& physical) const override
    {
        // beginCall stands first in the condition, so asking for an empty rectangle is still a
        // counted call.
        if (!m_desktop.beginCall(FakeCall::GrabPhysicalRect) || physical.isEmpty())
            return {};
        QImage image(physical.size(), QImage::Format_RGB32);
        // QImage is null when its memory cannot be allocated, for instance for a huge rectangle; a
        // painter could not begin on it.
        if (image.isNull())
            return {};
        // A new QImage has undefined contents. This fill is also what remains visible in gaps
        // between monitors.
        image.fill(Qt::black);

        const FakeDesktopState state = m_desktop.state();
        QPainter painter(&image);
        // From here on drawing uses the desktop's physical coordinates. For a grab at (1920, 0),
        // desktop pixel (1930, 5) lands at (10, 5) in the image.
        painter.translate(-physical.topLeft());
        QRegion desktop;
        for (const FakeMonitor& monitor : state.monitors) {
            const QRect shown = monitor.monitor.physical & physical;
            if (shown.isEmpty())
                continue;
            painter.fillRect(shown, monitor.background);
            desktop += shown;
        }
        // Set only after the loop, when the region holds every monitor in the grab. It keeps a
        // window that hangs over a monitor's edge from painting into the black gap.
        painter.setClipRegion(desktop);
        // The list runs from top to bottom, so it is walked backwards: upper windows are painted
        // last and cover the lower ones.
        for (auto it = state.windows.crbegin(); it != state.windows.crend(); ++it) {
            const WindowAttributes& attributes = it->attributes;
            // A skipped window leaves no hole; whatever lies behind it shows in its place. The
            // captureExcluded flag is the one FakeSurfaces::excludeFromCapture sets.
            if (!attributes.visible || attributes.minimised || attributes.cloaked || attributes.captureExcluded
                || !attributes.frame || !attributes.frame->intersects(physical))
                continue;
            const QRect frame = *attributes.frame;
            // An image takes precedence over a colour. It is drawn unscaled from the frame's top
            // left corner and cut at the frame's size. With neither, only the scroll page is
            // painted, if there is one.
            if (!it->image.isNull())
                painter.drawImage(frame.topLeft(), it->image, QRect(QPoint(0, 0), frame.size()));
            else if (it->color.isValid())
                painter.fillRect(frame, it->color);
            if (it->scrollPage)
                drawScrollPage(painter, *it->scrollPage, frame, desktop);
        }
        // Ends painting before the image is handed out, so no painter is still active on it when
        // it is returned.
        painter.end();
        return image;
    }

private:
    FakeDesktop& m_desktop;
};

class FakeBackend::FakeMouseCursor final : public MouseCursor {
public:
    explicit FakeMouseCursor(FakeDesktop& desktop)
        : m_desktop(desktop)
    {
    }

    std::optional<QPoint> cursorPosition() const override
    {
        if (!m_desktop.beginCall(FakeCall::CursorPosition))
            return std::nullopt;
        return m_desktop.state().cursor;
    }

    // The position is stored as given and not confined to the monitors. Frame streams opened with
    // the cursor draw it at this place.
    bool moveCursor(const QPoint& physical) override
    {
        if (!m_desktop.beginCall(FakeCall::MoveCursor))
            return false;
        m_desktop.update([&](FakeDesktopState& state) { state.cursor = physical; });
        return true;
    }

    std::optional<bool> cursorShowing() const override
    {
        if (!m_desktop.beginCall(FakeCall::CursorShowing))
            return std::nullopt;
        return m_desktop.state().cursorShowing;
    }

private:
    FakeDesktop& m_desktop;
};

// Flags are kept per handle in state.surfaces. The subscript creates the entry at the first
// change, so a handle that is not in the window list works as well.
class FakeBackend::FakeSurfaces final : public Surfaces {
public:
    explicit FakeSurfaces(FakeDesktop& desktop)
        : m_desktop(desktop)
    {
    }

    bool keepAbove(quint64 window) override
    {
        return change(FakeCall::KeepAbove, [&](FakeDesktopState& state) { state.surfaces[window].above = true; });
    }

    // Changes only the foreground handle. The order of the window list stays, and with it what
    // grabPhysicalRect paints on top.
    bool bringToForeground(quint64 window) override
    {
        return change(FakeCall::BringToForeground, [&](FakeDesktopState& state) { state.foreground = window; });
    }

    // Fails in two ways: the call is refused, or the desktop does not support exclusion. In both
    // cases no flag is changed.
    bool excludeFromCapture(quint64 window) override
    {
        if (!m_desktop.beginCall(FakeCall::ExcludeFromCapture))
            return false;
        bool supported = false;
        m_desktop.update([&](FakeDesktopState& state) {
            supported = state.captureExclusion;
            if (!supported)
                return;
            state.surfaces[window].excluded = true;
            // The flag is kept twice: isExcludedFromCapture reads the surface entry, while
            // grabPhysicalRect looks at the listed window's attributes. Setting just one would
            // make the two disagree.
            for (FakeWindow& listed : state.windows) {
                if (listed.attributes.handle == window)
                    listed.attributes.captureExcluded = true;
            }
        });
        return supported;
    }

    // value() returns a default entry for an unknown handle and, unlike the subscript, adds none
    // to the state.
    bool isExcludedFromCapture(quint64 window) const override
    {
        return m_desktop.state().surfaces.value(window).excluded;
    }

    bool makeClickThrough(quint64 window) override
    {
        return change(FakeCall::MakeClickThrough,
                      [&](FakeDesktopState& state) { state.surfaces[window].clickThrough = true; });
    }

    bool setDarkDecoration(quint64 window, bool dark) override
    {
        return change(FakeCall::SetDarkDecoration,
                      [&](FakeDesktopState& state) { state.surfaces[window].darkDecoration = dark; });
    }

    bool compositingManagerRuns() const override { return m_desktop.state().compositing; }

private:
    // Success here means only that the call was let through, as apply has no way to report a
    // failure. A change that may be refused by the state needs its own update(), as in
    // excludeFromCapture.
    bool change(FakeCall call, const std::function<void(FakeDesktopState&)>& apply)
    {
        if (!m_desktop.beginCall(call))
            return false;
        m_desktop.update(apply);
        return true;
    }

    FakeDesktop& m_desktop;
};

// Plays the frames scripted for one window.
class FakeWindowFrameStream final : public WindowFrameStream {
public:
    // The content size is fixed at opening, while the frames are looked up by window handle at
    // each take. Frames scripted after the opening are therefore played too.
    FakeWindowFrameStream(FakeDesktop& desktop, quint64 window, QSize contentSize, bool withCursor)
        : m_desktop(desktop)
        , m_window(window)
        , m_contentSize(contentSize)
        , m_withCursor(withCursor)
    {
    }

    QSize contentSize() const override { return m_contentSize; }

    // Takes up to three queued frames at once and keeps the last of them. With five queued, the
    // first take issues the third, the next take the fifth, and the one after that reports
    // NoNewFrame.
    Take takeNewestFrame(const QRect& crop) override
    {
        if (!m_desktop.beginCall(FakeCall::TakeWindowFrame))
            return Take::Failed;
        std::optional<FakeFrame> newest;
        bool gone = false;
        FakeDesktopState state;
        // The frames are removed and the state is copied in the same update, so the cursor and
        // window rectangle used below belong to the moment of the take.
        m_desktop.update([&](FakeDesktopState& current) {
            const auto source = current.frameSources.find(m_window);
            // A window without a frame source counts as gone and fails the take. An existing
            // source with an empty queue is the ordinary NoNewFrame.
            if (source == current.frameSources.end()) {
                gone = true;
                return;
            }
            for (int taken = 0; taken < 3 && !source->frames.isEmpty(); ++taken)
                newest = source->frames.takeFirst();
            state = current;
        });
        if (gone)
            return Take::Failed;
        if (!newest)
            return Take::NoNewFrame;
        // Frames of another size keep failing, since this stream's size does not change; a new
        // stream is needed after a resize. The frame is used up, but a copy issued earlier stays
        // readable.
        if (newest->image.size() != m_contentSize)
            return Take::Failed;

        // A null crop copies the whole frame. The cursor is painted into this copy, so its offset
        // below has to take the crop's origin into account.
        m_copy = newest->image.copy(crop).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const std::optional<QRect> windowRect = state.frameSources.value(m_window).windowRect;
        if (m_withCursor && state.cursor && !state.cursorImage.isNull() && windowRect) {
            QPainter painter(&m_copy);
            // Moves the cursor from screen to crop coordinates. A cursor at (530, 340), a window
            // at (500, 300) and a crop from (10, 20) give (20, 20).
            painter.drawImage(*state.cursor - windowRect->topLeft() - crop.topLeft(), state.cursorImage);
        }
        // Sets how many reads answer Pending first: with 2, readCopy gives Pending, Pending, then
        // Ready. A new take overwrites the count together with any copy not read yet.
        m_pendingReads = newest->pendingReads;
        m_copyIssued = true;
        return Take::Issued;
    }

    // Each issued copy can be read once; after Ready, reads fail until the next take issues
    // another. The image is written only on Ready.
    Read readCopy(QImage* image) override
    {
        // A refused call leaves the copy and the pending count as they are, so the same copy can
        // still be read by a later call.
        if (!m_desktop.beginCall(FakeCall::ReadWindowFrame) || !m_copyIssued)
            return Read::Failed;
        if (m_pendingReads > 0) {
            --m_pendingReads;
            return Read::Pending;
        }
        *image = m_copy;
        m_copyIssued = false;
        return Read::Ready;
    }

private:
    FakeDesktop& m_desktop;
    quint64 m_window;
    QSize m_contentSize;
    bool m_withCursor;
    QImage m_copy;
    int m_pendingReads = 0;
    bool m_copyIssued = false;
};

class FakeBackend::FakeWindowFrames final : public WindowFrames {
public:
    explicit FakeWindowFrames(FakeDesktop& desktop)
        : m_desktop(desktop)
    {
    }

    bool isSupported() const override { return m_desktop.state().windowCapture; }

    std::optional<QRect> windowRect(quint64 window) const override
    {
        if (!m_desktop.beginCall(FakeCall::WindowRect))
            return std::nullopt;
        return m_desktop.state().frameSources.value(window).windowRect;
    }

    // Null covers a refused call, a desktop without window capture, a window without a frame
    // source and an empty content size; the caller cannot tell them apart.
    std::unique_ptr<WindowFrameStream> openStream(quint64 window, bool withCursor) override
    {
        if (!m_desktop.beginCall(FakeCall::OpenWindowStream))
            return nullptr;
        const FakeDesktopState state = m_desktop.state();
        const auto source = state.frameSources.constFind(window);
        if (!state.windowCapture || source == state.frameSources.constEnd() || source->contentSize.isEmpty())
            return nullptr;
        return std::make_unique<FakeWindowFrameStream>(m_desktop, window, source->contentSize, withCursor);
    }

private:
    FakeDesktop& m_desktop;
};

// The grabs live in the desktop's state, while handlers and presses go through m_delivery. The
// listener set in the constructor links the two.
class FakeBackend::FakeHotkeys final : public Hotkeys {
public:
    explicit FakeHotkeys(FakeDesktop& desktop)
        : m_desktop(desktop)
    {
        m_desktop.setHotkeyPressListener([this](int id) { m_delivery.press(id); });
    }

    // The listener captures this object, and the desktop is shared and may live on. Clearing it
    // here, before m_delivery is destroyed, keeps a later press from reaching a dead object.
    ~FakeHotkeys() override { m_desktop.setHotkeyPressListener(nullptr); }

    // New grabs are taken all together or not at all. Earlier grabs of the same ids are given up
    // first, though, and do not come back when the new ones fail.
    bool grab(const QList<Hotkey>& hotkeys) override
    {
        QList<int> ids;
        for (const Hotkey& hotkey : hotkeys)
            ids.append(hotkey.id);
        // Stands before beginCall, so it happens even when the call is then refused and the
        // desktop's grabs stay as they were.
        m_delivery.discard(ids);
        if (!m_desktop.beginCall(FakeCall::GrabHotkeys))
            return false;
        bool taken = true;
        m_desktop.update([&](FakeDesktopState& state) {
            // Without this step, grabbing an id again with the same keys would collide with its
            // own earlier grab.
            state.hotkeyGrabs.removeIf([&](const FakeHotkeyGrab& grab) {
                return std::any_of(hotkeys.cbegin(), hotkeys.cend(),
                                   [&](const Hotkey& hotkey) { return hotkey.id == grab.id; });
            });
            // New grabs are collected in this copy; a return in the loop abandons it and leaves
            // the state without any of them.
            QList<FakeHotkeyGrab> grabs = state.hotkeyGrabs;
            for (const Hotkey& hotkey : hotkeys) {
                // The state's grabs with these ids were just removed, so a match here means that
                // the request itself lists an id twice.
                const bool idInUse = std::any_of(grabs.cbegin(), grabs.cend(),
                                                 [&](const FakeHotkeyGrab& held) { return held.id == hotkey.id; });
                if (idInUse || state.missingKeys.contains(hotkey.keysym)) {
                    taken = false;
                    return;
                }
                // One hotkey takes a grab for each lock variant of its modifiers, all under the
                // same id. A single variant that is not free fails the whole request.
                for (const quint16 modifiers : lockVariants(hotkey.modifiers, kFakeNumLock)) {
                    const FakeKeyCombination combination{hotkey.keysym, modifiers};
                    // The copy includes combinations added earlier in this loop, so two hotkeys of
                    // one request with the same keys fail as well.
                    const bool held = std::any_of(grabs.cbegin(), grabs.cend(), [&](const FakeHotkeyGrab& grab) {
                        return grab.combination == combination;
                    });
                    if (held || state.takenKeys.contains(combination)) {
                        taken = false;
                        return;
                    }
                    grabs.append({hotkey.id, combination});
                }
            }
            state.hotkeyGrabs = grabs;
        });
        return taken;
    }

    // Removes every lock variant of an id at once. The delivery is cleaned up even when the call
    // is refused, in which case the grabs remain in the state. Ids without a grab are ignored.
    void release(const QList<int>& ids) override
    {
        m_delivery.discard(ids);
        if (!m_desktop.beginCall(FakeCall::ReleaseHotkeys))
            return;
        m_desktop.update([&](FakeDesktopState& state) {
            state.hotkeyGrabs.removeIf([&](const FakeHotkeyGrab& grab) { return ids.contains(grab.id); });
        });
    }

    // Touches only the delivery, not the desktop, so it is neither counted nor able to fail.
    void setPressHandler(const QList<int>& ids, std::function<void(int)> handler) override
    {
        m_delivery.setHandler(ids, std::move(handler));
    }

private:
    FakeDesktop& m_desktop;
    HotkeyDelivery m_delivery;
};

class FakeBackend::FakeAutostart final : public Autostart {
public:
    explicit FakeAutostart(FakeDesktop& desktop)
        : m_desktop(desktop)
    {
    }

    AutostartEntryRead readEntry() const override
    {
        if (!m_desktop.beginCall(FakeCall::ReadAutostartEntry))
            return {};
        // The leading true marks a read that worked, also when the desktop holds no entry.
        return {true, m_desktop.state().autostartEntry};
    }

    bool writeEntry(const QByteArray& entry) override
    {
        if (!m_desktop.beginCall(FakeCall::WriteAutostartEntry))
            return false;
        m_desktop.update([&](FakeDesktopState& state) { state.autostartEntry = entry; });
        return true;
    }

    // Succeeds as well when there is no entry to remove.
    bool removeEntry() override
    {
        if (!m_desktop.beginCall(FakeCall::RemoveAutostartEntry))
            return false;
        m_desktop.update([](FakeDesktopState& state) { state.autostartEntry.reset(); });
        return true;
    }

private:
    FakeDesktop& m_desktop;
};

// Time comes only from the desktop, so a sleep moves the scripted clock forward and does not block
// the thread.
class FakeBackend::FakeClock final : public Clock {
public:
    explicit FakeClock(FakeDesktop& desktop)
        : m_desktop(desktop)
    {
    }

    // Derived from the same reading as monotonicNs and cut to whole milliseconds: 1999999 ns is 1
    // ms.
    qint64 monotonicMs() const override { return m_desktop.monotonicNs() / 1000000; }
    qint64 wallClockUs() const override { return m_desktop.wallClockUs(); }
    qint64 monotonicNs() const override { return m_desktop.monotonicNs(); }

    // A hook on the call may move the clock past the deadline: a late wake-up.
    void sleepUntilMonotonicNs(qint64 deadlineNs) override
    {
        // The result is ignored on purpose, as a sleep has no failure to report. The call comes
        // before the advance so that a hook can move the clock first.
        m_desktop.beginCall(FakeCall::SleepUntil);
        m_desktop.advanceClockTo(deadlineNs);
    }

private:
    FakeDesktop& m_desktop;
};

// The records live in the desktop's state; a scripted answer stands for the
// whole store (locked, absent) and leaves them alone.
class FakeBackend::FakeCredentials final : public Credentials {
public:
    explicit FakeCredentials(FakeDesktop& desktop)
        : m_desktop(desktop)
    {
    }

    // A scripted answer is checked before the records and comes without account or secret, even
    // when that answer is Ok.
    StoredSecret readSecret(const QString& target) override
    {
        if (!m_desktop.beginCall(FakeCall::ReadSecret))
            return {SecretAnswer::Failed, {}, {}};
        StoredSecret read;
        m_desktop.update([&](FakeDesktopState& state) {
            if (state.secretAnswer) {
                read.answer = *state.secretAnswer;
                return;
            }
            const auto found = state.secrets.constFind(target);
            if (found == state.secrets.cend()) {
                read.answer = SecretAnswer::NotFound;
                return;
            }
            read = {SecretAnswer::Ok, found->account, found->secret};
            // A copy of its own, so that wiping it leaves the store's record.
            read.secret.detach();
        });
        return read;
    }

    // A record already stored under the target is replaced. The secret's bytes are copied into a
    // new array, so the record shares no buffer with the caller's.
    SecretAnswer storeSecret(
        const QString& target, const QString& account, const QString& label, const QByteArray& secret) override
    {
        if (!m_desktop.beginCall(FakeCall::StoreSecret))
            return SecretAnswer::Failed;
        SecretAnswer answer = SecretAnswer::Ok;
        m_desktop.update([&](FakeDesktopState& state) {
            if (state.secretAnswer)
                answer = *state.secretAnswer;
            else
                state.secrets.insert(target, {account, label, QByteArray(secret.constData(), secret.size())});
        });
        return answer;
    }

    // NotFound is reported when nothing was stored under the target, so removing the same one
    // twice gives Ok and then NotFound.
    SecretAnswer removeSecret(const QString& target) override
    {
        if (!m_desktop.beginCall(FakeCall::RemoveSecret))
            return SecretAnswer::Failed;
        SecretAnswer answer = SecretAnswer::Ok;
        m_desktop.update([&](FakeDesktopState& state) {
            if (state.secretAnswer)
                answer = *state.secretAnswer;
            else if (state.secrets.remove(target) == 0)
                answer = SecretAnswer::NotFound;
        });
        return answer;
    }

private:
    FakeDesktop& m_desktop;
};

// Members are initialised in the order the class declares them, not the order written here.
// m_desktop has to be declared before the others: they are built from it, and the hotkeys use it
// again in their destructor.
FakeBackend::FakeBackend(std::shared_ptr<FakeDesktop> desktop)
    : m_desktop(std::move(desktop))
    , m_monitors(std::make_unique<FakeMonitors>(*m_desktop))
    , m_windows(std::make_unique<FakeTopLevelWindows>(*m_desktop))
    , m_pixels(std::make_unique<FakeScreenPixels>(*m_desktop))
    , m_cursor(std::make_unique<FakeMouseCursor>(*m_desktop))
    , m_surfaces(std::make_unique<FakeSurfaces>(*m_desktop))
    , m_frames(std::make_unique<FakeWindowFrames>(*m_desktop))
    , m_hotkeys(std::make_unique<FakeHotkeys>(*m_desktop))
    , m_autostart(std::make_unique<FakeAutostart>(*m_desktop))
    , m_clock(std::make_unique<FakeClock>(*m_desktop))
    , m_accessibility(std::make_unique<FakeAccessibility>(*m_desktop))
    , m_inputWatch(std::make_unique<FakeInputWatch>(*m_desktop))
    , m_credentials(std::make_unique<FakeCredentials>(*m_desktop))
{
}

// Defaulted here because the unique_ptr members need the complete nested classes, which are
// defined above in this file.
FakeBackend::~FakeBackend() = default;

QString FakeBackend::name() const { return QStringLiteral("fake"); }
bool FakeBackend::isAvailable() const { return true; }
QString FakeBackend::unavailableReason() const { return {}; }

// This and the accessors below return the same object at each call. The references hold as long as
// the backend lives, even if the caller shares the desktop.
Monitors& FakeBackend::monitors() { return *m_monitors; }
TopLevelWindows& FakeBackend::windows() { return *m_windows; }
ScreenPixels& FakeBackend::pixels() { return *m_pixels; }
MouseCursor& FakeBackend::cursor() { return *m_cursor; }
Surfaces& FakeBackend::surfaces() { return *m_surfaces; }
WindowFrames& FakeBackend::windowFrames() { return *m_frames; }
Hotkeys& FakeBackend::hotkeys() { return *m_hotkeys; }
Autostart& FakeBackend::autostart() { return *m_autostart; }
Clock& FakeBackend::clock() { return *m_clock; }
Accessibility& FakeBackend::accessibility() { return *m_accessibility; }
InputWatch& FakeBackend::inputWatch() { return *m_inputWatch; }
Credentials& FakeBackend::credentials() { return *m_credentials; }

// The desktop behind all the interfaces, so a change made through it is seen by each of them at
// its next call.
FakeDesktop& FakeBackend::desktop() const { return *m_desktop; }

} // namespace orvanthelix::os
