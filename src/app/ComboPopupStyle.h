#pragma once

#include <QObject>

namespace orvanthelix {

// Gives the popup list of every QComboBox a ComboPopupDelegate, unless the
// list already has a delegate of its own for the box's model column.
// Installed on the application by installThemeFilters; never consumes events.
class ComboPopupStyle : public QObject {
    Q_OBJECT

public:
    explicit ComboPopupStyle(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace orvanthelix
