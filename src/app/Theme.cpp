/*
 * Provides the light and dark colours and switches the application between them. applyTheme
 * records the choice in a process-wide flag, installs the theme filters, informs the caller and
 * then sets the palette and style sheet. Code that paints by itself asks isDarkTheme for the flag,
 * while code that has a palette at hand can judge darkness from its window colour.
 */
#include "app/Theme.h"

#include "app/ThemeFilters.h"

#include <QApplication>

#include <array>

// Q_INIT_RESOURCE declares its function in the enclosing namespace, so the
// registration lives outside the product namespace.
static void registerThemeResources()
{
    Q_INIT_RESOURCE(orvanthelix_theme);
}

namespace orvanthelix {
namespace {

bool& darkFlag()
{
    // Light until the first applyTheme that finds an application object. The flag has no lock, so
    // keep its use to the GUI thread.
    static bool dark = false;
    return dark;
}

} // namespace

void ensureThemeResources()
{
    // A function-local static is initialised once, thread-safely.
    static const bool registered = [] {
        registerThemeResources();
        return true;
    }();
    Q_UNUSED(registered);
}

ThemeColors themeColors(bool dark)
{
    // The colours are matched by position, so both sets must list them in the same order.
    if (dark) {
        return {QColor(0x17, 0x1b, 0x23), QColor(0x20, 0x25, 0x2f), QColor(0xe4, 0xe9, 0xf1),
                QColor(0xa1, 0xad, 0xbe), QColor(0x33, 0x3c, 0x49), QColor(0x2b, 0x34, 0x43),
                QColor(0x11, 0x16, 0x1e), QColor(0x3b, 0x6d, 0xf6), QColor(0x25, 0x37, 0x5e),
                QColor(0x9b, 0xb7, 0xff), QColor(0xa1, 0xad, 0xbe)};
    }
    return {QColor(0xed, 0xf0, 0xf5), QColor(0xff, 0xff, 0xff), QColor(0x24, 0x30, 0x47),
            QColor(0x64, 0x70, 0x84), QColor(0xe4, 0xe8, 0xef), QColor(0xee, 0xf2, 0xf8),
            QColor(0xe6, 0xea, 0xf1), QColor(0x3b, 0x6d, 0xf6), QColor(0xe8, 0xee, 0xff),
            QColor(0x31, 0x5f, 0xd8), QColor(0x77, 0x83, 0x95)};
}

QColor neutralBorderColor(bool dark)
{
    // The light theme uses a grey of its own, darker than its ordinary border colour.
    return dark ? themeColors(true).border : QColor(0xc7, 0xcd, 0xd6);
}

QPalette themePalette(bool dark)
{
    const ThemeColors c = themeColors(dark);
    QPalette palette;
    const std::array groups{QPalette::Active, QPalette::Inactive, QPalette::Disabled};
    // Each group is filled explicitly, so disabled widgets get muted text and a border-coloured
    // highlight instead of the accent.
    for (const QPalette::ColorGroup group : groups) {
        const bool disabled = group == QPalette::Disabled;
        const auto set = [&](QPalette::ColorRole role, const QColor& color) {
            palette.setBrush(group, role, QBrush(color));
        };
        set(QPalette::Window, c.window);
        set(QPalette::WindowText, disabled ? c.disabledText : c.text);
        set(QPalette::Base, c.base);
        set(QPalette::AlternateBase, c.alternateBase);
        set(QPalette::Text, disabled ? c.disabledText : c.text);
        set(QPalette::Button, c.base);
        set(QPalette::ButtonText, disabled ? c.disabledText : c.text);
        set(QPalette::BrightText, Qt::white);
        set(QPalette::Highlight, disabled ? c.border : c.accent);
        set(QPalette::HighlightedText, disabled ? c.secondaryText : QColor(Qt::white));
        set(QPalette::Link, disabled ? c.disabledText : c.link);
        set(QPalette::LinkVisited, c.link);
        set(QPalette::PlaceholderText, c.disabledText);
        set(QPalette::Light, c.base.lighter(115));
        set(QPalette::Midlight, c.alternateBase);
        set(QPalette::Mid, c.border);
        set(QPalette::Dark, c.border.darker(115));
        set(QPalette::Shadow, QColor(0x0b, 0x0e, 0x14));
        set(QPalette::ToolTipBase, QColor(0x11, 0x13, 0x18));
        set(QPalette::ToolTipText, QColor(0xf8, 0xfa, 0xfc));
    }
    return palette;
}

bool isDarkPalette(const QPalette& palette)
{
    // Lightness is the mean of the largest and smallest channel, from 0 to 255: the dark window
    // colour gives (35 + 23) / 2 = 29, the light one (245 + 237) / 2 = 241.
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

QColor workspaceBackground(const QPalette& palette)
{
    return isDarkPalette(palette) ? QColor(0x11, 0x16, 0x1e) : palette.color(QPalette::Active, QPalette::Window);
}

void applyTheme(bool dark, const std::function<void(bool)>& onApplied)
{
    ensureThemeResources();
    // Without an application object the flag keeps its old value and onApplied is not called.
    if (!QCoreApplication::instance())
        return;
    // Set before anything else is told, so that isDarkTheme already gives the new answer inside
    // onApplied and in repaints the new palette causes.
    darkFlag() = dark;
    installThemeFilters();
    // Runs before the palette and style sheet change, so the callback must go by its argument, not
    // by the application's palette.
    if (onApplied)
        onApplied(dark);
    // Palette and style sheet belong to widget applications only.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setPalette(themePalette(dark));
        application->setStyleSheet(themeStyleSheet(dark));
    }
}

bool isDarkTheme()
{
    return darkFlag();
}

} // namespace orvanthelix
