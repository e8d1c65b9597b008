#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

namespace orvanthelix {

// The modal questions the background panel asks. The panel uses the Qt
// dialogs below; tests install their own answers.
class BackgroundPrompts {
public:
    virtual ~BackgroundPrompts() = default;

    // An invalid colour when cancelled.
    virtual QColor chooseColor(QWidget* parent, const QString& title, const QColor& initial) = 0;
    // An empty path when cancelled.
    virtual QString chooseImageFile(QWidget* parent, const QString& title, const QString& filter) = 0;
    // Nothing when cancelled; an accepted empty text is an answer.
    virtual std::optional<QString> askText(QWidget* parent, const QString& title, const QString& label,
        const QString& proposed) = 0;
};

// QColorDialog with the alpha channel, QFileDialog, QInputDialog.
class DialogBackgroundPrompts : public BackgroundPrompts {
public:
    QColor chooseColor(QWidget* parent, const QString& title, const QColor& initial) override;
    QString chooseImageFile(QWidget* parent, const QString& title, const QString& filter) override;
    std::optional<QString> askText(QWidget* parent, const QString& title, const QString& label,
        const QString& proposed) override;
};

} // namespace orvanthelix
