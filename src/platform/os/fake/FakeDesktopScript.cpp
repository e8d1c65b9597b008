// The JSON form of a scripted desktop (ORVANTHELIX_FAKE_DESKTOP):
//
// {
//   "monitors": [{"handle": 1, "deviceName": "DISPLAY1", "screen": "A",
//                 "physical": [0, 0, 1920, 1080],
//                 "displayDevices": [{"id": "pci-0000:01:00.0-card0-DP-1", "active": true}],
//                 "background": "#336699"}],
//   "windows": [{"handle": "1a2b", "pid": 4242, "tid": 7, "dpi": 96,
//                "frame": [100, 100, 800, 600], "client": [108, 131, 784, 561],
//                "visible": true, "minimised": false, "cloaked": false, "tool": false,
//                "shell": false, "captureExcluded": false,
//                "color": "#ff8800", "executable": "/usr/bin/editor",
//                "accessibility": {"role": "frame", "extents": [108, 131, 784, 561],
//                                  "children": [{"role": "scroll bar", "states": ["showing", "visible", "vertical"],
//                                                "extents": [876, 131, 16, 561], "value": [0, 0, 2400]},
//                                               {"role": "entry", "attributes": {"id": "urlbar-input"},
//                                                "text": "example.org"}]}}],
//   "foreground": "1a2b",
//   "cursor": [960, 540]
// }
//
// Windows are listed top of the z-order first. Window handles (and
// "foreground") are hexadecimal text like window ids; monitor handles are
// numbers. Without "monitors" the desktop gets one monitor per Qt
// screen. A monitor's "screen" (the Qt screen it pairs with) defaults to its
// device name. A window's "client" defaults to its frame, and null makes a
// rectangle unreadable; "pid" and "tid" default to 1, "dpi" to 96, "visible"
// to true and the other flags to false. Without "cursor" the pointer position
// cannot be read. A window's "accessibility" is its top-level accessible
// element: "role" and "states" by the names assistive technology shows (the
// role defaults to none known, the states to "showing" and "visible"),
// "extents" (none when missing or null), "attributes" (texts), "text",
// "value" ([current, minimum, maximum]) and "children" (elements of the same
// form, at most 64 levels deep). Unknown keys are refused, so that typing
// errors show.

#include "platform/os/fake/FakeDesktop.h"

#include "foundation/BoundedFileRead.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace orvanthelix::os {
namespace {

// Applies to script files only. The message for a file that is too large spells out 16 MiB, so
// both must change together.
constexpr qint64 kMaxScriptBytes = 16 * 1024 * 1024;
constexpr qsizetype kMaxMonitors = 64;
constexpr qsizetype kMaxWindows = 4096;
// Together with kMaxSide this keeps rectangles well inside int: the far edge is at most 1,100,000,
// so the conversions from double and the edge sums in QRect cannot overflow.
constexpr double kMaxCoordinate = 1000000.0;
constexpr double kMaxSide = 100000.0;
constexpr qsizetype kMaxAccessibleChildren = 4096; // more than a program may answer, to script that
// The top-level element counts as level 1, so an element at level 64 is read and its first child
// is refused. This also bounds the recursion of accessibleNode.
constexpr int kMaxAccessibleDepth = 64;
constexpr double kMaxAccessibleValue = 1e15;

// A JSON value with the place it stands at, for the messages.
struct Member {
    // Undefined means the member is missing, which differs from a JSON null: most optional readers
    // accept the first and refuse the second.
    QJsonValue value;
    QString place;
};

// The member key of an object; undefined when it is missing.
Member member(const QJsonObject& object, const QString& place, const char* key)
{
    const QString name = QLatin1String(key);
    // Places grow as the reader descends: the member "frame" of the entry "windows[2]" stands at
    // "windows[2].frame".
    return {object.value(name), place + QLatin1Char('.') + name};
}

// Reads one script, keeping the first error with the place it was found.
// Optional members that are missing leave *out as it was.
class ScriptReader {
public:
    // Empty as long as nothing has failed; loadScript asks for it only after desktop() returned
    // false.
    QString error() const { return m_error; }

