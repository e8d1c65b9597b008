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
//                "color": "#ff8800", "executable": "/usr/bin/editor"}],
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
// cannot be read. Unknown keys are refused, so that typing errors show.

#include "platform/os/fake/FakeDesktop.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace orvanthelix::os {
namespace {

constexpr qint64 kMaxScriptBytes = 16 * 1024 * 1024;
constexpr qsizetype kMaxMonitors = 64;
constexpr qsizetype kMaxWindows = 4096;
constexpr double kMaxCoordinate = 1000000.0;
constexpr double kMaxSide = 100000.0;

// Reads one script, keeping the first error with the place it was found.
class ScriptReader {
public:
    QString error() const { return m_error; }

    bool fail(const QString& place, const QString& problem)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1: %2").arg(place, problem);
        return false;
    }

    bool onlyKeys(const QJsonObject& object, const QString& place, const QStringList& allowed)
    {
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!allowed.contains(it.key()))
                return fail(place, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                    "unbekannter Schlüssel „%1“").arg(it.key()));
        }
        return true;
    }

    bool number(const QJsonValue& value, const QString& place, double min, double max, double* out)
    {
        const double n = value.toDouble();
        if (!value.isDouble() || !std::isfinite(n) || std::trunc(n) != n || n < min || n > max)
            return fail(place, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                "ganze Zahl von %1 bis %2 erwartet").arg(min, 0, 'f', 0).arg(max, 0, 'f', 0));
        *out = n;
        return true;
    }

    bool flag(const QJsonObject& object, const QString& key, const QString& place, bool* out)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined())
            return true;
        if (!value.isBool())
            return fail(place + QLatin1Char('.') + key, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                "true oder false erwartet"));
        *out = value.toBool();
        return true;
    }

    bool text(const QJsonValue& value, const QString& place, QString* out)
    {
        if (value.isUndefined())
            return true;
        if (!value.isString())
            return fail(place, QCoreApplication::translate("orvanthelix::os::FakeDesktop", "Text erwartet"));
        *out = value.toString();
        return true;
    }

    bool color(const QJsonValue& value, const QString& place, QColor* out)
    {
        if (value.isUndefined())
            return true;
        const QColor parsed(value.toString());
        if (!value.isString() || !parsed.isValid())
            return fail(place, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                "Farbe wie „#336699“ erwartet"));
        *out = parsed;
        return true;
    }

    bool handle(const QJsonValue& value, const QString& place, quint64* out)
    {
        bool ok = false;
        const quint64 parsed = value.isString() ? value.toString().toULongLong(&ok, 16) : 0;
        if (!ok || parsed == 0)
            return fail(place, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                "Fensterkennung als Hexadezimaltext ungleich 0 erwartet"));
        *out = parsed;
        return true;
    }

    bool rect(const QJsonValue& value, const QString& place, QRect* out)
    {
        const QJsonArray array = value.toArray();
        if (!value.isArray() || array.size() != 4)
            return fail(place, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                "[x, y, Breite, Höhe] erwartet"));
        double parts[4] = {};
        for (int i = 0; i < 4; ++i) {
            const double limit = i < 2 ? kMaxCoordinate : kMaxSide;
            if (!number(array.at(i), place, i < 2 ? -limit : 0.0, limit, &parts[i]))
                return false;
        }
        *out = QRect(int(parts[0]), int(parts[1]), int(parts[2]), int(parts[3]));
        return true;
    }

    // Absent: fallback; null: not readable.
    bool optionalRect(const QJsonValue& value, const QString& place, std::optional<QRect> fallback,
                      std::optional<QRect>* out)
    {
        if (value.isUndefined()) {
            *out = fallback;
            return true;
        }
        if (value.isNull()) {
            *out = std::nullopt;
            return true;
        }
        QRect parsed;
        if (!rect(value, place, &parsed))
            return false;
        *out = parsed;
        return true;
    }

    bool monitor(const QJsonValue& value, const QString& place, FakeMonitor* out)
    {
        const QJsonObject object = value.toObject();
        if (!value.isObject())
            return fail(place, QCoreApplication::translate("orvanthelix::os::FakeDesktop", "Objekt erwartet"));
        if (!onlyKeys(object, place,
                      {QStringLiteral("handle"), QStringLiteral("deviceName"), QStringLiteral("screen"),
                       QStringLiteral("physical"), QStringLiteral("displayDevices"),
                       QStringLiteral("background")}))
            return false;
        double handle = 0;
        if (!number(object.value(QStringLiteral("handle")), place + QStringLiteral(".handle"), 0, 9007199254740991.0,
                    &handle))
            return false;
        out->monitor.handle = quint64(handle);
        if (!text(object.value(QStringLiteral("deviceName")), place + QStringLiteral(".deviceName"),
                  &out->monitor.deviceName))
            return false;
        out->monitor.screenName = out->monitor.deviceName;
        if (!text(object.value(QStringLiteral("screen")), place + QStringLiteral(".screen"), &out->monitor.screenName)
            || !rect(object.value(QStringLiteral("physical")), place + QStringLiteral(".physical"),
                     &out->monitor.physical)
            || !color(object.value(QStringLiteral("background")), place + QStringLiteral(".background"),
                      &out->background))
            return false;
        const QJsonValue devices = object.value(QStringLiteral("displayDevices"));
        if (devices.isUndefined())
            return true;
        if (!devices.isArray())
            return fail(place + QStringLiteral(".displayDevices"),
                QCoreApplication::translate("orvanthelix::os::FakeDesktop", "Liste erwartet"));
        const QJsonArray list = devices.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString devicePlace = place + QStringLiteral(".displayDevices[%1]").arg(i);
            const QJsonObject device = list.at(i).toObject();
            DisplayDevice parsed;
            if (!list.at(i).isObject())
                return fail(devicePlace, QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                    "Objekt erwartet"));
            if (!onlyKeys(device, devicePlace, {QStringLiteral("id"), QStringLiteral("active")})
                || !text(device.value(QStringLiteral("id")), devicePlace + QStringLiteral(".id"), &parsed.id)
                || !flag(device, QStringLiteral("active"), devicePlace, &parsed.active))
                return false;
            out->displayDevices.append(parsed);
        }
        return true;
    }

    bool window(const QJsonValue& value, const QString& place, FakeWindow* out)
    {
        const QJsonObject object = value.toObject();
        if (!value.isObject())
            return fail(place, QCoreApplication::translate("orvanthelix::os::FakeDesktop", "Objekt erwartet"));
        if (!onlyKeys(object, place,
                      {QStringLiteral("handle"), QStringLiteral("pid"), QStringLiteral("tid"), QStringLiteral("dpi"),
                       QStringLiteral("frame"), QStringLiteral("client"), QStringLiteral("visible"),
                       QStringLiteral("minimised"), QStringLiteral("cloaked"), QStringLiteral("tool"),
                       QStringLiteral("shell"), QStringLiteral("captureExcluded"), QStringLiteral("color"),
                       QStringLiteral("executable")}))
            return false;
        WindowAttributes& attributes = out->attributes;
        attributes.pid = 1;
        attributes.threadId = 1;
        attributes.dpi = 96;
        attributes.visible = true;
        if (!handle(object.value(QStringLiteral("handle")), place + QStringLiteral(".handle"), &attributes.handle))
            return false;
        const struct {
            const char* key;
            double max;
        } numbers[] = {{"pid", 4294967295.0}, {"tid", 4294967295.0}, {"dpi", 10000.0}};
        double parsed[3] = {double(attributes.pid), double(attributes.threadId), double(attributes.dpi)};
        for (int i = 0; i < 3; ++i) {
            const QString key = QLatin1String(numbers[i].key);
            const QJsonValue value = object.value(key);
            if (!value.isUndefined() && !number(value, place + QLatin1Char('.') + key, 0, numbers[i].max, &parsed[i]))
                return false;
        }
        attributes.pid = quint32(parsed[0]);
        attributes.threadId = quint32(parsed[1]);
        attributes.dpi = int(parsed[2]);
        if (!optionalRect(object.value(QStringLiteral("frame")), place + QStringLiteral(".frame"), std::nullopt,
                          &attributes.frame)
            || !optionalRect(object.value(QStringLiteral("client")), place + QStringLiteral(".client"),
                             attributes.frame, &attributes.client)
            || !flag(object, QStringLiteral("visible"), place, &attributes.visible)
            || !flag(object, QStringLiteral("minimised"), place, &attributes.minimised)
            || !flag(object, QStringLiteral("cloaked"), place, &attributes.cloaked)
            || !flag(object, QStringLiteral("tool"), place, &attributes.toolWindow)
            || !flag(object, QStringLiteral("shell"), place, &attributes.shellWindow)
            || !flag(object, QStringLiteral("captureExcluded"), place, &attributes.captureExcluded)
            || !color(object.value(QStringLiteral("color")), place + QStringLiteral(".color"), &out->color)
            || !text(object.value(QStringLiteral("executable")), place + QStringLiteral(".executable"),
                     &out->executable))
            return false;
        return true;
    }

    bool desktop(const QJsonObject& root, FakeDesktopState* out)
    {
        const QString top = QStringLiteral("$");
        if (!onlyKeys(root, top,
                      {QStringLiteral("monitors"), QStringLiteral("windows"), QStringLiteral("foreground"),
                       QStringLiteral("cursor")}))
            return false;

        const QJsonValue monitors = root.value(QStringLiteral("monitors"));
        if (monitors.isUndefined()) {
            if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
                out->monitors = FakeDesktop::monitorsForScreens(QGuiApplication::screens());
        } else {
            const QJsonArray list = monitors.toArray();
            if (!monitors.isArray() || list.size() > kMaxMonitors)
                return fail(QStringLiteral("monitors"), QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                    "Liste mit höchstens %1 Einträgen erwartet").arg(kMaxMonitors));
            for (qsizetype i = 0; i < list.size(); ++i) {
                FakeMonitor monitor;
                if (!this->monitor(list.at(i), QStringLiteral("monitors[%1]").arg(i), &monitor))
                    return false;
                out->monitors.append(monitor);
            }
        }

        const QJsonValue windows = root.value(QStringLiteral("windows"));
        if (!windows.isUndefined()) {
            const QJsonArray list = windows.toArray();
            if (!windows.isArray() || list.size() > kMaxWindows)
                return fail(QStringLiteral("windows"), QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                    "Liste mit höchstens %1 Einträgen erwartet").arg(kMaxWindows));
            for (qsizetype i = 0; i < list.size(); ++i) {
                FakeWindow window;
                if (!this->window(list.at(i), QStringLiteral("windows[%1]").arg(i), &window))
                    return false;
                out->windows.append(window);
            }
        }

        const QJsonValue foreground = root.value(QStringLiteral("foreground"));
        if (!foreground.isUndefined() && !handle(foreground, QStringLiteral("foreground"), &out->foreground))
            return false;

        const QJsonValue cursor = root.value(QStringLiteral("cursor"));
        if (!cursor.isUndefined()) {
            const QJsonArray point = cursor.toArray();
            double x = 0;
            double y = 0;
            if (!cursor.isArray() || point.size() != 2)
                return fail(QStringLiteral("cursor"), QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                    "[x, y] erwartet"));
            if (!number(point.at(0), QStringLiteral("cursor"), -kMaxCoordinate, kMaxCoordinate, &x)
                || !number(point.at(1), QStringLiteral("cursor"), -kMaxCoordinate, kMaxCoordinate, &y))
                return false;
            out->cursor = QPoint(int(x), int(y));
        }
        return true;
    }

private:
    QString m_error;
};

} // namespace

bool FakeDesktop::loadScript(const QByteArray& json, QString* error)
{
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
    if (!document.isObject()) {
        if (error)
            *error = QCoreApplication::translate("orvanthelix::os::FakeDesktop", "Ein JSON-Objekt wird erwartet.");
        return false;
    }
    ScriptReader reader;
    FakeDesktopState state;
    if (!reader.desktop(document.object(), &state)) {
        if (error)
            *error = reader.error();
        return false;
    }
    setState(std::move(state));
    return true;
}

bool FakeDesktop::loadScriptFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QCoreApplication::translate("orvanthelix::os::FakeDesktop", "„%1“ ist nicht lesbar.").arg(path);
        return false;
    }
    const QByteArray json = file.read(kMaxScriptBytes + 1);
    if (json.size() > kMaxScriptBytes) {
        if (error)
            *error = QCoreApplication::translate("orvanthelix::os::FakeDesktop",
                "„%1“ ist größer als 16 MiB.").arg(path);
        return false;
    }
    return loadScript(json, error);
}

} // namespace orvanthelix::os
