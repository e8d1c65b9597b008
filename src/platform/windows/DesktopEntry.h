#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <optional>

namespace orvanthelix::windows {

// What the autostart entry needs of the Desktop Entry rules.

// One argument of an Exec command line: in double quotes, with '"', '`',
// '$' and '\' escaped inside them, and '%' doubled so that it is no field
// code. The result is the command line's text before the string escapes of
// desktopEntryString.
QString desktopExecArgument(const QString& argument);

// A string value as the entry's file holds it: '\' doubled, line breaks,
// tabs and carriage returns escaped.
QString desktopEntryString(const QString& value);

// The value of key in the entry's "Desktop Entry" group with its string
// escapes undone; nothing when the group has no such key.
std::optional<QString> desktopEntryValue(const QByteArray& entry, QLatin1StringView key);

} // namespace orvanthelix::windows
