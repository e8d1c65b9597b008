#pragma once

#include "document/Annotation.h"

#include <QColor>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>

namespace orvanthelix {

// One style edit as the properties panel produces it.
struct StyleChange {
    QString property;
    QVariant value;
};

// One row of the style table: which kinds have the property, and the setter
// that checks a value and applies it. A setter returns true only when it
// accepted the value and the object changed.
struct StyleProperty {
    const char* name;
    std::uint32_t kindMask; // bit n: AnnotationKind n has the property
    bool (*apply)(Annotation&, const QVariant&);
};

extern const std::array<StyleProperty, 23> styleProperties;

// The first row for the kind (0..31) with exactly that name; null when none.
const StyleProperty* findStyleProperty(int kind, const QString& property);
bool hasStyleProperty(int kind, const QString& property);

// Applies the change when the object's kind has the property and the value is
// accepted; a dimension then gets the bounds of its new outline.
bool applyStyleProperty(Annotation& annotation, const StyleChange& change);

// Converts the value as a QVariant cast to QColor does; assigns it when it is
// a valid colour that differs from target.
bool applyColorProperty(QColor& target, const QVariant& value);

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::StyleChange)