    // Returns false in every case, so that a reader can report and give up in one statement, and
    // the callers' && chains stop there.
    bool fail(const QString& place, const QString& problem)
    {
        // The first message comes from the innermost reader, which knows the exact place; a later
        // one must not replace it.
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1: %2").arg(place, problem);
        return false;
    }

    bool onlyKeys(const QJsonObject& object, const QString& place, const QStringList& allowed)
    {
        for (auto it = object.begin(); it != object.end(); ++it) {
            // The comparison is case-sensitive, so "Visible" is refused where "visible" is
            // allowed.
            if (!allowed.contains(it.key()))
                return fail(place, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                    "unbekannter Schlüssel „%1“").arg(it.key()));
        }
        return true;
    }

    // An object with no keys other than the allowed ones.
    bool object(const Member& m, const QStringList& allowed, QJsonObject* out)
    {
        // A missing member is undefined and not an object, so it fails here as well. Callers for
        // which the object is optional must test for that first.
        if (!m.value.isObject())
            return fail(m.place, QCoreApplication::translate("orvanthelix::os::FakeDesktop", "Objekt erwartet"));
        *out = m.value.toObject();
        // *out is already filled when the keys are checked, so its content counts only when this
        // returns true.
        return onlyKeys(*out, m.place, allowed);
    }

