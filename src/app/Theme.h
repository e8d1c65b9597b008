#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <functional>

namespace orvanthelix {

// The eleven colours of one look.
struct ThemeColors {
    QColor window;
    QColor base;
    QColor text;
    QColor secondaryText;
    QColor border;
    QColor alternateBase;
    QColor deepBackground;
    QColor accent;
    QColor accentSoft;
    QColor link;
    QColor disabledText;
};

// Registers the theme and branding images (":/orvanthelix/theme/…",
// ":/branding/…") once per process.
void ensureThemeResources();

// Switches the application to the light or the dark look: records the look,
// installs the menu and combo-box filters, calls onApplied (may be empty) with
// the flag, then sets the palette and the style sheet. Without an application
// object only the resources are registered.
void applyTheme(bool dark, const std::function<void(bool)>& onApplied = {});

// The look of the last applyTheme; false before the first.
bool isDarkTheme();

ThemeColors themeColors(bool dark);
QPalette themePalette(bool dark);
QString themeStyleSheet(bool dark);

// Whether a palette is of a dark look: its Active Window colour has a
// lightness below 128. Self-styled widgets pick their variant by it.
bool isDarkPalette(const QPalette& palette);

// The colour of separators and neutral control borders.
QColor neutralBorderColor(bool dark);

// The dark work area of the video editor on a dark palette ("#11161e" when
// the Active Window colour is darker than lightness 128), else the palette's
// Window colour.
QColor workspaceBackground(const QPalette& palette);

} // namespace orvanthelix
