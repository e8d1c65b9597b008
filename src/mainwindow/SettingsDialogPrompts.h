#pragma once

#include <QString>

class QWidget;

namespace orvanthelix {

// The modal question of the settings dialog, behind an interface so tests
// answer it; by default Qt's folder dialog asks.
class SettingsDialogPrompts {
public:
    virtual ~SettingsDialogPrompts() = default;

    // An existing folder, starting at startFolder; empty when cancelled.
    virtual QString existingFolder(QWidget* parent, const QString& caption, const QString& startFolder) = 0;
};

// Qt's folder dialog, folders only.
class DialogSettingsDialogPrompts final : public SettingsDialogPrompts {
public:
    QString existingFolder(QWidget* parent, const QString& caption, const QString& startFolder) override;
};

} // namespace orvanthelix