    // Every entry read by read(entry, item); a missing list adds nothing.
    // maxEntries 0: no limit.
    template <typename T, typename Read>
    bool list(const Member& m, qsizetype maxEntries, QList<T>* out, Read read)
    {
        // Only a missing list is skipped; null goes on to the type checks below and fails.
        if (m.value.isUndefined())
            return true;
        // toArray() gives an empty array for a value of any other type, so the type has to be
        // tested separately or a wrong value would pass as an empty list.
        const QJsonArray array = m.value.toArray();
        // With a limit, a wrong type and too many entries share one message, which names the
        // limit. The check comes before any entry is read.
        if (maxEntries > 0 && (!m.value.isArray() || array.size() > maxEntries))
            return fail(m.place, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                "Liste mit höchstens %1 Einträgen erwartet").arg(maxEntries));
        if (!m.value.isArray())
            return fail(m.place, QCoreApplication::translate("orvanthelix::os::FakeDesktop", "Liste erwartet"));
        for (qsizetype i = 0; i < array.size(); ++i) {
            // A fresh item per entry: members the entry leaves out get their defaults and not the
            // values of the entry before.
            T item;
            if (!read(Member{array.at(i), m.place + QStringLiteral("[%1]").arg(i)}, &item))
                return false;
            // When a later entry fails, the ones appended so far stay in *out. That does no harm
            // to the desktop, since loadScript drops the whole state on failure.
            out->append(item);
        }
        return true;
    }

    // Reads a required whole number with both bounds allowed; a missing member fails.
    bool number(const Member& m, double min, double max, double* out)
    {
        const double n = m.value.toDouble();
        if (!m.value.isDouble() || !std::isfinite(n) || std::trunc(n) != n || n < min || n > max)
            return fail(m.place, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                "ganze Zahl von %1 bis %2 erwartet").arg(min, 0, 'f', 0).arg(max, 0, 'f', 0));
        *out = n;
        return true;
    }

    // Accepts whole numbers from 0 to max. The caller must choose a max that T can hold, as the
    // conversion below does not check it: 4294967295 is the largest value of 32 unsigned bits.
    template <typename T>
    bool optionalNumber(const Member& m, double max, T* out)
    {
        // Read into a local first, so that *out keeps its default when the number is refused.
        double n = 0;
        if (m.value.isUndefined())
            return true;
        if (!number(m, 0, max, &n))
            return false;
        *out = T(n);
        return true;
    }

    // Any finite number within ±max.
    bool real(const Member& m, double max, double* out)
    {
        // Unlike number() this takes fractions, and its range is symmetric around 0. The member is
        // required.
        const double n = m.value.toDouble();
        if (!m.value.isDouble() || !std::isfinite(n) || n < -max || n > max)
            return fail(m.place, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                "Zahl von %1 bis %2 erwartet").arg(-max, 0, 'g').arg(max, 0, 'g'));
        *out = n;
        return true;
    }

    bool flag(const Member& m, bool* out)
    {
        // The caller's default stays when the flag is missing, which is how "visible" can default
        // to true and the others to false. Numbers and texts such as "true" are refused.
        if (m.value.isUndefined())
            return true;
        if (!m.value.isBool())
            return fail(m.place, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                "true oder false erwartet"));
        *out = m.value.toBool();
        return true;
    }

    bool text(const Member& m, QString* out)
    {
        // An empty text is a valid value and replaces the default; only a missing member keeps it.
        if (m.value.isUndefined())
            return true;
        if (!m.value.isString())
            return fail(m.place, QCoreApplication::translate("orvanthelix::os::FakeDesktop", "Text erwartet"));
        *out = m.value.toString();
        return true;
    }

    bool color(const Member& m, QColor* out)
    {
        if (m.value.isUndefined())
            return true;
        // QColor parses the text, so its other notations work as well, such as the colour name
        // "red" or "#80ff8800" with the alpha first.
        const QColor parsed(m.value.toString());
        if (!m.value.isString() || !parsed.isValid())
            return fail(m.place, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                "Farbe wie „#336699“ erwartet"));
        *out = parsed;
        return true;
    }

    bool handle(const Member& m, quint64* out)
    {
        bool ok = false;
        // Base 16 without exception: "1a2b" is 6699, and "10" is 16. A JSON number, stray
        // characters or a value beyond 64 bits leave ok false.
        const quint64 parsed = m.value.isString() ? m.value.toString().toULongLong(&ok, 16) : 0;
        // 0 is refused because it is the value foreground has when the script names no window. A
        // missing handle fails too, so each window must have one.
        if (!ok || parsed == 0)
            return fail(m.place, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                "Fensterkennung als Hexadezimaltext ungleich 0 erwartet"));
        *out = parsed;
        return true;
    }

    bool rect(const Member& m, QRect* out)
    {
        // The list must have exactly four entries. A bad entry is reported at the place of the
        // whole rectangle, without its index.
        const QJsonArray array = m.value.toArray();
        if (!m.value.isArray() || array.size() != 4)
            return fail(m.place, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                "[x, y, Breite, Höhe] erwartet"));
        double parts[4] = {};
        for (int i = 0; i < 4; ++i) {
            // The first two entries are the position and may be negative, for monitors left of or
            // above the origin; the last two are the size, from 0 up.
            const double limit = i < 2 ? kMaxCoordinate : kMaxSide;
            if (!number({array.at(i), m.place}, i < 2 ? -limit : 0.0, limit, &parts[i]))
                return false;
        }
        *out = QRect(int(parts[0]), int(parts[1]), int(parts[2]), int(parts[3]));
        return true;
    }

    // Absent: fallback; null: not readable.
    bool optionalRect(const Member& m, std::optional<QRect> fallback, std::optional<QRect>* out)
    {
        // Unlike the other optional readers this one writes *out for a missing member too, so a
        // value set before the call does not survive.
        if (m.value.isUndefined()) {
            *out = fallback;
            return true;
        }
        // Null gives no rectangle even where a fallback exists: "client": null is unreadable
        // although the frame is known.
        if (m.value.isNull()) {
            *out = std::nullopt;
            return true;
        }
        QRect parsed;
        if (!rect(m, &parsed))
            return false;
        *out = parsed;
        return true;
    }

    bool displayDevice(const Member& m, DisplayDevice* out)
    {
        QJsonObject device;
        // The && order matters: object() fills device, and only then can the members be looked up
        // in it. Both members are optional.
        return object(m, {QStringLiteral("id"), QStringLiteral("active")}, &device)
               && text(member(device, m.place, "id"), &out->id)
               && flag(member(device, m.place, "active"), &out->active);
    }

    bool monitor(const Member& m, FakeMonitor* out)
    {
        // The local hides the method of the same name, hence this->object below.
        QJsonObject object;
        if (!this->object(m,
                          {QStringLiteral("handle"), QStringLiteral("deviceName"), QStringLiteral("screen"),
                           QStringLiteral("physical"), QStringLiteral("displayDevices"),
                           QStringLiteral("background")},
                          &object))
            return false;
        const auto at = [&](const char* key) { return member(object, m.place, key); };
        double handle = 0;
        // The limit is 2^53 - 1, up to which a double holds every whole number exactly; a larger
        // handle could silently turn into its neighbour. Unlike a window handle, 0 is allowed
        // here.
        if (!number(at("handle"), 0, 9007199254740991.0, &handle))
            return false;
        out->monitor.handle = quint64(handle);
        if (!text(at("deviceName"), &out->monitor.deviceName))
            return false;
        // Must stand between the two reads: text() leaves the name alone when "screen" is missing,
        // so a monitor with only "deviceName": "DISPLAY1" pairs with the screen "DISPLAY1".
        out->monitor.screenName = out->monitor.deviceName;
        // "physical" is required, as rect() refuses a missing member. The 0 lets the device list
        // have any length.
        return text(at("screen"), &out->monitor.screenName) && rect(at("physical"), &out->monitor.physical)
               && color(at("background"), &out->background)
               && list(at("displayDevices"), 0, &out->displayDevices,
                       [this](const Member& entry, DisplayDevice* device) { return displayDevice(entry, device); });
    }

    // Reads one element and, by calling itself through list(), the tree below it. Members that are
    // missing keep the defaults of FakeAccessibleNode, except where noted.
    bool accessibleNode(const Member& m, int depth, FakeAccessibleNode* out)
    {
        // Checked before anything of the element is read, so a tree that is too deep stops at the
        // first element past the limit.
        if (depth > kMaxAccessibleDepth)
            return fail(m.place, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                "höchstens %1 Ebenen tief erwartet").arg(kMaxAccessibleDepth));
        QJsonObject object;
        if (!this->object(m,
                          {QStringLiteral("role"), QStringLiteral("states"), QStringLiteral("extents"),
                           QStringLiteral("attributes"), QStringLiteral("text"), QStringLiteral("value"),
                           QStringLiteral("children")},
                          &object))
            return false;
        const auto at = [&](const char* key) { return member(object, m.place, key); };

        const Member role = at("role");
        // Missing keeps the default role; a name that accessibleRoleFromName does not know is an
        // error and does not fall back to that default.
        if (!role.value.isUndefined()) {
            QString name;
            if (!text(role, &name))
                return false;
            const std::optional<AccessibleRole> known = accessibleRoleFromName(name);
            if (!known)
                return fail(role.place, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                    "unbekannte Rolle „%1“").arg(name));
            out->role = *known;
        }

        const Member states = at("states");
        if (!states.value.isUndefined()) {
            // Collected apart from out->states, which still holds the default states at this
            // point.
            QList<AccessibleState> read;
            if (!list(states, 64, &read, [this](const Member& entry, AccessibleState* state) {
                    if (!entry.value.isString())
                        return fail(entry.place, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                            "Text erwartet"));
                    const QString name = entry.value.toString();
                    const std::optional<AccessibleState> known = accessibleStateFromName(name);
                    if (!known)
                        return fail(entry.place, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                            "unbekannter Zustand „%1“").arg(name));
                    *state = *known;
                    return true;
                }))
                return false;
            // A given list replaces the default instead of adding to it: ["vertical"] yields an
            // element that is neither showing nor visible, and an empty list yields no states at
            // all.
            out->states = {};
            for (const AccessibleState state : read)
                out->states |= state;
        }

        if (!optionalRect(at("extents"), std::nullopt, &out->extents))
            return false;

        const Member attributes = at("attributes");
        if (!attributes.value.isUndefined()) {
            // Attribute names are free, so onlyKeys is not used here; only the values are checked,
            // and each must be a text.
            if (!attributes.value.isObject())
                return fail(attributes.place, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                    "Objekt erwartet"));
            const QJsonObject map = attributes.value.toObject();
            for (auto it = map.begin(); it != map.end(); ++it) {
                // The place names the attribute itself, for example
                // "windows[0].accessibility.attributes.id".
                const Member entry{it.value(), attributes.place + QLatin1Char('.') + it.key()};
                if (!entry.value.isString())
                    return fail(entry.place, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                        "Text erwartet"));
                out->attributes.insert(it.key(), entry.value.toString());
            }
        }

        const Member text = at("text");
        // Set only when the member is there, so that an element with an empty text stays distinct
        // from one with no text; the interfaces it offers depend on that.
        if (!text.value.isUndefined()) {
            QString read;
            if (!this->text(text, &read))
                return false;
            out->text = read;
        }

        const Member value = at("value");
        if (!value.value.isUndefined()) {
            // The current value comes first: [0, 0, 2400] is a scroll bar at 0 that can go to
            // 2400. All three are required once the member is given.
            const QJsonArray triple = value.value.toArray();
            if (!value.value.isArray() || triple.size() != 3)
                return fail(value.place, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                    "[Wert, Minimum, Maximum] erwartet"));
            AccessibleScrollValue read;
            if (!real({triple.at(0), value.place}, kMaxAccessibleValue, &read.current)
                || !real({triple.at(1), value.place}, kMaxAccessibleValue, &read.minimum)
                || !real({triple.at(2), value.place}, kMaxAccessibleValue, &read.maximum))
                return false;
            out->value = read;
        }

        // list() fills a QList while the node keeps its children in a std::vector, so they are
        // read here and copied over once all of them are good.
        QList<FakeAccessibleNode> children;
        if (!list(at("children"), kMaxAccessibleChildren, &children,
                  [this, depth](const Member& entry, FakeAccessibleNode* child) {
                      return accessibleNode(entry, depth + 1, child);
                  }))
            return false;
        out->children.assign(children.cbegin(), children.cend());
        return true;
    }

    bool window(const Member& m, FakeWindow* out)
    {
        QJsonObject object;
        if (!this->object(m,
                          {QStringLiteral("handle"), QStringLiteral("pid"), QStringLiteral("tid"),
                           QStringLiteral("dpi"), QStringLiteral("frame"), QStringLiteral("client"),
                           QStringLiteral("visible"), QStringLiteral("minimised"), QStringLiteral("cloaked"),
                           QStringLiteral("tool"), QStringLiteral("shell"), QStringLiteral("captureExcluded"),
                           QStringLiteral("color"), QStringLiteral("executable"), QStringLiteral("accessibility")},
                          &object))
            return false;
        const auto at = [&](const char* key) { return member(object, m.place, key); };
        WindowAttributes& attributes = out->attributes;
        // Set before the reads below, because the optional readers leave a missing member at the
        // value it already has.
        attributes.pid = 1;
        attributes.threadId = 1;
        attributes.dpi = 96;
        attributes.visible = true;
        // The chain stops at the first failure and runs from left to right. "frame" must come
        // before "client", which takes the frame just read as its fallback; with both missing,
        // neither rectangle is readable. Only the handle is required.
        return handle(at("handle"), &attributes.handle) && optionalNumber(at("pid"), 4294967295.0, &attributes.pid)
               && optionalNumber(at("tid"), 4294967295.0, &attributes.threadId)
               && optionalNumber(at("dpi"), 10000.0, &attributes.dpi)
               && optionalRect(at("frame"), std::nullopt, &attributes.frame)
               && optionalRect(at("client"), attributes.frame, &attributes.client)
               && flag(at("visible"), &attributes.visible) && flag(at("minimised"), &attributes.minimised)
               && flag(at("cloaked"), &attributes.cloaked) && flag(at("tool"), &attributes.toolWindow)
               && flag(at("shell"), &attributes.shellWindow)
               && flag(at("captureExcluded"), &attributes.captureExcluded) && color(at("color"), &out->color)
               && text(at("executable"), &out->executable) && accessibility(at("accessibility"), &out->accessible);
    }

    bool accessibility(const Member& m, std::optional<FakeAccessibleNode>* out)
    {
        // Missing leaves *out empty, so the window publishes no element; null is refused, as
        // accessibleNode demands an object.
        if (m.value.isUndefined())
            return true;
        FakeAccessibleNode root;
        // The count of levels starts at 1 here and grows by one with each generation of children.
        if (!accessibleNode(m, 1, &root))
            return false;
        *out = std::move(root);
        return true;
    }

    // Fills a state that the caller has just made; on failure it may be half filled and must be
    // thrown away.
    bool desktop(const QJsonObject& root, FakeDesktopState* out)
    {
        // Keys of the state that a script cannot set, such as the clocks or the secrets, are
        // refused here like typing errors.
        if (!onlyKeys(root, QStringLiteral("$"),
                      {QStringLiteral("monitors"), QStringLiteral("windows"), QStringLiteral("foreground"),
                       QStringLiteral("cursor")}))
            return false;
        // The top level's members are named without the "$.".
        const auto at = [&](const char* key) { return Member{root.value(QLatin1String(key)), QLatin1String(key)}; };

        const Member monitors = at("monitors");
        // Only a missing list brings in the Qt screens; an empty one scripts a desktop without
        // monitors. Without a GUI application the missing list gives none either.
        if (monitors.value.isUndefined())
            out->monitors = FakeDesktop::monitorsForQtScreens();
        else if (!list(monitors, kMaxMonitors, &out->monitors,
                       [this](const Member& entry, FakeMonitor* monitor) { return this->monitor(entry, monitor); }))
            return false;
        if (!list(at("windows"), kMaxWindows, &out->windows,
                  [this](const Member& entry, FakeWindow* window) { return this->window(entry, window); }))
            return false;

        const Member foreground = at("foreground");
        // Tested for undefined first because handle() treats a missing member as an error. Without
        // it foreground stays 0. The handle is not looked up among the windows.
        if (!foreground.value.isUndefined() && !handle(foreground, &out->foreground))
            return false;

        const Member cursor = at("cursor");
        if (!cursor.value.isUndefined()) {
            const QJsonArray point = cursor.value.toArray();
            double x = 0;
            double y = 0;
            if (!cursor.value.isArray() || point.size() != 2)
                return fail(cursor.place, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                    "[x, y] erwartet"));
            // The range is that of rectangle positions, so both values fit the int conversion
            // below.
            if (!number({point.at(0), cursor.place}, -kMaxCoordinate, kMaxCoordinate, &x)
                || !number({point.at(1), cursor.place}, -kMaxCoordinate, kMaxCoordinate, &y))
                return false;
            out->cursor = QPoint(int(x), int(y));
        }
        return true;
    }

private:
    // In the form "place: problem"; only fail() writes it.
    QString m_error;
};

} // namespace

bool FakeDesktop::loadScript(const QByteArray& json, QString* error)
{
    // Cleared at the start, so that the caller finds an empty text after a success and not the
    // message of an earlier attempt.
    if (error)
        error->clear();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                "Kein gültiges JSON: %1").arg(parseError.errorString());
        return false;
    }
    // Valid JSON can also be a list at its top level, which has no members to read.
    if (!document.isObject()) {
        if (error)
            *error = QCoreApplication::translate("orvanthelix::os::FakeDesktop", "Ein JSON-Objekt wird erwartet.");
        return false;
    }
    ScriptReader reader;
    // Built from the defaults and not from the current state: what the script does not name, such
    // as hotkey grabs, secrets and the clocks, is reset by a successful load.
    FakeDesktopState state;
    if (!reader.desktop(document.object(), &state)) {
        if (error)
            *error = reader.error();
        return false;
    }
    // The lock is taken only here, after all reading is done, so other threads see either the old
    // desktop or the complete new one.
    setState(std::move(state));
    return true;
}

bool FakeDesktop::loadScriptFile(const QString& path, QString* error)
{
    // The limit is given to the read itself, so a file over it is turned away before any parsing.
    const BoundedFileContents script = readBoundedFile(path, kMaxScriptBytes);
    if (script.status == BoundedFileContents::Status::Unreadable) {
        if (error)
            *error = QCoreApplication::translate("orvanthelix::os::FakeDesktop", "„%1“ ist nicht lesbar.").arg(path);
        return false;
    }
    if (script.status == BoundedFileContents::Status::TooLarge) {
        if (error)
            *error = QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                "„%1“ ist größer als 16 MiB.").arg(path);
        return false;
    }
    // From here on the messages are those of loadScript and no longer name the file.
    return loadScript(script.data, error);
}

} // namespace orvanthelix::os
